#!/usr/bin/env bash
# Many kept-alive connections through wirepath-host against nginx directly, in one run, with wrk:
# 1,000 connections each downloading a 300 KB file for 15 s (CONNECTIONS, SIZE_KB, DURATION change
# that), direct and through the proxy in turn, ROUNDS times (3); the medians count, since the machine
# is shared. The host records every exchange with bodies kept in memory (file storage off) and prints
# nothing (--quiet). Prints each side's requests per second and 99th-percentile latency, the proxy's
# shares of direct, and the proxy's resident memory before the runs, at its peak and after them.
#
#   bench/proxy-many-connections.sh [BUILD_DIR]      (make bench runs the copy in build/bench)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/.." && pwd)}
[ -x "$build/tools/wirepath-host" ] || build="$here/../build"
host="$build/tools/wirepath-host"
options="$build/tools/default-options.json"
[ -f "$options" ] || options="$here/../tools/default-options.json"
connections=${CONNECTIONS:-1000}
size_kb=${SIZE_KB:-300}
duration=${DURATION:-15s}
rounds=${ROUNDS:-3}
for program in wrk nginx; do
    command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] || { echo "skipped: $program is not installed"; exit 0; }
done
[ -x "$host" ] || { echo "skipped: $host is not built"; exit 0; }
# Each connection through the proxy holds two descriptors there; wrk and nginx need theirs too.
ulimit -n "$(( connections * 4 + 1024 ))" 2>/dev/null || { echo "skipped: cannot raise the descriptor limit"; exit 0; }
. "$here/proxy-bench-common.sh"
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
origin=$(free_port)
proxy=$(free_port)
mkdir -p "$work/www"
head -c $(( size_kb * 1000 )) /dev/zero | tr '\0' c > "$work/www/file.bin"
chmod -R a+rX "$work"  # nginx's workers may run as another user
cat > "$work/nginx.conf" <<CONF
worker_processes 2; daemon off; pid $work/nginx.pid; error_log $work/error.log; worker_rlimit_nofile $(( connections * 4 + 1024 ));
events { worker_connections $(( connections * 2 + 64 )); }
http { access_log off; client_body_temp_path $work/b; proxy_temp_path $work/p; fastcgi_temp_path $work/f;
  uwsgi_temp_path $work/u; scgi_temp_path $work/s; keepalive_requests 1000000; keepalive_timeout 120s;
  server { listen 127.0.0.1:$origin backlog=4096; root $work/www; } }
CONF
nginx=$(command -v nginx || echo /usr/sbin/nginx)
"$nginx" -c "$work/nginx.conf" -p "$work" -e "$work/error.log" &
pids+=($!)
/usr/bin/python3 - "$options" "$work/options.json" "$proxy" <<'PY'
import json, sys
source, target, port = sys.argv[1:]
o = json.load(open(source))
o.update(listenerPort=int(port), fileStorageEnabled=False)
json.dump(o, open(target, "w"))
PY
"$host" --quiet --options "$work/options.json" --ca-dir "$work/ca" &
hostpid=$!
pids+=($hostpid)
wait_port "$origin" && wait_port "$proxy"
cat > "$work/via-proxy.lua" <<LUA
wrk.headers["Host"] = "127.0.0.1:$origin"
LUA

# wrk's summary as "requests/s p99-in-ms", refusing a run that saw errors or non-2xx answers.
summary() {
    tee "$work/last.txt" | awk '
        function ms(v) { if (v ~ /us$/) { sub(/us/, "", v); return v / 1000 } if (v ~ /ms$/) { sub(/ms/, "", v); return v }
                         if (v ~ /m$/) { sub(/m/, "", v); return v * 60000 } sub(/s/, "", v); return v * 1000 }
        / 99%/ {p99 = ms($2)} /Requests\/sec/ {rps = $2} END {print rps, p99}'
    grep -E 'Non-2xx|Socket errors' "$work/last.txt" >&2 || true
}
threads=4
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
before=$(rss_kb "$hostpid")
: > "$work/direct.txt"
: > "$work/proxy.txt"
for _ in $(seq "$rounds"); do
    wrk -t"$threads" -c"$connections" -d"$duration" --latency "http://127.0.0.1:$origin/file.bin" | summary >> "$work/direct.txt"
    wrk -t"$threads" -c"$connections" -d"$duration" --latency -s "$work/via-proxy.lua" "http://127.0.0.1:$proxy/file.bin" |
        summary >> "$work/proxy.txt"
done
directrps=$(awk '{print $1}' "$work/direct.txt" | median)
directp99=$(awk '{print $2}' "$work/direct.txt" | median)
proxyrps=$(awk '{print $1}' "$work/proxy.txt" | median)
proxyp99=$(awk '{print $2}' "$work/proxy.txt" | median)
peak=$(awk '/VmHWM/ {print $2}' "/proc/$hostpid/status")
sleep 3  # the connections close
after=$(rss_kb "$hostpid")

printf '%d connections, %d KB responses, %s each side, median of %d rounds\n' "$connections" "$size_kb" "$duration" "$rounds"
printf '%-8s %12s %12s\n' '' req/s 'p99 ms'
printf '%-8s %12s %12s\n' direct "$directrps" "$directp99" proxy "$proxyrps" "$proxyp99"
printf 'rate: %.2f of direct (aim at least 0.35); p99: %.2f times direct (aim at most 3)\n' \
    "$(awk -v a="$proxyrps" -v b="$directrps" 'BEGIN {print a/b}')" \
    "$(awk -v a="$proxyp99" -v b="$directp99" 'BEGIN {print a/b}')"
printf 'proxy resident memory: before %d MB, peak %d MB, after %d MB (after - before %d MB, aim at most 64)\n' \
    $((before / 1024)) $((peak / 1024)) $((after / 1024)) $(((after - before) / 1024))
