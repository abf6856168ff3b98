#!/bin/bash
# Runs one archive run as four shards on a real scheduler: a single-node Slurm (munged,
# slurmctld and slurmd started here, on loopback, with their files in WORK) whose job
# array of four tasks takes --shard auto; where slurmd cannot run, the same four shards
# through GNU parallel, saying why. Each shard's JSON stream goes to LOGS/shard-K.jsonl.
# usage: run_shards.sh CLI ARCHIVE OUT LOGS WORK
# Prints "scheduler: slurm" or "scheduler: parallel (why)"; exits 0 when every shard
# ended with status 0, 77 when neither scheduler is installed.
set -u
cli=$1 archive=$2 out=$3 logs=$4 work=$5
pids=()

stop() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
}
trap stop EXIT

# Waits up to 30 s for a daemon's pid file; the pid is remembered for stop.
await_pid() {
    for _ in $(seq 300); do
        if [ -s "$1" ]; then
            pids+=("$(cat "$1")")
            return 0
        fi
        sleep 0.1
    done
    return 1
}

start_slurm() {
    local host port
    host=$(hostname -s)
    port=$((20000 + RANDOM % 20000))
    mkdir -p "$work/munge" "$work/state" "$work/spool" && chmod 700 "$work/munge" || return 1
    head -c 1024 /dev/urandom >"$work/munge/key" && chmod 600 "$work/munge/key"
    /usr/sbin/munged --force --key-file="$work/munge/key" --socket="$work/munge/socket" \
        --pid-file="$work/munge/pid" --log-file="$work/munge/log" \
        --seed-file="$work/munge/seed" || { why="munged did not start"; return 1; }
    await_pid "$work/munge/pid" || { why="munged wrote no pid"; return 1; }
    cat >"$work/slurm.conf" <<CONF
ClusterName=halvorin
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$(id -un)
AuthType=auth/munge
AuthInfo=socket=$work/munge/socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
NodeName=$host NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=all Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF=$work/slurm.conf
    /usr/sbin/slurmctld -c -i || { why="slurmctld did not start"; return 1; }
    await_pid "$work/slurmctld.pid" || { why="slurmctld wrote no pid"; return 1; }
    /usr/sbin/slurmd || { why="slurmd did not start: $(tail -n 3 "$work/slurmd.log" 2>&1)"; return 1; }
    await_pid "$work/slurmd.pid" || { why="slurmd wrote no pid: $(tail -n 3 "$work/slurmd.log" 2>&1)"; return 1; }
    for _ in $(seq 300); do
        [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && return 0
        sleep 0.1
    done
    why="the node never became idle: $(tail -n 3 "$work/slurmd.log" 2>&1)"
    return 1
}

run_slurm() {
    cat >"$work/shard.sbatch" <<JOB
#!/bin/bash
exec "$cli" auto "$archive" --shard auto --output-dir "$out" --json -q -j 1
JOB
    timeout 600 sbatch --wait --quiet --array=0-3 --output="$logs/shard-%a.jsonl" \
        --error="$logs/shard-%a.err" "$work/shard.sbatch"
}

run_parallel() {
    parallel -j 4 "$cli" auto "$archive" --shard {}/4 --output-dir "$out" --json -q -j 1 \
        '>' "$logs/shard-{}.jsonl" '2>' "$logs/shard-{}.err" ::: 0 1 2 3
}

mkdir -p "$logs" "$work"
why="slurmd is not installed"
if command -v slurmd >/dev/null && command -v sbatch >/dev/null && start_slurm; then
    echo "scheduler: slurm"
    run_slurm
    exit $?
fi
command -v parallel >/dev/null || { echo "neither Slurm nor GNU parallel is installed"; exit 77; }
echo "scheduler: parallel ($why)"
run_parallel
