"""Pick and place: wait for a part at a sensor input, pick it with a gripper output, put it down elsewhere.

    python3 pick_and_place.py [--host 127.0.0.1] [--port 8899] [--parts 3] [--sensor U_DI_00] [--gripper U_DO_00]

The sensor is a digital input; the simulator's control channel switches it like a part arriving
(`ruko sim di 36 1`: address 36 is U_DI_00, `ruko sim di 36 0` when the part has gone). A missing part ends the
program with ruko.TimeoutError after --timeout seconds; Ctrl-C stops the arm and ends it at once.
"""

import argparse

import ruko

PICK = ruko.deg(0, -15, 100, 25, 90, 0)    # above the conveyor
PLACE = ruko.deg(40, -15, 100, 25, 90, 0)  # above the tray
APPROACH = 0.05                            # metres above the part


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8899)
    parser.add_argument("--parts", type=int, default=3)
    parser.add_argument("--sensor", default="U_DI_00")
    parser.add_argument("--gripper", default="U_DO_00")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds to wait for each part")
    args = parser.parse_args()

    with ruko.connect(args.host, args.port, "user", "password") as robot:
        robot.startup()
        robot.tool = ruko.Tool(offset=[0.0, 0.0, 0.12])  # the gripper's fingertips, 12 cm below the flange
        robot.payload(0.8, centre=[0.0, 0.0, 0.06])        # the gripper's mass, kg
        robot.io[args.gripper] = 0
        for part in range(1, args.parts + 1):
            robot.move_joint(PICK, speed=1.0)
            print("waiting for part %d" % part, flush=True)
            robot.wait_for_input(args.sensor, 1, timeout=args.timeout)
            robot.move_relative([0.0, 0.0, -APPROACH], speed=0.1)
            robot.io[args.gripper] = 1
            robot.move_relative([0.0, 0.0, APPROACH], speed=0.1)
            print("picked part %d" % part, flush=True)
            robot.wait_for_input(args.sensor, 0, timeout=args.timeout)  # the sensor sees the part gone
            robot.move_joint(PLACE, speed=1.0)
            robot.move_relative([0.0, 0.0, -APPROACH], speed=0.1)
            robot.io[args.gripper] = 0
            robot.move_relative([0.0, 0.0, APPROACH], speed=0.1)
            print("placed part %d" % part, flush=True)
        robot.tool = ruko.Tool()  # the bare flange again


if __name__ == "__main__":
    main()
