#!/usr/bin/env bash
# Captures the demo in segments run side by side by GNU parallel, as processes on this machine
# or across machines over ssh, then joins them into one MP4 file (capture --join). The segments
# are kept in a folder of their own until the join has succeeded: after a failure or Ctrl-C a
# second run with the same options captures only the segments that are missing. Across machines
# the run goes in passes: a machine on which a segment failed is left out of the next pass, which
# captures the segments that failed on the others.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: scripts/capture-parallel.sh [options]

Captures a stretch of the demo in N segments (capture --segment K/N), run side by side by GNU
parallel, and joins them into one MP4 file. Progress of all the segments together is shown on
stderr. When a segment fails, the finished ones are kept and one line names what failed: run
the same command again to capture only the segments that are missing.

With --sshloginfile, a machine that runs another build than this one (capture --build-id) or
does not answer is left out of the run, and so is one on which a segment fails (a machine lost
mid-segment): one line names it, and its segments go to the other machines. Parts of another
build found in DIR are set aside as NAME.refused and captured again; none is ever joined. So
are damaged parts (changed, cut short or without their content digest: capture --verify), as
NAME.damaged.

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
  --mode ROW, --fps N, --from MS, --to MS, --quality N, --preset NAME, --fsaa ROW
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
    --mode|--fps|--from|--to|--quality|--preset|--fsaa) capture_args+=("$1" "$2") ;;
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
missing_segments() {
  local k
  for k in $(seq "$segments"); do
    [ -f "$(part_file "$k")" ] || echo "$k"
  done
}
segment_list() {  # "2/4, 3/4"
  local list="" k
  for k in "$@"; do list+="${list:+, }$k/$segments"; done
  echo "$list"
}
# --- Damaged parts and parts of another build are set aside ---
# A part whose samples are not the ones it was written with (changed, cut short, without its
# content digest: capture --verify) is never joined: it is renamed NAME.damaged (NAME.damaged.2
# and on when that is taken) and captured again, one line naming it and what is wrong. Its
# figures are the part's own, read by the same check.
# A part left by an earlier run, or captured by a machine rebuilt since the run began, was
# rendered by another program or from other files than this machine's: it is never joined. Each
# one is renamed NAME.refused and captured again; one line names it and the machine it came from.
declare -A host_of=() summary_of=()
set_aside() {  # PATH SUFFIX: renamed, never deleted; prints the new name
  local to="$1.$2" i=2
  while [ -e "$to" ]; do to="$1.$2.$i"; i=$((i + 1)); done
  mv -- "$1" "$to"
  basename "$to"
}
check_parts() {
  local files=() k path host how line status=0 answers
  for k in $(seq "$segments"); do
    [ ! -f "$(part_file "$k")" ] || files+=("$(part_file "$k")")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  answers=$("$capture" --verify "${files[@]}") || status=$?
  if [ $status -gt 1 ]; then
    echo "capture-parallel: $capture --verify failed (exit status $status)" >&2
    exit 1
  fi
  local lines i
  mapfile -t lines <<<"$answers"  # one line a file, in the order given
  for i in "${!files[@]}"; do
    path=${files[$i]}
    line=${lines[$i]:-}
    k=${path##*/part-}
    k=${k%%-of-*}
    if [[ $line == "$path: ok, "* ]]; then
      line=${line#"$path: ok, segment $k/$segments, "}
      summary_of[$k]="${line%% and *}, $(awk -v b="$(stat -c %s -- "$path")" 'BEGIN { printf "%.1f MB", b / 1e6 }')"
      continue
    fi
    how=${line#"$path"}
    how=${how#: }
    how=${how# }
    echo "capture-parallel: segment $k/$segments in $parts is damaged (${how:-capture --verify said nothing of it}): set aside as $(set_aside "$path" damaged), to be captured again" >&2
  done
  files=()
  for k in $(seq "$segments"); do
    [ ! -f "$(part_file "$k")" ] || files+=("$(part_file "$k")")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  status=0
  answers=$("$capture" --build-id "${files[@]}") || status=$?
  if [ $status -gt 1 ]; then
    echo "capture-parallel: $capture --build-id failed (exit status $status)" >&2
    exit 1
  fi
  while IFS=$'\t' read -r path host how; do
    k=${path##*/part-}
    k=${k%%-of-*}
    host_of[$k]=$host
    [ "$how" != "the same build" ] || continue
    unset "summary_of[$k]"
    echo "capture-parallel: segment $k/$segments in $parts was captured on $host by ${how%%:*} (${how#*: }): set aside as $(set_aside "$path" refused), to be captured again" >&2
  done <<<"$answers"
}

# --- The machines: every one must run this build and answer ---
# Each is asked over ssh what its build is; one that runs another, or cannot be asked, is left
# out of the run with one line that names it. A machine on which a segment fails is left out of
# the rest of the run too; the same command again asks every machine of the file anew.
machines=()
machine_name() {  # the host a login line names: its last word, ":" this machine
  local line=${1#*[0-9]/}
  [[ $1 =~ ^[0-9]+/ ]] || line=$1
  if [ "$line" = ":" ]; then echo "this machine"; else echo "${line##* }"; fi
}
check_machines() {
  local own i line answer kept=()
  own=$("$capture" --build-id) || { echo "capture-parallel: $capture --build-id failed" >&2; exit 1; }
  for i in "${!machines[@]}"; do
    line=${machines[$i]}
    [[ $line =~ ^([0-9]+/)?:$ ]] && continue
    parallel --will-cite --nonall -S "$line" "$(printf '%q' "$capture") --build-id --progress=machine --like $(printf '%q' "$own")" \
      >"$parts/machine-$i.answer" 2>&1 </dev/null &
  done
  wait
  for i in "${!machines[@]}"; do
    line=${machines[$i]}
    if [[ $line =~ ^([0-9]+/)?:$ ]]; then
      kept+=("$line")
      continue
    fi
    # the tool's answer is an event (event=build same=1, or same=0 why=WHAT DIFFERS); without
    # one, the machine's last line says why it could not be asked
    answer=$(tr -d '\r' <"$parts/machine-$i.answer" | grep '^event=build ' | tail -n 1 || true)
    same=""
    read -r -a words <<<"${answer%% why=*}"
    for word in "${words[@]}"; do [[ $word != same=* ]] || same=${word#same=}; done
    if [ "$same" = 1 ]; then
      kept+=("$line")
    elif [ "$same" = 0 ]; then
      echo "capture-parallel: $(machine_name "$line") runs another build than this machine (${answer#* why=}): left out of this run" >&2
    else
      answer=$(tr -d '\r' <"$parts/machine-$i.answer" | grep -v '^$' | tail -n 1 || true)
      echo "capture-parallel: $(machine_name "$line") cannot capture (${answer:-it gave no answer}): left out of this run" >&2
    fi
    rm -f "$parts/machine-$i.answer"
  done
  machines=("${kept[@]}")
}
if [ -n "$sshloginfile" ]; then
  mapfile -t machines < <(grep -v -E '^[[:space:]]*(#|$)' "$sshloginfile")
fi

# --- Capture the missing segments, in passes ---
quoted_args=""
for arg in "${capture_args[@]}"; do quoted_args+=" $(printf '%q' "$arg")"; done
# Written under another name and renamed when whole: a part that exists is a finished one.
# Names are relative: to the shared parts folder, or with --return to a working folder of
# parallel's own on the machine, from which the finished part is copied back into this one
# (on this machine itself, ":", the job writes into the parts folder).
name="part-{}-of-$segments.mp4"
job="bash $(printf '%q' "$root/scripts/with-display.sh") $(printf '%q' "$capture")$quoted_args"
job+=" --progress=machine --segment {}/$segments --out $name.partial 2>&1 && mv -f $name.partial $name"
if [ $return_parts -eq 1 ]; then
  job="{ [ \"\${PARALLEL_SSHLOGIN:-:}\" != : ] || cd $(printf '%q' "$parts"); } && $job"
else
  job="cd $(printf '%q' "$parts") && $job"
fi

# One pass of GNU parallel over the segments in "$@", on the machines left.
capture_pass() {
  local todo=("$@") k options
  options=(--will-cite --line-buffer --tagstring '{}' --joblog "$parts/joblog")
  [ -z "$jobs" ] || options+=(-j "$jobs")
  if [ -n "$sshloginfile" ]; then
    printf '%s\n' "${machines[@]}" >"$parts/sshloginfile"
    options+=(--sshloginfile "$parts/sshloginfile")
  fi
  # (GNU parallel returns nothing from this machine, and says so when it is the only one left)
  local remote=0 line
  for line in "${machines[@]}"; do [[ $line =~ ^([0-9]+/)?:$ ]] || remote=1; done
  [ $return_parts -eq 0 ] || [ $remote -eq 0 ] || options+=(--workdir ... --return "$name" --cleanup)
  # the logs start afresh with the run; a later pass adds to them after its mark
  for k in "${todo[@]}"; do
    [ "$pass" -gt 1 ] || : >"$parts/part-$k-of-$segments.log"
    echo "capture-parallel: pass $pass" >>"$parts/part-$k-of-$segments.log"
  done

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
      text=${text%%$'\r'*}  # ssh ends its messages with CR LF; parallel's tag follows the CR
      if ! [[ $k =~ ^[0-9]+$ ]] || [ "$k" = "$line" ]; then
        printf '%s\n' "$line" >&2  # parallel's own
        continue
      fi
      printf '%s\n' "$text" >>"$parts/part-$k-of-$segments.log"
      # the capture's events (--progress=machine): key=value words, "event=NAME" first
      [[ $text == event=* ]] || continue
      unset event
      declare -A event=()
      read -r -a words <<<"${text%% why=*}"
      for word in "${words[@]}"; do event[${word%%=*}]=${word#*=}; done
      case ${event[event]} in
        start) done_frames[$k]=0 total_frames[$k]=${event[frames]:-0} ;;
        frames) done_frames[$k]=${event[done]:-0} total_frames[$k]=${event[total]:-0} ;;
        finished) done_frames[$k]=${event[frames]:-0} total_frames[$k]=${event[frames]:-0} finished[$k]=1 ;;
        *) continue ;;
      esac
      [[ ${done_frames[$k]}${total_frames[$k]} =~ ^[0-9]+$ ]] && [ "${total_frames[$k]}" -gt 0 ] || {
        unset "done_frames[$k]" "total_frames[$k]"
        continue
      }
      now=$(date +%s)
      [ $((now - last)) -ge 5 ] || [ -n "${finished[$k]:-}" ] || continue
      last=$now
      share=0 frames=0 running=0
      for j in "${!total_frames[@]}"; do
        share=$((share + 10000 * done_frames[$j] / total_frames[$j]))
        frames=$((frames + done_frames[$j]))
        [ -n "${finished[$j]:-}" ] || running=$((running + 1))
      done
      share=$((share / ${#todo[@]}))  # hundredths of a percent of this pass's frames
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
}

# The machine each segment of the last pass ran on, from parallel's job log (a job's number is
# its line in the pass's list).
declare -A ran_on=()
read_joblog() {
  local todo=("$@") seq host rest
  ran_on=()
  [ -f "$parts/joblog" ] || return 0
  while IFS=$'\t' read -r seq host rest; do
    [[ $seq =~ ^[0-9]+$ ]] || continue
    [ "$seq" -le ${#todo[@]} ] && ran_on[${todo[$((seq - 1))]}]=$host
  done <"$parts/joblog"
}

check_parts
mapfile -t todo < <(missing_segments)
already=$((segments - ${#todo[@]}))
if [ ${#todo[@]} -gt 0 ] && [ $already -gt 0 ]; then
  echo "capture-parallel: $already of $segments segments are already in $parts; capturing the other ${#todo[@]}" >&2
fi
[ ${#todo[@]} -eq 0 ] || [ -z "$sshloginfile" ] || check_machines
pass=0
while [ ${#todo[@]} -gt 0 ]; do
  pass=$((pass + 1))
  if [ -n "$sshloginfile" ] && [ ${#machines[@]} -eq 0 ]; then
    echo "capture-parallel: no machine of $sshloginfile is left to capture segment$([ ${#todo[@]} -gt 1 ] && echo s) $(segment_list "${todo[@]}");" \
      "the $((segments - ${#todo[@]})) finished segments are kept in $parts: run the same command again to capture the rest" >&2
    exit 1
  fi
  capture_pass "${todo[@]}"
  read_joblog "${todo[@]}"
  check_parts  # a machine rebuilt during the pass
  mapfile -t failed < <(missing_segments)
  [ ${#failed[@]} -gt 0 ] || break

  # --- What failed, and what next (capture --after-pass): on this machine alone, one line and the
  # run ends; across machines, those on which a segment failed are left out, one line each, and
  # the segments go to the others, or the run ends with one line ---
  decide=(--after-pass --segments "$segments" --parts "$parts")
  [ -z "$sshloginfile" ] || decide+=(--login-file "$sshloginfile")
  if [ -n "$sshloginfile" ]; then
    for line in "${machines[@]}"; do decide+=(--machine "$line"); done
  fi
  for k in "${failed[@]}"; do decide+=(--failed "$k" "${ran_on[$k]:-}"); done
  outcome=$("$capture" "${decide[@]}") || { echo "capture-parallel: $capture --after-pass failed" >&2; exit 1; }
  still=()
  todo=()
  ended=0
  while IFS= read -r line; do
    case $line in
      say=*) echo "${line#say=}" >&2 ;;
      keep=*) still+=("${machines[${line#keep=}]}") ;;
      again=*) todo+=("${line#again=}") ;;
      end=1) ended=1 ;;
    esac
  done <<<"$outcome"
  [ $ended -eq 0 ] || exit 1
  machines=("${still[@]}")
done

# --- Per-segment figures, then the join ---
# (each part's own, as the last check read it)
for k in $(seq "$segments"); do
  [ -z "${summary_of[$k]:-}" ] || echo "capture-parallel: segment $k/$segments on ${host_of[$k]:-?}: ${summary_of[$k]}" >&2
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
