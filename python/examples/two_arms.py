"""Two arms from one program: each its own connection, moved at the same time.

    python3 two_arms.py --left HOST:PORT --right HOST:PORT

Each Robot is one connection with its own arm model (robot.fk/robot.ik compute with it). Non-blocking moves start
both arms; the program then waits until neither moves. Ctrl-C stops both.
"""

import argparse
import time
from typing import List, Tuple

import ruko

HOME = ruko.deg(0, -15, 100, 25, 90, 0)
TARGETS = {"left": ruko.deg(30, -15, 100, 25, 90, 0), "right": ruko.deg(-30, -15, 100, 25, 90, 0)}


def address(text: str) -> Tuple[str, int]:
    host, _, port = text.rpartition(":")
    return host or "127.0.0.1", int(port)


def wait_until_still(robots: List[ruko.Robot], timeout: float) -> None:
    deadline = time.monotonic() + timeout
    try:
        while any(robot.is_moving for robot in robots):
            if time.monotonic() > deadline:
                raise TimeoutError("the arms did not stop within %g s" % timeout)
            time.sleep(0.05)
    except BaseException:
        for robot in robots:
            robot.stop()
        raise


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--left", type=address, default=("127.0.0.1", 8899))
    parser.add_argument("--right", type=address, default=("127.0.0.1", 8898))
    args = parser.parse_args()

    with ruko.connect(*args.left) as left, ruko.connect(*args.right) as right:
        arms = {"left": left, "right": right}
        for robot in arms.values():
            robot.startup()
        for robot in arms.values():
            robot.move_joint(HOME, speed=1.0, blocking=False)
        wait_until_still(list(arms.values()), 60)
        for name, robot in arms.items():
            robot.move_joint(TARGETS[name], speed=0.5, blocking=False)
        wait_until_still(list(arms.values()), 60)
        for name, robot in arms.items():
            print("%s: joint 1 at %.4f rad, tool at %s" % (name, robot.joints[0], ["%.4f" % v for v in robot.pose[:3]]))


if __name__ == "__main__":
    main()
