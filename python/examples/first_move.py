"""First move: connect, start the arm, move it, read where it is.

    python3 first_move.py [--host 127.0.0.1] [--port 8899]

Against the simulator: `ruko-sim` in another terminal (it listens on 8899). SI units throughout: joint angles in
radians, positions in metres; ``ruko.deg`` turns degrees typed by hand into radians.
"""

import argparse

import ruko

HOME = ruko.deg(0, -15, 100, 25, 90, 0)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8899)
    args = parser.parse_args()

    with ruko.connect(args.host, args.port, "user", "password") as robot:  # always logs out
        robot.startup()
        robot.move_joint(HOME, speed=0.5, timeout=60)  # rad/s; the default is 25 deg/s
        print("at home: joints", ["%.4f" % q for q in robot.joints])
        robot.move_relative([0.0, 0.0, 0.05], speed=0.05)  # 5 cm up along the base z axis at 5 cm/s
        print("raised: pose", ["%.4f" % v for v in robot.pose])
        robot.move_relative([0.0, 0.0, -0.05])  # and down again at the default 0.03 m/s
        try:
            robot.move_joint([0, -15, 100, 25, 90, 0])  # degrees by mistake: refused before sending
        except ruko.LimitError as error:
            print("refused:", error)


if __name__ == "__main__":
    main()
