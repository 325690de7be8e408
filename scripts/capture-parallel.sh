#!/usr/bin/env bash
# Captures the demo in segments run side by side by GNU parallel, as processes on this machine
# or across machines over ssh, then joins them into one MP4 file (capture --join). The segments
# are kept in a folder of their own until the join has succeeded: after a failure or Ctrl-C a
# second run with the same options captures only the segments that are missing.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: scripts/capture-parallel.sh [options]

Captures a stretch of the demo in N segments (capture --segment K/N), run side by side by GNU
parallel, and joins them into one MP4 file. Progress of all the segments together is shown on
stderr. When a segment fails, the finished ones are kept and one line names what failed: run
the same command again to capture only the segments that are missing.

  --out FILE           the joined video (default morvane.mp4)
  --parts DIR          folder for the segments and their logs (default FILE.parts); removed
                       after a successful join unless --keep-parts
  --segments N         segments to split the stretch into (default 4 per job slot)
  -j, --jobs N         segments captured at once (default: one per core; on each machine with
                       --sshloginfile)
  --sshloginfile FILE  run the segments on the machines listed in FILE (GNU parallel's format,
                       "4/user@host" a line, ":" for this machine); every machine needs this
                       project built at the same path, and DIR either shared by all machines at
                       the same path or, with --return, copied back here
  --return             segments are copied back from the machine that captured them
  --keep-parts         keep DIR after the join
  --build DIR          build folder whose capture tool runs (default: build beside scripts/)
  --capture PATH       the capture tool itself (default: BUILD/tools/capture/capture)
  --mode ROW, --fps N, --from MS, --to MS, --quality N, --fsaa ROW
                       passed to every segment's capture (capture --help); defaults as there

Exit status: 0 joined, 1 a segment or the join failed, 2 bad options.
EOF
}

fail_usage() {
  echo "capture-parallel: $1" >&2
  exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
capture=""
out="morvane.mp4"
parts=""
segments=""
jobs=""
sshloginfile=""
return_parts=0
keep_parts=0
capture_args=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    --return) return_parts=1; shift; continue ;;
    --keep-parts) keep_parts=1; shift; continue ;;
  esac
  [ $# -ge 2 ] || fail_usage "$1 needs a value (see --help)"
  case $1 in
    --out) out=$2 ;;
    --parts) parts=$2 ;;
    --segments) segments=$2 ;;
    -j|--jobs) jobs=$2 ;;
    --sshloginfile) sshloginfile=$2 ;;
    --build) build=$2 ;;
    --capture) capture=$2 ;;
    --mode|--fps|--from|--to|--quality|--fsaa) capture_args+=("$1" "$2") ;;
    *) fail_usage "'$1' is not an option (see --help)" ;;
  esac
  shift 2
done

whole_number() { [[ $1 =~ ^[1-9][0-9]{0,5}$ ]]; }
[ -z "$jobs" ] || whole_number "$jobs" || fail_usage "-j $jobs is not a number of jobs (1 or more)"
[ -z "$segments" ] || whole_number "$segments" || fail_usage "--segments $segments is not a number of segments (1 or more)"
[ -z "$sshloginfile" ] || [ -r "$sshloginfile" ] || fail_usage "cannot read the ssh login file $sshloginfile"
[ $return_parts -eq 0 ] || [ -n "$sshloginfile" ] || fail_usage "--return copies segments back from other machines: it needs --sshloginfile"
command -v parallel >/dev/null || { echo "capture-parallel: GNU parallel is not installed (run scripts/install-deps.sh)" >&2; exit 1; }
[ -n "$capture" ] || capture="$build/tools/capture/capture"
[ -x "$capture" ] || fail_usage "no capture tool at $capture (build first, or give --build)"
capture=$(cd "$(dirname "$capture")" && pwd)/$(basename "$capture")
# paths the same on every machine: absolute
out=$(realpath -m -- "$out")
[ -n "$parts" ] || parts="$out.parts"
parts=$(realpath -m -- "$parts")
if [ -z "$segments" ]; then
  slots=${jobs:-$(nproc)}
  segments=$((4 * slots))
fi

# --- The parts folder belongs to one set of settings ---
mkdir -p "$parts"
settings="segments $segments: ${capture_args[*]}"
if [ -f "$parts/settings" ] && [ "$(cat "$parts/settings")" != "$settings" ]; then
  echo "capture-parallel: $parts holds segments captured with other settings ($(cat "$parts/settings")); give another --parts folder or remove it" >&2
  exit 2
fi
echo "$settings" >"$parts/settings"

part_file() { echo "$parts/part-$1-of-$segments.mp4"; }
todo=()
for k in $(seq "$segments"); do
  [ -f "$(part_file "$k")" ] || todo+=("$k")
done
kept=$((segments - ${#todo[@]}))

# --- Capture the missing segments ---
if [ ${#todo[@]} -gt 0 ]; then
  if [ $kept -gt 0 ]; then
    echo "capture-parallel: $kept of $segments segments are already in $parts; capturing the other ${#todo[@]}" >&2
  fi
  quoted_args=""
  for arg in "${capture_args[@]}"; do quoted_args+=" $(printf '%q' "$arg")"; done
  # written under another name and renamed when whole: a part that exists is a finished one.
  # Names are relative: to the shared parts folder, or with --return to a working folder of
  # parallel's own on the machine, from which the finished part is copied back into this one.
  name="part-{}-of-$segments.mp4"
  job="bash $(printf '%q' "$root/scripts/with-display.sh") $(printf '%q' "$capture")$quoted_args"
  job+=" --segment {}/$segments --out $name.partial 2>&1 && mv -f $name.partial $name"
  options=(--will-cite --line-buffer --tagstring '{}' --joblog "$parts/joblog")
  [ -z "$jobs" ] || options+=(-j "$jobs")
  [ -z "$sshloginfile" ] || options+=(--sshloginfile "$(realpath -- "$sshloginfile")")
  if [ $return_parts -eq 1 ]; then
    options+=(--workdir ... --return "$name" --cleanup)
  else
    job="cd $(printf '%q' "$parts") && $job"
  fi
  for k in "${todo[@]}"; do : >"$parts/part-$k-of-$segments.log"; done

  # Every job's lines (ssh's included) arrive tagged with its segment; each goes to the segment's log, and the
  # progress lines of all of them make one overall line. Segments are within a frame of each
  # other in length, so the share done is the mean of the segments' shares.
  # whether a segment succeeded is whether its part exists, not parallel's count of failures
  printf '%s\n' "${todo[@]}" | (cd "$parts" && parallel "${options[@]}" "$job" 2>&1) | {
    declare -A done_frames=() total_frames=() finished=()
    start=$(date +%s)
    last=0
    while IFS= read -r line; do
      k=${line%%$'\t'*}
      text=${line#*$'\t'}
      if ! [[ $k =~ ^[0-9]+$ ]] || [ "$k" = "$line" ]; then
        printf '%s\n' "$line" >&2  # parallel's own
        continue
      fi
      printf '%s\n' "$text" >>"$parts/part-$k-of-$segments.log"
      if [[ $text =~ ^capture:\ ([0-9]+)/([0-9]+)\ frames ]]; then
        done_frames[$k]=${BASH_REMATCH[1]}
        total_frames[$k]=${BASH_REMATCH[2]}
      elif [[ $text =~ ^capture:\ ([0-9]+)\ frames\ of\ [0-9]+x ]]; then
        done_frames[$k]=0
        total_frames[$k]=${BASH_REMATCH[1]}
      elif [[ $text =~ ^capture:\ ([0-9]+)\ frames,\ .*\ of\ video ]]; then
        done_frames[$k]=${BASH_REMATCH[1]}
        total_frames[$k]=${BASH_REMATCH[1]}
        finished[$k]=1
      else
        continue
      fi
      now=$(date +%s)
      [ $((now - last)) -ge 5 ] || [ -n "${finished[$k]:-}" ] || continue
      last=$now
      share=0 frames=0 running=0
      for j in "${!total_frames[@]}"; do
        share=$((share + 10000 * done_frames[$j] / total_frames[$j]))
        frames=$((frames + done_frames[$j]))
        [ -n "${finished[$j]:-}" ] || running=$((running + 1))
      done
      share=$((share / ${#todo[@]}))  # hundredths of a percent of this run's frames
      elapsed=$((now - start))
      left="?"
      if [ $share -gt 0 ]; then
        seconds=$((elapsed * (10000 - share) / share))
        left=$(printf '%d:%02d' $((seconds / 60)) $((seconds % 60)))
      fi
      rate=$(awk -v f="$frames" -v s="$elapsed" 'BEGIN { printf "%.1f", (s > 0 ? f / s : 0) }')
      echo "capture-parallel: ${#finished[@]} of ${#todo[@]} segments done, $running capturing;" \
        "$((share / 100))% of the frames, $rate fps in all, about $left left" >&2
    done
  } || true

  # --- What failed, in one line ---
  failed=()
  for k in "${todo[@]}"; do
    [ -f "$(part_file "$k")" ] || failed+=("$k")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    first=${failed[0]}
    why=$(grep -v -E '^capture: [0-9]+/[0-9]+ frames|^with-display:' "$parts/part-$first-of-$segments.log" | tail -n 1 || true)
    [ -n "$why" ] || why="no output (see $parts/joblog)"
    names=""
    for k in "${failed[@]}"; do names+="${names:+, }$k/$segments"; done
    s="s"; [ ${#failed[@]} -gt 1 ] || s=""
    echo "capture-parallel: segment$s $names failed ($first/$segments: $why);" \
      "the $((segments - ${#failed[@]})) finished segments are kept in $parts: run the same command again to capture the rest" >&2
    exit 1
  fi
fi

# --- Per-segment figures, then the join ---
for k in $(seq "$segments"); do
  log="$parts/part-$k-of-$segments.log"
  [ -f "$log" ] || continue
  line=$(grep -E '^capture: [0-9]+ frames, ' "$log" | tail -n 1 || true)
  line=${line#capture: }
  [ -z "$line" ] || echo "capture-parallel: segment $k/$segments: ${line%%; /*}" >&2
done
parts_list=()
for k in $(seq "$segments"); do parts_list+=("$(part_file "$k")"); done
"$capture" --join "$out" "${parts_list[@]}" || {
  echo "capture-parallel: the join failed; the segments are kept in $parts" >&2
  exit 1
}
if [ $keep_parts -eq 0 ]; then
  rm -rf -- "$parts"
fi
