"""ruko.ArmKinematics, and each robot of a process computing with its own arm model."""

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
