#!/usr/bin/env bash
# Builds the Debian packages, installs them on this machine with apt (which pulls their dependencies), and
# proves them from outside the source tree: a consumer through find_package(ruko_sdk) and one through
# pkg-config, both against /usr only; ruko-sim, ruko and the Python module as installed. The packages are
# purged again on the way out. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

tools/package.sh
names=$(for deb in build/packages/*.deb; do dpkg-deb -f "$deb" Package; done | tr '\n' ' ')
work=$(mktemp -d)
cleanup() {
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y $names >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$PWD"/build/packages/*.deb

# Outside the tree, with nothing of the build in any search path: the consumer sees only /usr.
cp -r examples "$work/examples"
env -u CMAKE_PREFIX_PATH -u LD_LIBRARY_PATH -u PKG_CONFIG_PATH \
  cmake -S "$work/examples" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
env -u LD_LIBRARY_PATH cmake --build "$work/build" -j "$(nproc)" --target ruko_hello
env -u LD_LIBRARY_PATH "$work/build/ruko_hello"
# Captured first: with pipefail, grep -q leaving at its first match could fail the pipe through ldd's SIGPIPE.
libraries=$(ldd "$work/build/ruko_hello")
grep -Eq 'libruko_sdk_d.so.2 => (/usr)?/lib/' <<<"$libraries" || { echo "ruko_hello does not use the installed library"; echo "$libraries"; exit 1; }
env -u PKG_CONFIG_PATH g++ -std=c++17 "$work/examples/hello.cpp" -o "$work/hello_pc" $(env -u PKG_CONFIG_PATH pkg-config --cflags --libs ruko_sdk)
env -u LD_LIBRARY_PATH "$work/hello_pc" >/dev/null

/usr/bin/ruko-sim --help >/dev/null
# The installed simulator serves its page (and the system's three.js) from /usr/share/ruko-sim/web.
if grep -q -- '--http ' <<<"$(/usr/bin/ruko-sim --help)"; then
  out="$work/sim.out"
  /usr/bin/ruko-sim --port 0 --http 0 >"$out" 2>&1 &
  sim=$!
  for _ in $(seq 1 100); do grep -q "web view on" "$out" && break; sleep 0.05; done
  url=$(sed -n 's/.*web view on \(http[^ ]*\).*/\1/p' "$out" | head -n 1)
  python3 - "$url" <<'PY'
import sys, urllib.request
base = sys.argv[1]
for path in ("", "three.min.js"):
    with urllib.request.urlopen(base + path, timeout=5) as reply:
        assert reply.status == 200 and len(reply.read()) > 100, path
PY
  kill -TERM "$sim"; wait "$sim" || true
fi
if [ -x /usr/bin/ruko ]; then /usr/bin/ruko --help >/dev/null; fi
if dpkg-query -W python3-ruko >/dev/null 2>&1; then (cd "$work" && env -u PYTHONPATH /usr/bin/python3 -c "import ruko"); fi
echo "packages installed and used from /usr: $names"
