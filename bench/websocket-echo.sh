#!/usr/bin/env bash
# WebSocket echo round trips per second through wirepath-host against the same echo server
# directly: one python3-websockets client sending small text messages one after the other, with
# the host recording every message (writeWebSockets on) and printing nothing (--quiet).
#
#   bench/websocket-echo.sh [BUILD_DIR]      (make bench runs the copy in build/bench)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$(cd "$here/.." && pwd)}
[ -x "$build/tools/wirepath-host" ] || build="$here/../build"
host="$build/tools/wirepath-host"
options="$build/tools/default-options.json"
source_dir=$(cd "$here/.." && pwd)
peers="$source_dir/tests/Wirepath/fixtures/websocket-peers.py"
[ -f "$peers" ] || peers="$(cd "$build/.." && pwd)/tests/Wirepath/fixtures/websocket-peers.py"
python=/usr/bin/python3
trips=${ROUND_TRIPS:-5000}
"$python" -c 'import websockets' 2>/dev/null || { echo "skipped: python3-websockets is not installed"; exit 0; }
[ -x "$host" ] || { echo "skipped: $host is not built"; exit 0; }
[ -f "$peers" ] || { echo "skipped: websocket-peers.py not found"; exit 0; }

. "$here/proxy-bench-common.sh"

origin=$(free_port)
proxy=$(free_port)
"$python" "$peers" server "$origin" >/dev/null &
pids+=($!)
sed -e "s/\"listenerPort\": 8080/\"listenerPort\": $proxy/" -e 's/"writeWebSockets": [a-z]*/"writeWebSockets": true/' \
    "$options" > "$work/options.json"
"$host" --quiet --options "$work/options.json" --ca-dir "$work/ca" &
pids+=($!)
wait_port "$origin" && wait_port "$proxy"

url="ws://127.0.0.1:$origin/echo"
direct=$("$python" "$peers" client "$url" --round-trips "$trips")
proxied=$("$python" "$peers" client "$url" --proxy "$proxy" --round-trips "$trips")
echo "echo round trips per second, $trips small text messages on one connection"
echo "  direct:        $direct"
echo "  through proxy: $proxied ($(( 100 * proxied / direct ))% of direct)"
