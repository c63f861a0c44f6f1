"""ruko.ArmKinematics, and each robot of a process computing with its own arm model."""

import math
import xml.etree.ElementTree as ElementTree

import numpy as np
import pytest

import ruko
from ruko_sim_process import SimProcess

HOME = [0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]
ASIDE = [0.6, -0.5, 1.2, 0.4364, 1.2, 0.3]


def pose_of(wp):
    _, rpy = ruko.quaternionToRPY(wp.orientation)
    p = wp.cartPos.position
    return [p.x, p.y, p.z, rpy.rx, rpy.ry, rpy.rz]


def test_a_model_by_name_or_value_without_a_connection():
    by_name = ruko.ArmKinematics("ruko_m05")
    by_value = ruko.ArmKinematics(int(ruko.ROBOT_M05))
    assert by_name.isValid() and by_name.modelName() == "ruko_m05" and by_value.robotType() == int(ruko.ROBOT_M05)
    code, wp = by_name.forwardKinematics(ASIDE)
    assert code == 0 and wp.jointpos == ASIDE
    assert by_value.forwardKinematics(tuple(ASIDE))[1].jointpos == ASIDE
    code, back = by_name.inverseKinematics(HOME, wp.cartPos.position, wp.orientation)
    assert code == 0 and back.jointpos == pytest.approx(ASIDE, abs=1e-9)
    code, solutions = by_name.inverseKinematicsAll(wp.cartPos.position, wp.orientation)
    assert code == 0 and 1 <= len(solutions) <= 8
    code, jacobian = by_name.jacobian(ASIDE)
    assert code == 0 and len(jacobian) == 36

    unknown = ruko.ArmKinematics("no_such_arm")
    assert not unknown.isValid() and unknown.forwardKinematics(ASIDE)[0] == ruko.ErrCode_ParamError
    assert by_name.forwardKinematics(ASIDE[:5])[0] == ruko.ErrCode_ParamError
    with pytest.raises(ValueError):
        by_name.jacobian(ASIDE[:5])


def test_each_robot_computes_with_its_own_arm(sim):
    # `sim` is the default model; a second simulator of another model runs beside it.
    other = SimProcess("--model", "ruko_m10")
    try:
        with ruko.connect(sim.host, sim.port) as first, ruko.connect(other.host, other.port) as second:
            models = (first.service.kinematics().modelName(), second.service.kinematics().modelName())
            assert models[0] != models[1] and models[1] == "ruko_m10"
            for robot, model in zip((first, second), models):
                own = pose_of(ruko.ArmKinematics(model).forwardKinematics(ASIDE)[1])
                assert robot.fk(ASIDE) == pytest.approx(own, abs=1e-12)
                assert robot.ik(own, ref=HOME) == pytest.approx(ASIDE, abs=1e-6)  # via roll-pitch-yaw
            assert first.fk(ASIDE) != pytest.approx(second.fk(ASIDE), abs=1e-3)
            # The process-wide kinematics keep one model, the first login's: an object of that model agrees.
            process_wide = pose_of(ruko.robotServiceRobotFk(ASIDE)[1])
            assert process_wide == pytest.approx(pose_of(ruko.ArmKinematics(models[0]).forwardKinematics(ASIDE)[1]),
                                                 abs=1e-12)
            assert ruko.fk(ASIDE) == pytest.approx(first.fk(ASIDE), abs=1e-12)
    finally:
        other.stop()


def _rpy_matrix(roll, pitch, yaw):
    """R = Rz(yaw) * Ry(pitch) * Rx(roll), the URDF convention."""
    cr, sr, cp, sp, cy, sy = (f(a) for a in (roll, pitch, yaw) for f in (math.cos, math.sin))
    return np.array([[cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr],
                     [sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr],
                     [-sp, cp * sr, cp * cr]])


def _frame_of(text, joints, frame):
    """Pose (4x4) of `frame` in base_link, walking the description's joints from the frame up to the root."""
    by_child = {j.find("child").get("link"): j for j in ElementTree.fromstring(text).iter("joint")}
    pose = np.eye(4)
    while frame in by_child:
        joint = by_child[frame]
        origin = joint.find("origin")
        step = np.eye(4)
        step[:3, :3] = _rpy_matrix(*map(float, origin.get("rpy").split()))
        step[:3, 3] = [float(v) for v in origin.get("xyz").split()]
        if joint.get("type") == "revolute":
            q = joints[int(joint.get("name")[-1]) - 1]
            turn = np.eye(4)
            turn[:3, :3] = _rpy_matrix(0, 0, q)
            step = step @ turn
        pose = step @ pose
        frame = joint.find("parent").get("link")
    assert frame == "base_link"
    return pose


def test_urdf_description_walks_to_the_forward_kinematics_pose():
    arm = ruko.ArmKinematics("ruko_m04")
    code, text = arm.urdf()
    assert code == 0 and ElementTree.fromstring(text).get("name") == "ruko_m04"
    _, wp = arm.forwardKinematics(ASIDE)
    p = wp.cartPos.position
    flange = _frame_of(text, ASIDE, "tool0")
    assert flange[:3, 3] == pytest.approx([p.x, p.y, p.z], abs=1e-12)

    tool = ruko.ToolInEndDesc(toolInEndPosition=ruko.Pos(x=0.01, z=0.15), toolInEndOrientation=ruko.Ori(w=1))
    rng = ruko.JointRangeOfMotion(enable=True, rangeValues=[ruko.RangeOfMotion(minValue=-3.05, maxValue=3.05)] * 6)
    code, text = arm.urdf(tool=tool, jointRange=rng, robotName="cell_1", velocity=[1.5] * 6)
    assert code == 0
    robot = ElementTree.fromstring(text)
    assert robot.get("name") == "cell_1"
    limit = [j for j in robot.iter("joint") if j.get("name") == "joint2"][0].find("limit")
    assert (float(limit.get("lower")), float(limit.get("upper")), float(limit.get("velocity"))) == (-3.05, 3.05, 1.5)
    _, tcp_position, _ = arm.baseToBaseAdditionalTool(wp.cartPos.position, wp.orientation, tool)
    tcp = _frame_of(text, ASIDE, "tcp")
    assert tcp[:3, 3] == pytest.approx([tcp_position.x, tcp_position.y, tcp_position.z], abs=1e-12)

    assert ruko.ArmKinematics("no_such_arm").urdf() == (ruko.ErrCode_ParamError, "")
    with pytest.raises(ValueError):
        arm.urdf(effort=[1, 2])
