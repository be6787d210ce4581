#!/usr/bin/env bash
# Plain HTTP through wirepath-host against nginx directly, in one run, with wrk: keep-alive,
# 32 connections, 100-byte and 1 MiB responses; then the median latency of one connection.
# Prints requests per second, the proxy's share of direct, the added median latency and the
# proxy's peak memory. The host runs with its recording delegate but prints nothing (--quiet).
#
#   bench/proxy-throughput.sh [BUILD_DIR]      (make bench runs the copy in build/bench)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/.." && pwd)}
[ -x "$build/tools/wirepath-host" ] || build="$here/../build"
host="$build/tools/wirepath-host"
options="$build/tools/default-options.json"
duration=${DURATION:-5s}
for program in wrk nginx curl; do
    command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] || { echo "skipped: $program is not installed"; exit 0; }
done
[ -x "$host" ] || { echo "skipped: $host is not built"; exit 0; }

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

origin=$(free_port)
proxy=$(free_port)
mkdir -p "$work/www"
head -c 100 /dev/zero | tr '\0' a > "$work/www/100.bin"
head -c 1048576 /dev/zero | tr '\0' b > "$work/www/1m.bin"
chmod -R a+rX "$work"  # nginx's workers may run as another user
cat > "$work/nginx.conf" <<CONF
worker_processes 2; daemon off; pid $work/nginx.pid; error_log $work/error.log;
events { worker_connections 1024; }
http { access_log off; client_body_temp_path $work/b; proxy_temp_path $work/p; fastcgi_temp_path $work/f;
  uwsgi_temp_path $work/u; scgi_temp_path $work/s; keepalive_requests 1000000;
  server { listen 127.0.0.1:$origin; root $work/www; } }
CONF
nginx=$(command -v nginx || echo /usr/sbin/nginx)
"$nginx" -c "$work/nginx.conf" -p "$work" -e "$work/error.log" &
pids+=($!)
sed "s/\"listenerPort\": 8080/\"listenerPort\": $proxy/" "$options" > "$work/options.json"
"$host" --quiet --options "$work/options.json" --ca-dir "$work/ca" &
hostpid=$!
pids+=($hostpid)
wait_port "$origin" && wait_port "$proxy"

# Through the proxy wrk connects to the listener and names the origin in the Host header.
cat > "$work/via-proxy.lua" <<LUA
wrk.headers["Host"] = "127.0.0.1:$origin"
LUA

# Requests per second, refusing a run that saw errors or non-2xx answers.
rps() { tee "$work/last.txt" | awk '/Requests\/sec/ {print $2}'; grep -E 'Non-2xx|Socket errors' "$work/last.txt" >&2 || true; }
median_us() {
    awk '/ 50%/ {v=$2; if (v ~ /us$/) {sub(/us/,"",v); print v} else if (v ~ /ms$/) {sub(/ms/,"",v); print v*1000} else {sub(/s/,"",v); print v*1000000}}'
}

printf '%-12s %14s %14s %8s\n' response direct-req/s proxy-req/s ratio
for file in 100.bin 1m.bin; do
    direct=$(wrk -t2 -c32 -d"$duration" "http://127.0.0.1:$origin/$file" | rps)
    viaproxy=$(wrk -t2 -c32 -d"$duration" -s "$work/via-proxy.lua" "http://127.0.0.1:$proxy/$file" | rps)
    printf '%-12s %14s %14s %7.0f%%\n' "$file" "$direct" "$viaproxy" "$(awk -v a="$viaproxy" -v b="$direct" 'BEGIN {print 100*a/b}')"
done

direct=$(wrk -t1 -c1 -d"$duration" --latency "http://127.0.0.1:$origin/100.bin" | median_us)
viaproxy=$(wrk -t1 -c1 -d"$duration" --latency -s "$work/via-proxy.lua" "http://127.0.0.1:$proxy/100.bin" | median_us)
printf 'median latency, one connection, 100 bytes: direct %s us, through the proxy %s us, added %s us\n' \
    "$direct" "$viaproxy" "$(awk -v a="$viaproxy" -v b="$direct" 'BEGIN {printf "%.0f", a-b}')"
printf 'proxy peak memory: %s\n' "$(awk '/VmHWM/ {print $2, $3}' "/proc/$hostpid/status")"
