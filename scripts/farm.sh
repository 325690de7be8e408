#!/usr/bin/env bash
# A capture farm on this machine, to try capture-parallel.sh over ssh and to test it: each host is
# an sshd of the farm's own on a loopback address and port of its own (farm1 on 127.0.0.2:2201,
# farm2 on 127.0.0.3:2202, ...), run in namespaces of its own: its own processes (a host that is
# lost takes every process of its sessions with it), its own hostname, its own home folder and /run,
# and this machine's files otherwise, so the project is at the same path on every host. Logins are
# as root by a key made for the farm; the hosts' keys are made for the farm too, and they are the
# only ones its ssh client trusts. No password logs in, and nothing listens but the hosts.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: scripts/farm.sh COMMAND ...

  up DIR [HOSTS] [--tied-to PID]
                      starts HOSTS hosts (1..9, default 2) with everything of theirs in DIR (a new
                      folder); DIR/sshloginfile lists them for capture-parallel.sh --sshloginfile
                      (add a line ":" to capture on this machine too), DIR/ssh_config logs in:
                      ssh -F DIR/ssh_config farm1. --tied-to: the farm goes down by itself once
                      process PID has ended (a test killed before it could take it down)
  down DIR            stops every host of the farm and removes DIR: no daemon, process or key is left
  lose DIR NAME       the host is lost: its sshd and every process of its sessions killed at once
  differ DIR NAME PATH FILE
                      the host sees FILE at PATH from now on (another build on one host)
  test [BUILD]        the farm test on a farm of its own (tests/tools/capture/capture_farm.sh);
                      BUILD is the build folder whose tools every run uses (default: build
                      beside scripts/)

Needs root (the hosts' namespaces), and openssh-server's sshd (scripts/install-deps.sh installs it
and keeps the machine's own sshd from starting).
EOF
}

root=$(cd "$(dirname "$0")/.." && pwd)
sshd=/usr/sbin/sshd

say() { echo "farm: $*" >&2; }
die() {
  say "$*"
  exit 1
}

address_of() { echo "127.0.0.$(($1 + 1))"; }
port_of() { echo "$((2200 + $1))"; }

# Something accepts connections there: another farm, or another program.
listening() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

# The namespace of a host's processes, as the kernel names it ("pid:[4026532...]").
host_namespace() { cat "$1/$2/namespace"; }

# Process ids of every process in the namespace, none when it is gone.
processes_in() {
  find /proc/[0-9]*/ns/pid -maxdepth 0 -printf '%l %h\n' 2>/dev/null | grep -F "$1 " | sed 's|.*/proc/||; s|/ns$||' || true
}

check_farm_dir() {
  [ -f "$1/farm" ] || die "$1 is not a farm's folder (scripts/farm.sh up made none there)"
}

check_can_run() {
  [ "$(id -u)" -eq 0 ] || die "the hosts' namespaces need root"
  [ -x $sshd ] || die "no $sshd (run scripts/install-deps.sh)"
  local tool
  for tool in ssh ssh-keygen unshare nsenter; do
    command -v $tool >/dev/null || die "no $tool (run scripts/install-deps.sh)"
  done
}

# --- up ---

start_host() {
  local dir=$1 k=$2 name="farm$2" address port home
  address=$(address_of "$k")
  port=$(port_of "$k")
  home=$(getent passwd root | cut -d: -f6)
  mkdir -m 700 "$dir/$name" "$dir/$name/home"
  ssh-keygen -q -t ed25519 -N '' -C "$name" -f "$dir/$name/host_key"
  cat >"$dir/$name/sshd_config" <<EOF
ListenAddress $address:$port
HostKey $dir/$name/host_key
PidFile none
AuthorizedKeysFile $dir/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
AllowUsers root
UsePAM no
# the farm's folder is under /tmp, which every user may write to
StrictModes no
X11Forwarding no
AllowTcpForwarding no
AllowAgentForwarding no
PermitTunnel no
PrintMotd no
PrintLastLog no
# GNU parallel opens a connection per segment, and more at the start
MaxStartups 50
MaxSessions 50
EOF
  echo "$name $(cut -d' ' -f1,2 "$dir/$name/host_key.pub")" >>"$dir/known_hosts"
  cat >>"$dir/ssh_config" <<EOF
Host $name
  HostName $address
  Port $port
  HostKeyAlias $name
EOF
  # shellcheck disable=SC2016  # the host's own shell expands its arguments
  # The host: new namespaces for its processes, its mounts and its name; a /run and a home of its
  # own (what its logins leave there goes with the farm); then its sshd as the namespace's first
  # process. When unshare dies the sshd is killed, and with it every process of the namespace.
  setsid unshare --pid --fork --kill-child --mount --propagation private --mount-proc --uts \
    bash -c 'hostname "$1" && mount -t tmpfs -o mode=0755 "$1-run" /run && mkdir /run/sshd &&
             mount --bind "$2" "$3" && exec "$4" -D -f "$5" -E "$6"' \
    farm-host "$name" "$dir/$name/home" "$home" "$sshd" "$dir/$name/sshd_config" "$dir/$name/sshd.log" \
    </dev/null >"$dir/$name/host.log" 2>&1 &
  echo $! >"$dir/$name/unshare"
}

# The host's first process (its sshd) and its namespace, once unshare has forked it.
note_namespace() {
  local dir=$1 name=$2 unshare child=""
  unshare=$(cat "$dir/$name/unshare")
  for _ in $(seq 100); do
    child=$(cat "/proc/$unshare/task/$unshare/children" 2>/dev/null || true)
    child=${child%% *}
    [ -n "$child" ] && break
    sleep 0.05
  done
  [ -n "$child" ] || return 1
  echo "$child" >"$dir/$name/init"
  readlink "/proc/$child/ns/pid" >"$dir/$name/namespace"
}

up() {
  local dir=$1 hosts=2 tied="" k address port name
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      --tied-to)
        if [ $# -lt 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then die "--tied-to takes a process id"; fi
        tied=$2
        shift 2
        ;;
      *) hosts=$1; shift ;;
    esac
  done
  [[ $hosts =~ ^[1-9]$ ]] || die "HOSTS is 1..9, not '$hosts'"
  check_can_run
  [ ! -e "$dir" ] || die "$dir exists: the farm makes a folder of its own"
  for k in $(seq "$hosts"); do
    address=$(address_of "$k")
    port=$(port_of "$k")
    if listening "$address" "$port"; then die "$address:$port is taken (another farm is up?)"; fi
  done
  mkdir -p "$(dirname "$dir")"
  mkdir -m 700 "$dir"
  dir=$(cd "$dir" && pwd)
  touch "$dir/farm"
  ssh-keygen -q -t ed25519 -N '' -C farm-client -f "$dir/client_key"
  cp "$dir/client_key.pub" "$dir/authorized_keys"
  : >"$dir/known_hosts"
  cat >"$dir/ssh_config" <<EOF
# The farm's hosts; only this file's settings apply (no ~/.ssh/config, no /etc/ssh/ssh_config).
Host *
  User root
  IdentityFile $dir/client_key
  IdentitiesOnly yes
  IdentityAgent none
  UserKnownHostsFile $dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  UpdateHostKeys no
  BatchMode yes
  ConnectTimeout 10
  ServerAliveInterval 5
  ServerAliveCountMax 3
EOF
  : >"$dir/sshloginfile"
  for k in $(seq "$hosts"); do
    start_host "$dir" "$k"
    echo "1/ssh -F $dir/ssh_config farm$k" >>"$dir/sshloginfile"
  done
  # Every host answers a login before the farm is said to be up.
  for k in $(seq "$hosts"); do
    name="farm$k"
    if ! note_namespace "$dir" "$name"; then
      local why
      why=$(cat "$dir/$name/host.log")
      down "$dir"
      die "$name did not start: ${why:-no message}"
    fi
    local answer=""
    for _ in $(seq 100); do
      answer=$(ssh -F "$dir/ssh_config" "$name" hostname 2>/dev/null) && break
      sleep 0.1
    done
    if [ "$answer" != "$name" ]; then
      local log
      log=$(cat "$dir/$name/host.log" "$dir/$name/sshd.log" 2>/dev/null)
      down "$dir"
      die "$name does not let the farm's key log in: ${log:-no message from its sshd}"
    fi
  done
  if [ -n "$tied" ]; then
    # the farm's own watch, outside the hosts: down once the process is gone
    setsid bash "$root/scripts/farm.sh" watch "$dir" "$tied" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/watch"
  fi
  say "$hosts hosts up (farm1 on $(address_of 1):$(port_of 1)$( [ "$hosts" -gt 1 ] && echo " ... farm$hosts on $(address_of "$hosts"):$(port_of "$hosts")")); logins in $dir/sshloginfile"
}

# --- down, lose, differ ---

# Kills the host's namespace (SIGKILL to unshare: its sshd follows, then every process of its
# sessions) and waits until none of its processes is left.
kill_host() {
  local dir=$1 name=$2 ns="" left=""
  [ -f "$dir/$name/unshare" ] || return 0
  [ -f "$dir/$name/namespace" ] && ns=$(host_namespace "$dir" "$name")
  kill -KILL "$(cat "$dir/$name/unshare")" 2>/dev/null || true
  [ -n "$ns" ] || return 0
  for _ in $(seq 200); do
    left=$(processes_in "$ns")
    [ -z "$left" ] && return 0
    sleep 0.05
  done
  say "$name: processes $left are still running"
  return 1
}

down() {
  local dir=$1 host ok=0
  check_farm_dir "$dir"
  if [ -f "$dir/watch" ] && [ "$(cat "$dir/watch")" != "${watching:-}" ]; then
    kill "$(cat "$dir/watch")" 2>/dev/null || true
  fi
  for host in "$dir"/farm[0-9]*/; do
    [ -d "$host" ] || continue
    kill_host "$dir" "$(basename "$host")" || ok=1
  done
  [ $ok -eq 0 ] || die "the farm in $dir is not down; its folder is kept"
  rm -rf -- "$dir"
}

lose() {
  local dir=$1 name=$2
  check_farm_dir "$dir"
  [ -f "$dir/$name/unshare" ] || die "the farm has no host $name"
  kill_host "$dir" "$name"
}

watch() {
  local dir=$1 pid=$2
  watching=$$
  while kill -0 "$pid" 2>/dev/null && [ -d "$dir" ]; do sleep 1; done
  [ ! -d "$dir" ] || down "$dir"
}

differ() {
  local dir=$1 name=$2 path=$3 file=$4
  check_farm_dir "$dir"
  [ -f "$dir/$name/init" ] || die "the farm has no host $name"
  if [ ! -e "$path" ] || [ ! -e "$file" ]; then die "both $path and $file must exist"; fi
  nsenter --target "$(cat "$dir/$name/init")" --mount -- mount --bind "$(realpath "$file")" "$(realpath "$path")"
}

[ $# -ge 1 ] || { usage >&2; exit 2; }
command=$1
shift
case $command in
  -h|--help) usage ;;
  up) if [ $# -lt 1 ] || [ $# -gt 4 ]; then usage >&2; exit 2; fi; up "$@" ;;
  watch) [ $# -eq 2 ] || { usage >&2; exit 2; }; watch "$@" ;;
  down) [ $# -eq 1 ] || { usage >&2; exit 2; }; down "$1" ;;
  lose) [ $# -eq 2 ] || { usage >&2; exit 2; }; lose "$@" ;;
  differ) [ $# -eq 4 ] || { usage >&2; exit 2; }; differ "$@" ;;
  test)
    build=${1:-$root/build}
    exec bash "$root/tests/tools/capture/capture_farm.sh" "$root/scripts/capture-parallel.sh" \
      "$build/tools/capture/capture" "$build/tests/mp4_compare" "$root/scripts/farm.sh" "$build/release"
    ;;
  *) usage >&2; exit 2 ;;
esac
