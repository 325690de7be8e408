#!/usr/bin/env bash
# The layers of src/, read from the code's own includes: prints every arrow between folders with
# how many includes make it, and fails when one runs upwards or sideways between two subsystems.
#
#   bash scripts/check-layers.sh [SRC]     (SRC defaults to the src/ beside this script)
#
# A file may include files of its own folder and of any folder on a lower layer. Folders on one
# layer stay apart. A folder missing from the table below fails the check: give it its layer.
set -euo pipefail

src=${1:-"$(dirname "$0")/../src"}

# folder        layer  what it holds
layers="
core            0      the base: log, messages, launch settings, clocks, events, the window, the platform seam
geometry        1      subsystems: vectors, random numbers, meshes, creature curves
music           1
resources       1
gl              2      the GL layer: draw state, render targets, quads, the scenes' GL helpers
postprocess     3
scenes          4
app             5      the application: start-up, the System, the timeline, the scene table, the demo's run
maker           6      the maker's mode, a library only the program links
(program)       7      src/*.cpp: the program's entry
"

declare -A layer
while read -r folder number _; do
  [ -n "$folder" ] && layer[$folder]=$number
done <<< "$layers"

cd "$src"
declare -A arrows unplaced
bad=0
# every include of a file under src/, as "file:included"
while IFS=: read -r file included; do
  file=${file#./}
  [ -e "$included" ] || continue  # a system header, or a file beside the includer
  from=${file%%/*}; [ "$from" = "$file" ] && from="(program)"
  to=${included%%/*}; [ "$to" = "$included" ] && to="(program)"
  for folder in "$from" "$to"; do
    if [ -z "${layer[$folder]+set}" ] && [ -z "${unplaced[$folder]+set}" ]; then
      unplaced[$folder]=1
      echo "check-layers: folder '$folder' has no layer in scripts/check-layers.sh" >&2
      bad=1
    fi
  done
  [ "$to" = "$from" ] && continue
  arrows["$from -> $to"]=$(( ${arrows["$from -> $to"]:-0} + 1 ))
  if [ "${layer[$to]:-99}" -ge "${layer[$from]:--1}" ]; then
    echo "check-layers: $file includes \"$included\": $from (layer ${layer[$from]:-none}) may not include $to (layer ${layer[$to]:-none})" >&2
    bad=1
  fi
done < <(grep -rE --include='*.h' --include='*.cpp' --include='*.c' -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' . |
         sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"$/:\1/' | sort)

echo "arrows between the folders of src/ (includes that make each):"
for arrow in "${!arrows[@]}"; do
  printf '  %-28s %4d\n' "$arrow" "${arrows[$arrow]}"
done | sort
if [ "$bad" -ne 0 ]; then
  echo "check-layers: an include runs against the layers (above)" >&2
  exit 1
fi
echo "check-layers: every arrow runs downwards"
