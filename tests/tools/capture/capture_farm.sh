#!/usr/bin/env bash
# The parallel capture over ssh, on a farm of two hosts on this machine (scripts/farm.sh: an sshd
# each on 127.0.0.2:2201 and 127.0.0.3:2202, in namespaces of their own), against one process's
# capture of the same 4 s of the tunnel at --quality 0:
#   - a shared parts folder, 4 segments spread over farm1, farm2 and this machine: the joined file
#     is the one process's, picture for picture and sample for sample;
#   - a host of another build: a part it left is set aside before the join, and the host is left
#     out of the run, one line each naming it; the segment is captured again on farm1, and the
#     joined file is the one process's;
#   - --return (parts copied back by GNU parallel), farm1 lost (its sshd and every process of its
#     sessions killed) while it holds a segment that is half written: one line names the host and
#     segment, the segment is captured again on this machine, the joined file is the one
#     process's, and the half-written part is refused by the join;
#   - farm1, down when a run starts, is left out with one line; none left, the run ends;
#   - afterwards nothing of the farm is left: no process of its hosts, nothing listening, no key,
#     nothing in /tmp, the test's temporary folder or the home folder.
# Needs root; exit status 77 (skipped) without it.
# Usage: capture_farm.sh <capture-parallel.sh> <capture tool> <mp4_compare> <farm.sh> <release folder>
set -u
script=$1
tool=$2
compare=$3
farm=$4
release=$5
if [ "$(id -u)" -ne 0 ]; then
  echo "capture-farm: the farm's hosts need root; skipped"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
with_display=$(cd "$here/../../../scripts" && pwd)/with-display.sh
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
elapsed() { echo "$(($(date +%s) - started)) s"; }
started=$(date +%s)

# One farm on this machine at a time: the hosts' addresses are fixed.
exec 9>>/tmp/morvane-farm.lock
flock -w 300 9 || { echo "FAIL: another farm held the lock for 5 minutes"; exit 1; }

scratch=$(mktemp -d /tmp/capture-farm.XXXXXX)
# What the test runs here keeps its files in the test's folder: GNU parallel's own files, its
# working folders (--workdir ... makes them in the home folder, on this machine too) and the
# temporary files; the hosts have temporary folders of their own in the farm's folder.
export PARALLEL_HOME=$scratch/parallel
mkdir "$scratch/home" "$scratch/tmp"
export TMPDIR=$scratch/tmp
touch "$scratch/started"
own_home=$(getent passwd "$(id -un)" | cut -d: -f6)
parallel_home_before=$(find "$own_home/.parallel" 2>/dev/null | sort)
# Display-number files ("N" and a newline, as a virtual display's number was once passed) made in
# /tmp since the test started whose display is gone: left by a with-display.sh that was killed (a
# lost host's). A display that something still listens on is another program's, at work.
stray_temporary_files() {
  local file number listening
  listening=$(ss -xl 2>/dev/null)
  find /tmp -maxdepth 1 -newer "$scratch/started" -name 'tmp.*' -type f -size -16c 2>/dev/null | while read -r file; do
    number=$(head -c 15 "$file" 2>/dev/null | tr -d '\n') || continue
    [[ $number =~ ^[0-9]+$ ]] || continue
    grep -q -E "/tmp/\.X11-unix/X$number( |$)" <<<"$listening" || echo "$file"
  done
}
dir=$scratch/farm
cleanup() {
  [ ! -d "$dir" ] || bash "$farm" down "$dir"
  rm -rf "$scratch"
}
trap cleanup EXIT

bash "$farm" up "$dir" 2 --tied-to $$ || { echo "FAIL: the farm did not come up"; exit 1; }
namespaces=("$(cat "$dir/farm1/namespace")" "$(cat "$dir/farm2/namespace")")
processes_in() {  # of a host's namespace ("pid:[...]"): their ids
  find /proc/[0-9]*/ns/pid -maxdepth 0 -printf '%l %h\n' 2>/dev/null | grep -F "$1 " | sed 's|.*/proc/||; s|/ns$||' | tr '\n' ' '
}
login() {  # farm1, farm2 or ":" as lines of an ssh login file
  local name
  for name in "$@"; do
    if [ "$name" = ":" ]; then echo ":"; else echo "1/ssh -F $dir/ssh_config $name"; fi
  done
}
host=$(hostname)
settings=(--mode 0 --fps 30 --from 44000 --to 48000 --quality 0)
# capture-parallel.sh with the settings; stderr to $scratch/NAME.err, exit status in $status
run() {
  local name=$1
  shift
  HOME=$scratch/home bash "$script" --capture "$tool" "${settings[@]}" --out "$scratch/$name.mp4" "$@" \
    >"$scratch/$name.out" 2>"$scratch/$name.err"
  status=$?
}
same_as_reference() {
  "$compare" "$scratch/reference.mp4" "$scratch/$1.mp4" >"$scratch/$1.compare" 2>&1 ||
    fail "$1: the joined file is not the one process's:"$'\n'"$(cat "$scratch/$1.compare")"
}
has_line() {  # the run's stderr has a line matching the extended regular expression
  grep -q -E "$2" "$scratch/$1.err" || fail "$1: no line like '$2':"$'\n'"$(cat "$scratch/$1.err")"
}

# The one process's capture here and, beside it, segment 3/4 captured on farm2 by another program
# (a copy of the tool with bytes added): the part a rebuilt host leaves, used further down.
cp "$tool" "$scratch/other-capture"
printf 'another build' >>"$scratch/other-capture"
ssh -F "$dir/ssh_config" farm2 "cd $(printf '%q' "$scratch") && bash $(printf '%q' "$with_display") $(printf '%q' "$scratch/other-capture") ${settings[*]} --segment 3/4 --out stale-3-of-4.mp4" \
  >"$scratch/stale.log" 2>&1 &
stale=$!
bash "$with_display" "$tool" "${settings[@]}" --out "$scratch/reference.mp4" >"$scratch/reference.log" 2>&1 ||
  { echo "FAIL: the one-process capture failed:"; cat "$scratch/reference.log"; exit 1; }
wait $stale || fail "farm2 did not capture segment 3/4 with another program:"$'\n'"$(cat "$scratch/stale.log")"
echo "capture-farm: one process captured the stretch ($(elapsed))"

# --- A shared parts folder; the segments spread over both hosts and this machine ---
login farm1 farm2 >"$scratch/spread.logins"
echo "2/:" >>"$scratch/spread.logins"
parts=$scratch/shared.parts
run spread --sshloginfile "$scratch/spread.logins" --segments 4 --parts "$parts" --keep-parts
[ $status -eq 0 ] || fail "spread: exit status $status:"$'\n'"$(cat "$scratch/spread.err")"
same_as_reference spread
for machine in farm1 farm2 "$host"; do
  has_line spread "^capture-parallel: segment [1-4]/4 on $machine: 30 frames"
done
echo "capture-farm: 4 segments over farm1, farm2 and this machine joined ($(elapsed))"

# --- farm2 rebuilt: another program and another config.dat ---
# The part it captured with the other program waits in the parts folder, as one left by an
# earlier run; the run sets it aside, leaves farm2 out and captures the segment on farm1.
mv "$scratch/stale-3-of-4.mp4" "$parts/part-3-of-4.mp4"
cp "$release/config.dat" "$scratch/other-config.dat"
printf '\0' >>"$scratch/other-config.dat"
bash "$farm" differ "$dir" farm2 "$tool" "$scratch/other-capture"
bash "$farm" differ "$dir" farm2 "$release/config.dat" "$scratch/other-config.dat"
login farm1 farm2 >"$scratch/rebuilt.logins"
run rebuilt --sshloginfile "$scratch/rebuilt.logins" --segments 4 --parts "$parts"
[ $status -eq 0 ] || fail "rebuilt: exit status $status:"$'\n'"$(cat "$scratch/rebuilt.err")"
has_line rebuilt "^capture-parallel: segment 3/4 in $parts was captured on farm2 by another build \(its program differs\): set aside as part-3-of-4.mp4.refused, to be captured again$"
has_line rebuilt "^capture-parallel: farm2 runs another build than this machine \(its config.dat and program differ\): left out of this run$"
has_line rebuilt "^capture-parallel: segment 3/4 on farm1: 30 frames"
same_as_reference rebuilt
echo "capture-farm: farm2's part and farm2 refused, segment 3 captured again on farm1 ($(elapsed)):"
grep -v -E 'segments done|^join: ' "$scratch/rebuilt.err" | sed 's/^/  /'

# --- --return; farm1 lost while it holds a segment ---
login farm1 : >"$scratch/lost.logins"
run lost --sshloginfile "$scratch/lost.logins" --return --segments 2 --keep-parts &
runner=$!
# farm1's half-written part, in parallel's working folder in its home: from the moment the
# capture creates it (empty until its first fragment), farm1 runs in short steps between stops,
# and is lost once the part holds a whole fragment (a second of frames) of its segment's two. Left
# to run until the first fragment is on disk, farm1 may write the second before it can be stopped:
# the encoder works through frames drawn ahead, so the two fragments land a fraction of a second
# apart.
half=""
for _ in $(seq 3000); do
  half=$(find "$dir/farm1/home" -name 'part-*-of-2.mp4.partial' 2>/dev/null | head -n 1)
  [ -z "$half" ] || break
  kill -0 $runner 2>/dev/null || break
  sleep 0.05
done
if [ -n "$half" ]; then
  for _ in $(seq 1000); do
    # shellcheck disable=SC2046  # the ids, one word each
    kill -STOP $(processes_in "${namespaces[0]}") 2>/dev/null
    [ "$(stat -c %s "$half" 2>/dev/null || echo 0)" -lt 100000 ] || break
    # shellcheck disable=SC2046
    kill -CONT $(processes_in "${namespaces[0]}") 2>/dev/null
    sleep 0.02
  done
  cp "$half" "$scratch/half.mp4"
  bash "$farm" lose "$dir" farm1
  [ -z "$(processes_in "${namespaces[0]}")" ] || fail "processes of farm1 outlived it: $(processes_in "${namespaces[0]}")"
else
  fail "farm1 wrote no part to lose it over"
fi
wait $runner
status=$?
lost_segment=$(basename "$half" | sed -E 's/^part-([12])-of-2.*/\1/')
[ $status -eq 0 ] || fail "lost: exit status $status:"$'\n'"$(cat "$scratch/lost.err")"
has_line lost "^capture-parallel: segment $lost_segment/2 failed on farm1 \((Connection to 127.0.0.2 closed|client_loop: ).*\); it is left out of this run$"
[ "$(grep -c 'failed' "$scratch/lost.err")" -eq 1 ] || fail "lost: not one line says what failed:"$'\n'"$(cat "$scratch/lost.err")"
has_line lost "^capture-parallel: segment $lost_segment/2 on $host: 60 frames"
same_as_reference lost
# the half-written part is not a part: the join refuses it
other=$((3 - lost_segment))
"$tool" --join "$scratch/half-joined.mp4" "$scratch/half.mp4" "$scratch/lost.mp4.parts/part-$other-of-2.mp4" \
  >"$scratch/half.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "the join of a half-written part: exit status $status"
grep -q -E "^capture: cannot join: $scratch/half.mp4: its content digest was never written \(a capture that did not finish\)$" "$scratch/half.log" ||
  fail "the join of a half-written part:"$'\n'"$(cat "$scratch/half.log")"
[ ! -e "$scratch/half-joined.mp4" ] || fail "the join of a half-written part wrote a file"
echo "capture-farm: farm1 lost in segment $lost_segment/2, captured again here, joined; the half-written part refused ($(elapsed)):"
grep -v -E 'segments done|^join: ' "$scratch/lost.err" | sed 's/^/  /'
sed 's/^/  /' "$scratch/half.log"

# --- farm1, lost, is down when the next run starts: left out, and with no machine left the run
# ends with one line, nothing captured ---
login farm1 >"$scratch/down.logins"
run down --sshloginfile "$scratch/down.logins" --segments 2 --parts "$scratch/down.parts"
[ $status -eq 1 ] || fail "down: exit status $status, not 1"
has_line down "^capture-parallel: farm1 cannot capture \(ssh: connect to host 127.0.0.2 port 2201: Connection refused\): left out of this run$"
has_line down "^capture-parallel: no machine of $scratch/down.logins is left to capture segments 1/2, 2/2; the 0 finished segments are kept in $scratch/down.parts: run the same command again to capture the rest$"
[ "$(wc -l <"$scratch/down.err")" -eq 2 ] || fail "down: not two lines:"$'\n'"$(cat "$scratch/down.err")"

# --- Down: nothing of the farm is left ---
bash "$farm" down "$dir" || fail "the farm did not go down"
[ ! -e "$dir" ] || fail "the farm's folder (its keys) is left"
for ns in "${namespaces[@]}"; do
  [ -z "$(processes_in "$ns")" ] || fail "processes of the farm are left: $(processes_in "$ns")"
done
for address in 127.0.0.2/2201 127.0.0.3/2202; do
  if (exec 3<>"/dev/tcp/$address") 2>/dev/null; then fail "something still listens on $address"; fi
done
# nothing left in the temporary folders or in the home folder
stray=$(stray_temporary_files)
[ -z "$stray" ] || fail "files are left in /tmp: $stray"
left=$(find "$scratch/tmp" -mindepth 1 2>/dev/null)
[ -z "$left" ] || fail "files are left in the test's temporary folder: $left"
[ "$(find "$own_home/.parallel" 2>/dev/null | sort)" = "$parallel_home_before" ] ||
  fail "GNU parallel's files were left in $own_home/.parallel: $(find "$own_home/.parallel" 2>/dev/null | tr '\n' ' ')"

if [ $failures -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "capture-farm: the farm's captures are the one process's, and nothing of it is left ($(elapsed))"
