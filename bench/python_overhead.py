#!/usr/bin/env python3
"""Python against C++: the cost of a forward kinematics call and of a status query through the `ruko`
package, next to the same calls from C++ (bench/python_overhead_bench.cpp) in the same run.

    python3 bench/python_overhead.py [build dir, default build/release]

Starts ruko-sim on a free port, runs the C++ benchmark against it, then times the Python calls against the
same simulator: median of 7 repetitions of a timed loop, nanoseconds per call.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release"))
sys.path[:0] = [os.path.join(BUILD, "python"), os.path.join(ROOT, "tests", "support")]
os.environ.setdefault("RUKO_SIM", os.path.join(BUILD, "sim", "ruko-sim"))

import numpy as np  # noqa: E402

import ruko  # noqa: E402
from ruko_sim_process import SimProcess  # noqa: E402

JOINTS = [0.1, -0.2618, 1.7453, 0.4364, 1.5708, 0.2]


def per_call_ns(fn, calls, repetitions=7):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter_ns()
        for _ in range(calls):
            fn()
        times.append((time.perf_counter_ns() - start) / calls)
    return statistics.median(times)


def cpp_figures(port):
    program = os.path.join(BUILD, "bench", "python_overhead_bench")
    env = dict(os.environ, RUKO_BENCH_PORT=str(port))
    # A file, not standard output: the library writes its own lines there.
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([program, "--benchmark_out=" + report.name, "--benchmark_out_format=json",
                        "--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true"],
                       env=env, capture_output=True, text=True, check=True)
        results = json.load(report)
    figures = {}
    for bench in results["benchmarks"]:
        if bench.get("aggregate_name") == "median":
            name = bench["run_name"].split("/")[0]
            figures[name] = bench["real_time"] if "StatusQuery" in name else bench["cpu_time"]
    return figures


def main():
    sim = SimProcess()
    try:
        cpp = cpp_figures(sim.port)
        q_list, q_array = list(JOINTS), np.array(JOINTS)
        fk = ruko.ServiceInterface.robotServiceRobotFk
        rows = [
            ("FK, `ServiceInterface.robotServiceRobotFk(list)`", cpp["BM_CppFk"], per_call_ns(lambda: fk(q_list), 200000)),
            ("FK, same call with a numpy array", cpp["BM_CppFk"], per_call_ns(lambda: fk(q_array), 200000)),
            ("FK, `ruko.fk(list)` (pose as x y z rx ry rz)", cpp["BM_CppFk"],
             per_call_ns(lambda: ruko.fk(q_list), 100000)),
        ]
        own = ruko.ArmKinematics("ruko_m04")  # the simulator's default model
        rows.append(("FK, `ArmKinematics.forwardKinematics(list)`", cpp["BM_CppFk"],
                     per_call_ns(lambda: own.forwardKinematics(q_list), 200000)))
        with ruko.connect(sim.host, sim.port) as robot:
            rows.append(("FK, `robot.fk(list)` (the connection's own arm model)", cpp["BM_CppFk"],
                         per_call_ns(lambda: robot.fk(q_list), 100000)))
            query = robot.service.robotServiceGetJointAngleInfo
            rows.append(("status query, `robotServiceGetJointAngleInfo()`", cpp["BM_CppStatusQuery"],
                         per_call_ns(query, 2000)))
            rows.append(("status query, `robot.joints`", cpp["BM_CppStatusQuery"],
                         per_call_ns(lambda: robot.joints, 2000)))
    finally:
        sim.stop()
    print("| Operation | C++ ns/call | Python ns/call | Python overhead ns |")
    print("|---|---|---|---|")
    for name, cpp_ns, py_ns in rows:
        print("| %s | %.0f | %.0f | %.0f |" % (name, cpp_ns, py_ns, py_ns - cpp_ns))


if __name__ == "__main__":
    main()
