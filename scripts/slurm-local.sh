#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for trying job arrays before a real cluster:
#
#   scripts/slurm-local.sh start DIR   start munged, slurmctld and slurmd with their state,
#                                      logs and configuration under DIR (created, must not
#                                      exist; its path of letters, digits and . _ / + - only);
#                                      prints the line "export SLURM_CONF=DIR/slurm.conf", quoted
#                                      for eval
#   scripts/slurm-local.sh stop DIR    stop every daemon started for DIR and remove DIR
#
# Needs root (the daemons run as root, munged as the munge user) and Debian's slurm-wlm and
# munge. The daemons use their own ports and their own munge socket and key, so a cluster
# already on the machine is left alone. A start that fails stops what it had started.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 1
}
[ $# -eq 2 ] || usage
action=$1
dir=$2

# The pid in a pid file, or nothing.
pid_of() {
  local pid
  pid=$(cat "$1" 2>/dev/null || true)
  case "$pid" in '' | *[!0-9]*) return 0 ;; esac
  echo "$pid"
}

# TERM to every daemon at once, then KILL to those still there after 5 s.
stop_daemons() {
  local pids=() pid
  for file in "$@"; do
    pid=$(pid_of "$file")
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && pids+=("$pid")
  done
  for _ in $(seq 50); do
    local alive=0
    for pid in "${pids[@]}"; do
      kill -0 "$pid" 2>/dev/null && alive=1
    done
    [ "$alive" -eq 0 ] && return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
  done
}

stop_cluster() {
  local d=$1
  [ -d "$d" ] || return 0
  # Only a directory this script made: it holds the marker file.
  [ -f "$d/.varno-slurm-local" ] || {
    echo "$0: '$d' was not made by $0 start; not touching it" >&2
    return 1
  }
  stop_daemons "$d/run/slurmd.pid" "$d/run/slurmctld.pid" "$d/munge/munged.pid"
  rm -rf -- "$d"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

start_cluster() {
  local d=$1
  if [ "$(id -u)" -ne 0 ]; then
    echo "$0: the daemons need root" >&2
    exit 1
  fi
  for program in munged slurmctld slurmd sinfo; do
    command -v "$program" >/dev/null || {
      echo "$0: $program is missing (apt-get install slurm-wlm munge)" >&2
      exit 1
    }
  done
  # The path goes into slurm.conf and into the line the caller evaluates: only characters that
  # mean nothing to either are taken.
  local absolute=$d
  case "$absolute" in /*) ;; *) absolute=$PWD/$d ;; esac
  case "$absolute" in
    *[!A-Za-z0-9._/+-]*)
      echo "$0: the directory's path may hold only letters, digits and . _ / + - (Slurm's configuration takes no others): $(printf %q "$absolute")" >&2
      exit 1
      ;;
  esac
  if [ -e "$d" ]; then
    echo "$0: '$d' exists already; give a new directory" >&2
    exit 1
  fi
  mkdir -p "$d"
  d=$(cd "$d" && pwd)
  touch "$d/.varno-slurm-local"
  trap 'stop_cluster "$d"; exit 1' ERR INT TERM

  mkdir -p "$d/run" "$d/log" "$d/spool/ctld" "$d/spool/d"
  # munged checks that its key and log directory belongs to it and is private, and that its
  # socket directory is open to every user (they all talk to it).
  mkdir -m 0700 "$d/munge"
  mkdir -m 0755 "$d/munge-socket"
  dd if=/dev/urandom of="$d/munge/munge.key" bs=1024 count=1 status=none
  chmod 0400 "$d/munge/munge.key"
  chown -R munge:munge "$d/munge" "$d/munge-socket"
  chmod 0755 "$d"
  if ! runuser -u munge -- test -x "$d/munge-socket"; then
    echo "$0: the munge user cannot reach '$d' (a parent directory is private); use another place" >&2
    stop_cluster "$d"
    exit 1
  fi
  runuser -u munge -- munged --socket="$d/munge-socket/munge.socket" --key-file="$d/munge/munge.key" \
    --pid-file="$d/munge/munged.pid" --log-file="$d/munge/munged.log" --seed-file="$d/munge/munged.seed"

  if ! munge -n -S "$d/munge-socket/munge.socket" | unmunge -S "$d/munge-socket/munge.socket" >/dev/null; then
    echo "$0: munged does not answer; its log: $d/munge/munged.log" >&2
    stop_cluster "$d"
    exit 1
  fi

  local node ctld_port slurmd_port cpus memory
  node=$(hostname -s)
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  cpus=$(nproc)
  memory=$(awk '/MemTotal/ { print int($2 / 1024 / 2) }' /proc/meminfo)
  cat >"$d/slurm.conf" <<CONF
ClusterName=varnolocal
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$d/munge-socket/munge.socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
MpiDefault=none
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
StateSaveLocation=$d/spool/ctld
SlurmdSpoolDir=$d/spool/d
SlurmctldPidFile=$d/run/slurmctld.pid
SlurmdPidFile=$d/run/slurmd.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd.log
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
MinJobAge=30
KillWait=5
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$d/slurm.conf"
  slurmctld -f "$SLURM_CONF" -c -i
  slurmd -f "$SLURM_CONF" -N "$node"

  local state=""
  for _ in $(seq 300); do
    state=$(sinfo -h -o %t 2>/dev/null | head -n 1 || true)
    [ "$state" = "idle" ] && break
    sleep 0.1
  done
  if [ "$state" != "idle" ]; then
    echo "$0: the node did not become idle (state '$state'); logs in $d/log" >&2
    tail -n 20 "$d/log/slurmctld.log" "$d/log/slurmd.log" >&2 || true
    stop_cluster "$d"
    exit 1
  fi
  trap - ERR INT TERM
  printf 'export SLURM_CONF=%q\n' "$d/slurm.conf"
}

case "$action" in
  start) start_cluster "$dir" ;;
  stop) stop_cluster "$dir" ;;
  *) usage ;;
esac
