#!/usr/bin/env bash
# The engine calls only what OpenGL 2.0 (with its framebuffer-object extension) and OpenGL ES 3.0
# both have: every source under src/ that includes the GL (core/gl_api.h) is compiled once against
# the GLES 3 headers alone, syntax only, so a call, a constant or a type only desktop OpenGL has
# does not compile. Only files whose names end in "_desktop_only" or "_reference_immediate" may
# include the desktop GL's own headers: the check fails on any other file that does.
#
#   bash scripts/check-gles.sh [SRC]     (SRC defaults to the src/ beside this script)
set -euo pipefail

src=${1:-"$(dirname "$0")/../src"}
cxx=${CXX:-c++}
cd "$src"

if [ ! -f /usr/include/GLES3/gl3.h ]; then
  echo "check-gles: the GLES 3 headers are missing (Debian package libgles-dev, scripts/install-deps.sh)" >&2
  exit 1
fi

bad=0
while IFS= read -r file; do
  case "$file" in
    core/gl_api.h | *desktop_only.cpp | *desktop_only.h | *_reference_immediate.cpp) ;;
    *) echo "check-gles: $file includes the desktop GL's headers: only *_desktop_only and *_reference_immediate files may" >&2
       bad=1 ;;
  esac
done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<GL/' --include='*.h' --include='*.cpp' . | sed 's|^\./||' | sort)

mapfile -t files < <(grep -rl '^#include "core/gl_api.h"' --include='*.cpp' . | sed 's|^\./||' | grep -v '_web\.cpp$' | sort)
# a file that calls the GL reaches it through core/gl_api.h (or is named for the desktop)
while IFS= read -r file; do
  case "$file" in *desktop_only.cpp | *_reference_immediate.cpp | *_web.cpp) continue ;; esac
  if ! grep -q '^#include "core/gl_api.h"' "$file"; then
    echo "check-gles: $file calls the GL without core/gl_api.h" >&2
    bad=1
  fi
done < <(grep -rlE '(^|[^A-Za-z_.>])gl[A-Z][A-Za-z0-9]*\(' --include='*.cpp' . | sed 's|^\./||' | sort)
echo "check-gles: ${#files[@]} files compiled against the GLES 3 headers"
failed=$(printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -I{} sh -c '"$0" -std=c++17 -fsyntax-only -DDEMO_GLES3_HEADERS -I. "$1" 2>&1 >/dev/null | head -n 20 || true' "$cxx" {})
if [ -n "$failed" ]; then
  echo "$failed" >&2
  bad=1
fi
if [ "$bad" -ne 0 ]; then
  echo "check-gles: the engine calls what OpenGL ES 3.0 does not have (above)" >&2
  exit 1
fi
echo "check-gles: every GL call is one OpenGL 2.0 and OpenGL ES 3.0 share"
