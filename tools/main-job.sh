#!/usr/bin/env bash
# The main job: start the simulated controller on a free port, run the quick start against it (and, with
# --all, every example that talks to a controller, and the two-arm example against it and a second simulator
# of another model), then stop the simulators.
#   tools/main-job.sh [--all] [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = "--all" ]; then all=1; shift; fi
build=${1:-build/release}

sims=()
outs=()
trap 'for pid in "${sims[@]}"; do kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done;
      rm -f "${outs[@]}"' EXIT
# start_sim <extra ruko-sim flags...>: starts one simulator on a free port and sets $port to it.
start_sim() {
  local out
  out=$(mktemp)
  outs+=("$out")
  "$build/sim/ruko-sim" --port 0 --time-scale 0.2 --push-hz 50 "$@" >"$out" 2>&1 &
  sims+=($!)
  for _ in $(seq 1 100); do
    grep -q "listening on" "$out" && break
    sleep 0.05
  done
  port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$out" | head -n 1)
  [ -n "$port" ] || { echo "ruko-sim did not start:"; cat "$out"; exit 1; }
  echo "ruko-sim $* listening on port $port"
}

start_sim
first=$port
"$build/examples/ruko_quickstart" 127.0.0.1 "$first"
if [ $all -eq 1 ]; then
  for example in "$build"/examples/ruko_*; do
    case "$(basename "$example")" in ruko_quickstart | ruko_two_arms) continue ;; esac
    echo "== $(basename "$example")"
    "$example" 127.0.0.1 "$first"
  done
  # Two arms of different models in one process: a second simulator of another model.
  start_sim --model ruko_m12
  echo "== ruko_two_arms"
  "$build/examples/ruko_two_arms" 127.0.0.1 "$first" 127.0.0.1 "$port"
fi
