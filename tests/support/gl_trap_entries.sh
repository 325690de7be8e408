#!/bin/bash
# Writes the unit tests' GL traps (gl_trap.h): one for every GL entry point the given libraries
# leave undefined. A libGL or libGLU function becomes a function of the same name in the unit
# tests, which the linker takes before the shared library's; a GLEW function pointer is pointed at
# a trap before main. Every trap notes the GL name and returns 0.
#   gl_trap_entries.sh <nm> <output.cpp> <library.a>...
set -euo pipefail
nm_tool=$1
output=$2
shift 2
names=$("$nm_tool" "$@" | awk '$1 == "U" { print $2 }' | grep -E '^(glu?[A-Z]|__glew[A-Z])' | sort -u)
if [ -z "$names" ]; then
  echo "gl_trap_entries.sh: no GL entry point in $*" >&2
  exit 1
fi
{
  echo '// Written by gl_trap_entries.sh from the libraries the unit tests link: do not edit.'
  echo '#include "support/gl_trap.h"'
  echo
  echo 'extern "C" {'
  for name in $names; do
    case $name in
      __glew*) echo "extern void* $name;" ;;
      *) echo "long $name() { return gltrap::Note(\"$name\"); }" ;;
    esac
  done
  echo '}'
  echo
  echo 'namespace {'
  for name in $names; do
    case $name in
      __glew*) echo "long Trap$name() { return gltrap::Note(\"gl${name#__glew}\"); }" ;;
    esac
  done
  echo 'const bool installed = [] {'
  for name in $names; do
    case $name in
      __glew*) echo "  $name = reinterpret_cast<void*>(&Trap$name);" ;;
    esac
  done
  echo '  return true;'
  echo '}();'
  echo '}  // namespace'
} > "$output.new"
if cmp -s "$output.new" "$output"; then rm "$output.new"; else mv "$output.new" "$output"; fi
