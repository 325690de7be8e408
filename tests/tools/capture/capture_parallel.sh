#!/usr/bin/env bash
# The parallel capture script as a person runs it, on a second of the tunnel at 10 fps in 3
# segments, 2 at a time, on this machine: a segment that fails leaves the finished ones and one
# line naming it; the same command again captures only the missing segment, and a finished one
# cut short since, set aside, and joins the three with each part's own figures;
# a parts folder of other settings and bad options are refused before any capture runs.
# Usage: capture_parallel.sh <capture-parallel.sh> <capture tool>
set -u
script=$1
tool=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export PARALLEL_HOME=$scratch/parallel  # GNU parallel's own files go with the test
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A capture tool that notes every run and fails segment 2 while $scratch/broken exists, as a
# machine that cannot start the demo would.
cat >"$scratch/flaky-capture" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$scratch/runs"
[ ! -e "$scratch/tunnel.mp4.parts/part-3-of-3.mp4.damaged" ] || echo "set aside: part-3-of-3.mp4.damaged" >>"$scratch/runs"
if [ -e "$scratch/broken" ] && [[ " \$* " == *" --segment 2/3 "* ]]; then
  echo "capture: the demo did not start; see demo.log" >&2
  exit 1
fi
exec "$tool" "\$@"
EOF
chmod +x "$scratch/flaky-capture"

out="$scratch/tunnel.mp4"
parts="$out.parts"
run() {
  bash "$script" --capture "$scratch/flaky-capture" --out "$out" --segments 3 -j 2 \
    --mode 0 --fps 10 --from 44000 --to 45000 "$@" >"$scratch/stdout" 2>"$scratch/stderr"
}

# --- A segment fails: the others stay, one line names it ---
touch "$scratch/broken"
run
status=$?
[ $status -eq 1 ] || fail "a failed segment: exit status $status, not 1"
failed_lines=$(grep -c 'failed' "$scratch/stderr")
[ "$failed_lines" -eq 1 ] || fail "a failed segment: $failed_lines lines say what failed, not one"
grep -q '^capture-parallel: segment 2/3 failed (2/3: capture: the demo did not start; see demo.log); the 2 finished segments are kept in '"$parts"': run the same command again' "$scratch/stderr" ||
  fail "the line does not name segment 2 and why it failed:"$'\n'"$(cat "$scratch/stderr")"
for k in 1 3; do
  [ -s "$parts/part-$k-of-3.mp4" ] || fail "finished segment $k/3 was not kept"
done
[ ! -e "$parts/part-2-of-3.mp4" ] || fail "the failed segment left a part that looks finished"
[ ! -e "$out" ] || fail "a joined file was written although a segment failed"
grep -q 'segments done' "$scratch/stderr" || fail "no overall progress was shown"

# --- The same command again: segment 2 is captured, and segment 3, whose part was cut short in
# the meantime (under its finished name, as a copy stopped halfway leaves it), then the join ---
rm "$scratch/broken"
size=$(stat -c %s "$parts/part-3-of-3.mp4")
truncate -s $((size - 200)) "$parts/part-3-of-3.mp4"
: >"$scratch/runs"
run
status=$?
[ $status -eq 0 ] || fail "the second run: exit status $status:"$'\n'"$(cat "$scratch/stderr")"
segment_runs=$(grep -o -- '--segment [0-9]*/3' "$scratch/runs" | sort | tr '\n' ' ')
[ "$segment_runs" = "--segment 2/3 --segment 3/3 " ] || fail "the second run captured '$segment_runs', not segments 2/3 and 3/3"
grep -q "^capture-parallel: segment 3/3 in $parts is damaged (.*): set aside as part-3-of-3.mp4.damaged, to be captured again$" "$scratch/stderr" ||
  fail "no line names the cut part and where it was set aside:"$'\n'"$(cat "$scratch/stderr")"
grep -q "^set aside: part-3-of-3.mp4.damaged" "$scratch/runs" || fail "the cut part was not kept under another name"
for figures in "1/3 on .*: 3 frames (0.30 s), [0-9.]* MB" "2/3 on .*: 3 frames (0.30 s), [0-9.]* MB" "3/3 on .*: 4 frames (0.40 s), [0-9.]* MB"; do
  grep -q "^capture-parallel: segment $figures$" "$scratch/stderr" || fail "no line 'segment $figures':"$'\n'"$(cat "$scratch/stderr")"
done
grep -v -E 'segments done|^join: ' "$scratch/stderr" | sed 's/^/  /'
grep -q -- '--join' "$scratch/runs" || fail "the second run did not join"
grep -q "^capture: joined 3 segments, 10 frames (1.00 s) with the sound of 44000..45000 ms" "$scratch/stderr" ||
  fail "the join did not report the 10 frames of the second:"$'\n'"$(cat "$scratch/stderr")"
[ -s "$out" ] || fail "no joined file"
[ ! -e "$parts" ] || fail "the parts folder was left after a successful join"

# --- Parts of other settings, and bad options: refused before any capture ---
mkdir -p "$parts"
echo "segments 3: --mode 0 --fps 30" >"$parts/settings"
: >"$scratch/runs"
run
status=$?
[ $status -eq 2 ] || fail "a parts folder of other settings: exit status $status, not 2"
grep -q "holds segments captured with other settings" "$scratch/stderr" || fail "no line about the other settings"
rm -rf "$parts"
for bad in "--segments 0" "-j x" "--speed 2" "--return"; do
  # shellcheck disable=SC2086
  run $bad
  status=$?
  [ $status -eq 2 ] || fail "'$bad': exit status $status, not 2"
  [ "$(wc -l <"$scratch/stderr")" -eq 1 ] || fail "'$bad': not one line:"$'\n'"$(cat "$scratch/stderr")"
done
[ ! -s "$scratch/runs" ] || fail "a refused run captured something: $(cat "$scratch/runs")"

if [ $failures -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "capture-parallel: a failed segment kept the others; the second run set aside a part cut short, captured both again and joined"
