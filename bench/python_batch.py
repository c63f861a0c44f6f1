#!/usr/bin/env python3
"""A million forward and inverse kinematics from Python: a loop over the one-pose functions against one numpy
batch call, in the same run.

    python3 bench/python_batch.py [build dir, default build/release] [rows, default 1000000]

Median of 3 repetitions of CPU time of the process (a shared machine disturbs it less than the wall clock); the
thread rows by the wall clock. The loops take
their joints from a list of lists (the loop's natural input), the batch from an (N, 6) float64 array. No
controller needed.
"""

import os
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "release"))
ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
sys.path[:0] = [os.path.join(BUILD, "python")]

import numpy as np  # noqa: E402

import ruko  # noqa: E402

REFERENCE = [0.2, -0.3, 1.0, 0.1, 1.2, -0.4]


def ik_or_none(pose):
    # A loop must survive the poses it cannot solve (singular ones, a few per ten thousand).
    try:
        return ruko.ik(pose, REFERENCE)
    except ruko.RobotError:
        return None


def seconds(fn, repetitions=3, clock=time.process_time):
    times = []
    for _ in range(repetitions):
        start = clock()
        fn()
        times.append(clock() - start)
    return statistics.median(times)


def wall_seconds(fn):
    return seconds(fn, clock=time.perf_counter)


def main():
    rng = np.random.default_rng(1)
    joints = rng.uniform(-np.pi, np.pi, size=(ROWS, 6))
    joint_list = joints.tolist()
    arm = ruko.ArmKinematics("ruko_m05")
    _, poses = arm.forwardKinematicsBatch(joints)
    rpy_list = [ruko.fk(q) for q in joint_list]  # ruko.ik's input: [x, y, z, rx, ry, rz]
    records = [(ruko.Pos(x=p[0], y=p[1], z=p[2]), ruko.Ori(w=p[3], x=p[4], y=p[5], z=p[6])) for p in poses.tolist()]

    rows = []

    def row(name, loop_s, batch_s):
        rows.append((name, loop_s * 1e9 / ROWS, batch_s * 1e9 / ROWS, loop_s / batch_s))

    fk_batch = seconds(lambda: arm.forwardKinematicsBatch(joints))
    fk_wall = wall_seconds(lambda: arm.forwardKinematicsBatch(joints))
    fk_wall2 = wall_seconds(lambda: arm.forwardKinematicsBatch(joints, threads=2))
    row("FK: loop over ruko.fk(list) / batch", seconds(lambda: [ruko.fk(q) for q in joint_list]), fk_batch)
    row("FK: loop over ArmKinematics.forwardKinematics / batch",
        seconds(lambda: [arm.forwardKinematics(q) for q in joint_list]), fk_batch)
    row("FK: batch, 1 thread / 2 threads (wall clock)", fk_wall, fk_wall2)

    ik_batch = seconds(lambda: arm.inverseKinematicsBatch(poses, REFERENCE))
    ik_wall = wall_seconds(lambda: arm.inverseKinematicsBatch(poses, REFERENCE))
    ik_wall2 = wall_seconds(lambda: arm.inverseKinematicsBatch(poses, REFERENCE, threads=2))
    row("IK nearest: loop over ruko.ik(list, ref) / batch", seconds(lambda: [ik_or_none(p) for p in rpy_list]),
        ik_batch)
    row("IK nearest: loop over ArmKinematics.inverseKinematics / batch",
        seconds(lambda: [arm.inverseKinematics(REFERENCE, pos, ori) for pos, ori in records]), ik_batch)
    row("IK nearest: batch, 1 thread / 2 threads (wall clock)", ik_wall, ik_wall2)

    print("%d rows, load average %.1f" % (ROWS, os.getloadavg()[0]))
    print("%-64s %12s %12s %8s" % ("operation", "loop ns/row", "batch ns/row", "ratio"))
    for name, loop_ns, batch_ns, ratio in rows:
        print("%-64s %12.0f %12.0f %8.1f" % (name, loop_ns, batch_ns, ratio))


if __name__ == "__main__":
    main()
