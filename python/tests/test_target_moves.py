"""Targeted, relative and rotational moves and the tool calibration, against ruko-sim."""

import pytest

import ruko

HOME = [0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]


@pytest.fixture
def robot(sim):
    with ruko.connect(sim.host, sim.port, "user", "password") as robot:
        robot.startup()
        robot.move_joint(HOME)
        yield robot


def test_relative_line_move_shifts_the_flange_in_the_base_frame(robot):
    start = robot.pose
    base = ruko.CoordCalibrateByJointAngleAndTool(coordType=ruko.BaseCoordinate)
    offset = ruko.MoveRelative(relativePosition=[0.0, 0.0, 0.02])
    assert robot.service.robotMoveLineToTargetPositionByRelative(base, offset, True) == 0
    assert robot.pose == pytest.approx([start[0], start[1], start[2] + 0.02] + start[3:], abs=1e-3)


def test_rotation_axis_of_a_wrong_length_is_refused_before_anything_moves(robot):
    base = ruko.CoordCalibrateByJointAngleAndTool(coordType=ruko.BaseCoordinate)
    before = robot.joints
    with pytest.raises(ValueError, match="3 values expected, got 2"):
        robot.service.robotServiceRotateMove(base, [0.0, 1.0], 0.1, True)
    assert robot.joints == pytest.approx(before, abs=1e-9)


def test_a_pose_out_of_reach_names_the_move_and_the_pose_and_moves_nothing(robot):
    before = robot.joints
    with pytest.raises(ruko.RobotError, match=r"line move: no joint angles put the flange at \[5, 0, 0.3, "
                                              r"3.14, 0, 0\] \(out of the arm's reach") as raised:
        robot.move_line([5.0, 0.0, 0.3, 3.14, 0.0, 0.0])
    assert raised.value.code == ruko.ErrCode_IkFailed
    assert robot.joints == pytest.approx(before, abs=1e-9)


def test_tool_calibration_finds_the_tool_that_touched_one_point():
    tool = ruko.Pos(x=0.01, y=-0.02, z=0.15)
    point = [0.35, -0.1, 0.25]
    flange_poses = []
    for rx, ry in [(3.1416, 0.0), (2.8, 0.2), (3.0, -0.3), (2.9, 0.35)]:
        code, ori = ruko.RPYToQuaternion(ruko.Rpy(rx=rx, ry=ry, rz=0.3))
        assert code == 0
        # The flange position that puts the tool point on `point` with this orientation.
        code, flange, _ = ruko.ServiceInterface.userToBaseCoordinate(
            ruko.Pos(x=point[0], y=point[1], z=point[2]), ori,
            ruko.CoordCalibrateByJointAngleAndTool(coordType=ruko.BaseCoordinate),
            ruko.ToolInEndDesc(toolInEndPosition=tool, toolInEndOrientation=ruko.Ori(w=1.0)))
        assert code == 0
        flange_poses.append(ruko.wayPoint_S(cartPos=ruko.cartesianPos_U(position=flange), orientation=ori))
    code, found = ruko.ServiceInterface.robotServiceToolCalibration(
        flange_poses, [], ruko.ToolKinematicsOriCalibrateMathod_Invalid)
    assert code == 0
    p = found.toolInEndPosition
    assert [p.x, p.y, p.z] == pytest.approx([tool.x, tool.y, tool.z], abs=1e-6)
    # Three poses are too few.
    code, _ = ruko.ServiceInterface.robotServiceToolCalibration(
        flange_poses[:3], [], ruko.ToolKinematicsOriCalibrateMathod_Invalid)
    assert code == ruko.ErrCode_ToolCalibrateParamError
