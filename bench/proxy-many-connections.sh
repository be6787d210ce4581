#!/usr/bin/env bash
# Many kept-alive connections through wirepath-host, tinyproxy and squid against nginx directly, in one run,
# with wrk: 1,000 connections each downloading a 300 KB file for 15 s (CONNECTIONS, SIZE_KB, DURATION change
# that), every target in turn, ROUNDS times (3); the medians count, since the machine is shared. Two wirepath
# hosts record every exchange and print nothing (--quiet): one keeps bodies in memory (file storage off), one
# writes bodies over the options' size to files as the app does. Prints each target's requests per second, its
# share of direct, its 99th-percentile latency, its CPU time per request (from the process's own counters,
# /proc/<pid>/stat utime + stime) and its peak resident memory; then the hosts' resident memory before the
# runs, at their peak and after them. A peer that is not installed is left out, which the output says.
#
#   bench/proxy-many-connections.sh [BUILD_DIR]      (make bench runs the copy in build/bench)
#   COMPARE_HOST=/path/to/wirepath-host adds another build's host writing bodies to files ("compared-files").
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
filesproxy=$(free_port)
/usr/bin/python3 - "$options" "$work/files.json" "$filesproxy" "$work/bodies/" <<'PY'
import json, sys
source, target, port, bodies = sys.argv[1:]
o = json.load(open(source))
o.update(listenerPort=int(port), fileStorageURL="file://" + bodies)
json.dump(o, open(target, "w"))
PY
"$host" --quiet --options "$work/files.json" --ca-dir "$work/ca" &
filespid=$!
pids+=($filespid)
if [ -n "${COMPARE_HOST:-}" ]; then
    compareport=$(free_port)
    sed -e "s/\"listenerPort\": $filesproxy/\"listenerPort\": $compareport/" -e "s|/bodies/|/compared-bodies/|" \
        "$work/files.json" > "$work/compared.json"
    "$COMPARE_HOST" --quiet --options "$work/compared.json" --ca-dir "$work/ca" &
    comparepid=$!
    pids+=($comparepid)
    wait_port "$compareport"
fi
start_peers
wait_port "$origin" && wait_port "$proxy" && wait_port "$filesproxy"
# Every proxy gets the request line in absolute form.
cat > "$work/via-proxy.lua" <<LUA
wrk.path = "http://127.0.0.1:$origin" .. wrk.path
LUA

# wrk's summary as "requests/s p99-in-ms cpu-us-per-request peak-kB", naming the target of a run that saw
# errors or non-2xx answers (tinyproxy closes each client connection after its answer: read errors).
hz=$(getconf CLK_TCK)
measure() {  # name port pid [lua]
    local before after
    reset_peak "$3"
    before=$(cpu_ticks "$3")
    wrk -t4 -c"$connections" -d"$duration" --latency ${4:+-s "$4"} "http://127.0.0.1:$2/file.bin" > "$work/last.txt"
    after=$(cpu_ticks "$3")
    awk -v t=$((after - before)) -v hz="$hz" -v peak="$(peak_kb "$3")" '
        function ms(v) { if (v ~ /us$/) { sub(/us/, "", v); return v / 1000 } if (v ~ /ms$/) { sub(/ms/, "", v); return v }
                         if (v ~ /m$/) { sub(/m/, "", v); return v * 60000 } sub(/s/, "", v); return v * 1000 }
        / 99%/ {p99 = ms($2)} /Requests\/sec/ {rps = $2} /requests in/ {n = $1}
        END {printf "%s %s %.1f %d\n", rps, p99, (n > 0 ? 1e6 * t / hz / n : 0), peak}' "$work/last.txt" >> "$work/$1.txt"
    grep -E 'Non-2xx|Socket errors' "$work/last.txt" | sed "s/^ */  $1: /" >&2 || true
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
memorybefore=$(rss_kb "$hostpid")
filesbefore=$(rss_kb "$filespid")
targets=("direct $origin ${pids[0]}" "wirepath-memory $proxy $hostpid" "wirepath-files $filesproxy $filespid")
[ -n "${COMPARE_HOST:-}" ] && targets+=("compared-files $compareport $comparepid")
targets+=("${peers[@]}")
for _ in $(seq "$rounds"); do
    for target in "${targets[@]}"; do
        read -r name port pid <<< "$target"
        if [ "$name" = direct ]; then measure "$name" "$port" "$pid"; else measure "$name" "$port" "$pid" "$work/via-proxy.lua"; fi
    done
done
sleep 3  # the connections close
printf '%d connections, %d KB responses, %s each, median of %d alternating rounds\n' "$connections" "$size_kb" "$duration" "$rounds"
printf '%-16s %10s %9s %9s %11s %10s %8s\n' target req/s of-direct 'p99 ms' 'p99/direct' cpu-us/req peak-MB
directrps=$(awk '{print $1}' "$work/direct.txt" | median)
directp99=$(awk '{print $2}' "$work/direct.txt" | median)
for target in "${targets[@]}"; do
    read -r name _ _ <<< "$target"
    r=$(awk '{print $1}' "$work/$name.txt" | median)
    p=$(awk '{print $2}' "$work/$name.txt" | median)
    c=$(awk '{print $3}' "$work/$name.txt" | median)
    m=$(awk '{print $4}' "$work/$name.txt" | sort -g | tail -1)
    printf '%-16s %10s %9.3f %9s %11.2f %10s %8d\n' "$name" "$r" "$(awk -v a="$r" -v b="$directrps" 'BEGIN {print a/b}')" \
        "$p" "$(awk -v a="$p" -v b="$directp99" 'BEGIN {print a/b}')" "$c" $((m / 1024))
done
printf 'aims: rate at least 0.35 of direct in memory and 0.4 to files; p99 at most 3 times direct\n'
for host in "memory $hostpid $memorybefore" "files $filespid $filesbefore"; do
    read -r name pid before <<< "$host"
    printf 'wirepath-%s resident memory: before %d MB, peak %d MB, after %d MB (after - before %d MB, aim at most 64; peak aim under 100)\n' \
        "$name" $((before / 1024)) $(($(awk '{print $4}' "$work/wirepath-$name.txt" | sort -g | tail -1) / 1024)) $(($(rss_kb "$pid") / 1024)) \
        $((($(rss_kb "$pid") - before) / 1024))
done
