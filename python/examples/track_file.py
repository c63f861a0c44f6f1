"""A track from a file, with progress.

    python3 track_file.py [--host 127.0.0.1] [--port 8899] [FILE]

A track file holds one tool pose a line, "x y z rx ry rz" in millimetres and degrees (the file format's own
units). Without FILE the program writes a small arc around where the arm stands and runs that. Points closer
than 5 mm and 15 degrees apart run as written; Robot.run_track_file refuses a file the preparation would change.
"""

import argparse
import math
import os
import sys
import tempfile

import ruko

HOME = ruko.deg(0, -15, 100, 25, 90, 0)


def write_arc(robot: ruko.Robot, path: str, points: int = 40) -> None:
    """A quarter circle of 3 cm radius through the tool's current position, 4 mm steps."""
    x, y, z, rx, ry, rz = robot.pose
    with open(path, "w") as out:
        for i in range(points):
            a = 0.004 * i / 0.03
            out.write("%.6f %.6f %.6f %.6f %.6f %.6f\n" % (
                1000 * (x + 0.03 * (math.cos(a) - 1)), 1000 * (y + 0.03 * math.sin(a)), 1000 * z,
                math.degrees(rx), math.degrees(ry), math.degrees(rz)))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8899)
    parser.add_argument("file", nargs="?")
    args = parser.parse_args()

    with ruko.connect(args.host, args.port, "user", "password") as robot:
        robot.startup()
        robot.move_joint(HOME, speed=1.0)
        path = args.file
        if path is None:
            handle, path = tempfile.mkstemp(suffix=".txt")
            os.close(handle)
            write_arc(robot, path)

        def progress(index: int, total: int) -> None:  # on the library's receive thread: be quick
            sys.stdout.write("point %d of %d\n" % (index + 1, total))
            sys.stdout.flush()

        try:
            points = robot.run_track_file(path, progress=progress, timeout=120)
        finally:
            if args.file is None:
                os.remove(path)
        print("done: %d points, the tool at %s" % (points, ["%.4f" % v for v in robot.pose[:3]]))


if __name__ == "__main__":
    main()
