# Sourced by the proxy benchmark scripts: a scratch directory removed at exit with the processes
# listed in `pids`, free loopback ports and the wait for a listener.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

# The peer proxies, when installed: tinyproxy (threads in one process) and squid (one process, nothing
# cached). Adds "name port pid" to `peers` for each that listens, and says which are left out.
start_peers() {
    peers=()
    if command -v tinyproxy >/dev/null || [ -x /usr/bin/tinyproxy ]; then
        tinyport=$(free_port)
        cat > "$work/tinyproxy.conf" <<CONF
Port $tinyport
Listen 127.0.0.1
Timeout 600
MaxClients 2048
LogLevel Critical
PidFile "$work/tinyproxy.pid"
CONF
        tinyproxy -d -c "$work/tinyproxy.conf" 2>/dev/null &
        tinypid=$!
        pids+=($tinypid)
        wait_port "$tinyport" && peers+=("tinyproxy $tinyport $tinypid")
    else
        echo "tinyproxy is not installed: left out"
    fi
    squid=$(command -v squid || echo /usr/sbin/squid)
    if [ -x "$squid" ]; then
        squidport=$(free_port)
        mkdir -p "$work/squid" && chmod 777 "$work/squid"  # squid drops to its own user
        cat > "$work/squid/squid.conf" <<CONF
http_port 127.0.0.1:$squidport
http_access allow all
cache deny all
cache_mem 0
access_log none
cache_log $work/squid/cache.log
pid_filename $work/squid/squid.pid
coredump_dir $work/squid
shutdown_lifetime 0 seconds
max_filedescriptors $(ulimit -n)
CONF
        "$squid" -N -f "$work/squid/squid.conf" &
        squidpid=$!
        pids+=($squidpid)
        wait_port "$squidport" && peers+=("squid $squidport $squidpid")
    else
        echo "squid is not installed: left out"
    fi
}

# CPU ticks of a process and its children (nginx's workers), and its peak resident memory, reset per run.
cpu_ticks() {
    local total=0 pid
    for pid in "$1" $(pgrep -P "$1" || true); do
        total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
}
reset_peak() { local pid; for pid in "$1" $(pgrep -P "$1" || true); do echo 5 > "/proc/$pid/clear_refs" 2>/dev/null || true; done; }
peak_kb() {
    local total=0 pid
    for pid in "$1" $(pgrep -P "$1" || true); do
        total=$((total + $(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)))
    done
    echo "$total"
}
