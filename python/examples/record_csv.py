"""Events and joint status to CSV while the arm moves.

    python3 record_csv.py [--host 127.0.0.1] [--port 8899] [--joints joints.csv] [--events events.csv]

The joint-status callback runs on the library's receive thread at the controller's push rate, the event callback
on its event thread: both only append to a list here, and the files are written after the moves.
"""

import argparse
import csv
import threading
import time
from typing import Any, List

import ruko

HOME = ruko.deg(0, -15, 100, 25, 90, 0)
ASIDE = ruko.deg(35, -15, 100, 25, 90, 0)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8899)
    parser.add_argument("--joints", default="joints.csv")
    parser.add_argument("--events", default="events.csv")
    args = parser.parse_args()

    lock = threading.Lock()
    statuses: List[List[Any]] = []
    events: List[List[Any]] = []
    started = time.monotonic()

    def on_joint_status(joints: List[Any]) -> None:
        row = [time.monotonic() - started] + [j.jointPosJ for j in joints] + [j.jointCurrentI for j in joints]
        with lock:
            statuses.append(row)

    def on_event(event: Any) -> None:
        with lock:
            events.append([time.monotonic() - started, event.eventType.name, event.eventCode, event.eventContent])

    with ruko.connect(args.host, args.port, "user", "password") as robot:
        robot.on_event(on_event)
        robot.startup()
        robot.on_joint_status(on_joint_status)
        try:
            for target in (ASIDE, HOME):
                robot.move_joint(target, speed=1.0)
        finally:
            robot.on_joint_status(None)  # once this returns, the callback no longer runs
            robot.on_event(None)

    with open(args.joints, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["t_s"] + ["q%d_rad" % j for j in range(1, 7)] + ["current%d" % j for j in range(1, 7)])
        writer.writerows(statuses)
    with open(args.events, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["t_s", "event", "code", "text"])
        writer.writerows(events)
    print("%d joint-status rows in %s, %d events in %s" % (len(statuses), args.joints, len(events), args.events))


if __name__ == "__main__":
    main()
