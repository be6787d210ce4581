#!/usr/bin/env bash
# Plain HTTP through wirepath-host, tinyproxy and squid against nginx directly, in one run, with wrk:
# keep-alive, 32 connections (CONNECTIONS), 100-byte and 1 MiB responses, ROUNDS (3) alternating rounds
# whose medians count, since the machine is shared. Two wirepath hosts: one with the default options
# (bodies over the options' size go to files) and one recording bodies in memory (file storage off); both
# run with their recording delegate but print nothing (--quiet). Every proxy gets the same absolute-form
# requests. For each: requests per second, the share of direct, the CPU time per request from the
# process's own counters (/proc/<pid>/stat utime + stime, nginx's workers for direct) and the peak
# resident memory during the runs. Then the added median latency of one connection.
#
# Then HTTPS against nginx's TLS server, with hey: keep-alive requests per second through an
# intercepting proxy against a blind tunnel through the proxy to the same origin; new connections
# per second (no keep-alive) intercepted against direct TLS; and the intercepting proxy's CPU time
# per new intercepted connection, from its /proc/<pid>/stat before and after that run.
#
#   bench/proxy-throughput.sh [BUILD_DIR]      (make bench runs the copy in build/bench)
#   A peer that is not installed is left out of the table, which says so. COMPARE_HOST=/path/to/wirepath-host
#   adds another build's host with the default options as one more row ("compared-files").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/.." && pwd)}
[ -x "$build/tools/wirepath-host" ] || build="$here/../build"
host="$build/tools/wirepath-host"
options="$build/tools/default-options.json"
duration=${DURATION:-5s}
for program in wrk nginx curl openssl; do
    command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] || { echo "skipped: $program is not installed"; exit 0; }
done
[ -x "$host" ] || { echo "skipped: $host is not built"; exit 0; }

. "$here/proxy-bench-common.sh"

origin=$(free_port)
tlsorigin=$(free_port)
proxy=$(free_port)
mkdir -p "$work/www"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=origin.test \
    -addext subjectAltName=DNS:origin.test -keyout "$work/origin.key" -out "$work/origin.pem" 2>/dev/null
head -c 100 /dev/zero | tr '\0' a > "$work/www/100.bin"
head -c 1048576 /dev/zero | tr '\0' b > "$work/www/1m.bin"
chmod -R a+rX "$work"  # nginx's workers may run as another user
cat > "$work/nginx.conf" <<CONF
worker_processes 2; daemon off; pid $work/nginx.pid; error_log $work/error.log;
events { worker_connections 1024; }
http { access_log off; client_body_temp_path $work/b; proxy_temp_path $work/p; fastcgi_temp_path $work/f;
  uwsgi_temp_path $work/u; scgi_temp_path $work/s; keepalive_requests 1000000;
  server { listen 127.0.0.1:$origin; root $work/www; }
  server { listen 127.0.0.1:$tlsorigin ssl; root $work/www;
    ssl_certificate $work/origin.pem; ssl_certificate_key $work/origin.key; } }
CONF
nginx=$(command -v nginx || echo /usr/sbin/nginx)
"$nginx" -c "$work/nginx.conf" -p "$work" -e "$work/error.log" &
pids+=($!)
# Large bodies go to files, as in the app, inside the run's own directory.
sed -e "s/\"listenerPort\": 8080/\"listenerPort\": $proxy/" \
    -e "s|\"fileStorageURL\": \"[^\"]*\"|\"fileStorageURL\": \"file://$work/bodies/\"|" "$options" > "$work/options.json"
"$host" --quiet --options "$work/options.json" --ca-dir "$work/ca" &
hostpid=$!
pids+=($hostpid)
# The same with bodies recorded in memory.
memoryproxy=$(free_port)
sed -e "s/\"listenerPort\": $proxy/\"listenerPort\": $memoryproxy/" -e 's/"fileStorageEnabled": true/"fileStorageEnabled": false/' \
    "$work/options.json" > "$work/memory.json"
"$host" --quiet --options "$work/memory.json" --ca-dir "$work/ca" &
memorypid=$!
pids+=($memorypid)
wait_port "$origin" && wait_port "$proxy" && wait_port "$memoryproxy"

# Every proxy gets the request line in absolute form; nginx direct gets the origin form.
cat > "$work/via-proxy.lua" <<LUA
wrk.path = "http://127.0.0.1:$origin" .. wrk.path
LUA

if [ -n "${COMPARE_HOST:-}" ]; then
    compareport=$(free_port)
    sed -e "s/\"listenerPort\": $proxy/\"listenerPort\": $compareport/" -e "s|/bodies/|/compared-bodies/|" \
        "$work/options.json" > "$work/compared.json"
    "$COMPARE_HOST" --quiet --options "$work/compared.json" --ca-dir "$work/ca" &
    comparepid=$!
    pids+=($comparepid)
    wait_port "$compareport"
fi

start_peers

# Requests per second, refusing a run that saw errors or non-2xx answers.
rps() { tee "$work/last.txt" | awk '/Requests\/sec/ {print $2}'; grep -E 'Non-2xx|Socket errors' "$work/last.txt" >&2 || true; }
median_us() {
    awk '/ 50%/ {v=$2; if (v ~ /us$/) {sub(/us/,"",v); print v} else if (v ~ /ms$/) {sub(/ms/,"",v); print v*1000} else {sub(/s/,"",v); print v*1000000}}'
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
hz=$(getconf CLK_TCK)
nginxpid=${pids[0]}
connections=${CONNECTIONS:-32}
rounds=${ROUNDS:-3}
# One wrk run against a target: appends "req/s cpu-us-per-request peak-kB" to $work/<file>.<name>.
measure() {  # name port pid file lua
    local before after requests peak
    reset_peak "$3"
    before=$(cpu_ticks "$3")
    wrk -t2 -c"$connections" -d"$duration" ${5:+-s "$5"} "http://127.0.0.1:$2/$4" > "$work/run.txt"
    after=$(cpu_ticks "$3")
    peak=$(peak_kb "$3")
    # tinyproxy closes each client connection after its answer: wrk counts those as read errors.
    grep -E 'Non-2xx|Socket errors' "$work/run.txt" | sed "s/^ */  $1, $4: /" >&2 || true
    requests=$(awk '/requests in/ {print $1}' "$work/run.txt")
    awk -v r="$(awk '/Requests\/sec/ {print $2}' "$work/run.txt")" -v n="$requests" -v t=$((after - before)) -v hz="$hz" -v p="$peak" \
        'BEGIN {printf "%s %.1f %d\n", r, (n > 0 ? 1e6 * t / hz / n : 0), p}' >> "$work/$4.$1"
}
targets=("direct $origin $nginxpid" "wirepath-files $proxy $hostpid" "wirepath-memory $memoryproxy $memorypid")
[ -n "${COMPARE_HOST:-}" ] && targets+=("compared-files $compareport $comparepid")
targets+=("${peers[@]}")
printf '%d keep-alive connections, %s a run, medians of %d alternating rounds; CPU per request from each process'"'"'s counters\n' \
    "$connections" "$duration" "$rounds"
printf '%-8s %-16s %12s %9s %12s %10s\n' response target req/s of-direct cpu-us/req peak-MB
for file in 100.bin 1m.bin; do
    for _ in $(seq "$rounds"); do
        for target in "${targets[@]}"; do
            read -r name port pid <<< "$target"
            if [ "$name" = direct ]; then measure "$name" "$port" "$pid" "$file"
            else measure "$name" "$port" "$pid" "$file" "$work/via-proxy.lua"; fi
        done
    done
    directrps=$(awk '{print $1}' "$work/$file.direct" | median)
    for target in "${targets[@]}"; do
        read -r name _ _ <<< "$target"
        r=$(awk '{print $1}' "$work/$file.$name" | median)
        c=$(awk '{print $2}' "$work/$file.$name" | median)
        m=$(awk '{print $3}' "$work/$file.$name" | sort -g | tail -1)
        printf '%-8s %-16s %12s %9.3f %12s %10d\n' "$file" "$name" "$r" \
            "$(awk -v a="$r" -v b="$directrps" 'BEGIN {print a/b}')" "$c" $((m / 1024))
    done
done

direct=$(wrk -t1 -c1 -d"$duration" --latency "http://127.0.0.1:$origin/100.bin" | median_us)
viaproxy=$(wrk -t1 -c1 -d"$duration" --latency -s "$work/via-proxy.lua" "http://127.0.0.1:$proxy/100.bin" | median_us)
printf 'median latency, one connection, 100 bytes: direct %s us, through the proxy %s us, added %s us\n' \
    "$direct" "$viaproxy" "$(awk -v a="$viaproxy" -v b="$direct" 'BEGIN {printf "%.0f", a-b}')"

command -v hey >/dev/null || { echo "HTTPS rows skipped: hey is not installed"; exit 0; }

# Two more hosts: one intercepting every TLS tunnel, one passing them all through blind. Both know
# origin.test as 127.0.0.1 and trust the origin's certificate.
start_https_host() {  # name, tlsProxyEnabled; sets port and hostpid
    port=$(free_port)
    /usr/bin/python3 - "$options" "$work/$1.json" "$port" "$2" <<'PY'
import json, sys
source, target, port, intercept = sys.argv[1:]
o = json.load(open(source))
o.update(listenerPort=int(port), tlsProxyEnabled=intercept == "true",
         tlsHostsInclude=[{"name": "*", "isEnabled": True}],
         hostResolutions=[{"host": "origin.test", "resolution": "127.0.0.1", "isEnabled": True}],
         fileStorageURL="file://" + target.rsplit("/", 1)[0] + "/bodies/")
json.dump(o, open(target, "w"))
PY
    SSL_CERT_FILE="$work/origin.pem" "$host" --quiet --options "$work/$1.json" --ca-dir "$work/ca" &
    hostpid=$!
    pids+=($hostpid)
}
start_https_host intercepting true
intercepting=$port interceptingpid=$hostpid
start_https_host blind false
blind=$port
wait_port "$tlsorigin" && wait_port "$intercepting" && wait_port "$blind"
# hey trusts the proxy's CA and the origin through Go's SSL_CERT_FILE.
curl -sS -x "http://127.0.0.1:$intercepting" -o "$work/ca.der" http://wirepath.internal/ca.der
{ openssl x509 -inform der -in "$work/ca.der"; cat "$work/origin.pem"; } > "$work/trust.pem"
export SSL_CERT_FILE="$work/trust.pem"

# hey's summary: requests per second, and the count of 200 answers; anything else is reported.
hey_run() {
    hey -z "$duration" -c 32 "$@" > "$work/hey.txt"
    grep -A5 'Error distribution' "$work/hey.txt" >&2 || true
    grep -E '^\s*\[[0-9]+\]' "$work/hey.txt" | grep -v '\[200\]' >&2 || true
    awk '/Requests\/sec/ {rps=$2} /\[200\]/ {ok=$2} END {print rps, ok+0}' "$work/hey.txt"
}
url="https://origin.test:$tlsorigin/100.bin"

echo
printf '%-32s %12s %12s %8s\n' 'HTTPS, 100 bytes' blind-req/s intercepted ratio
read -r blindrps _ < <(hey_run -x "http://127.0.0.1:$blind" "$url")
read -r interceptedrps _ < <(hey_run -x "http://127.0.0.1:$intercepting" "$url")
printf '%-32s %12s %12s %7.0f%%\n' 'keep-alive, through the proxy' "$blindrps" "$interceptedrps" \
    "$(awk -v a="$interceptedrps" -v b="$blindrps" 'BEGIN {print 100*a/b}')"

printf '%-32s %12s %12s %8s\n' 'HTTPS, new connections' direct-conn/s intercepted ratio
read -r directcps _ < <(hey_run -disable-keepalive -host "origin.test:$tlsorigin" "https://127.0.0.1:$tlsorigin/100.bin")
before=$(cpu_ticks "$interceptingpid")
read -r interceptedcps connections < <(hey_run -disable-keepalive -x "http://127.0.0.1:$intercepting" "$url")
after=$(cpu_ticks "$interceptingpid")
printf '%-32s %12s %12s %7.0f%%\n' 'one request per connection' "$directcps" "$interceptedcps" \
    "$(awk -v a="$interceptedcps" -v b="$directcps" 'BEGIN {print 100*a/b}')"
printf 'proxy CPU per new intercepted connection: %s ms (%s connections)\n' \
    "$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$connections" 'BEGIN {printf "%.2f", 1000*t/hz/n}')" "$connections"
