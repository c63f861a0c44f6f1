"""The extension without a controller: coverage of the facade, records, enumerations, kinematics."""

import math
import os
import re

import numpy as np
import pytest

import ruko

HOME = [0.0, -0.2618, 1.7453, 0.4364, 1.5708, 0.0]


def public_methods():
    """Every method the public class declares: each declaration of its public part, comments left out."""
    header = open(os.environ["RUKO_PUBLIC_HEADER"]).read()
    body = header[header.index("class RUKO_SDK_API ServiceInterface"):].split(" private:")[0]
    body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
    body = re.sub(r"//[^\n]*", "", body)
    declaration = r"(?:^|;|\{|\})\s*(?:static\s+)?(?:const\s+)?[\w:<>,]+(?:\s*[*&])*\s+[*&]?(\w+)\s*\("
    names = set(re.findall(declaration, body, re.M)) - {"ServiceInterface"}
    return sorted(names)


def test_every_public_facade_method_is_bound():
    names = public_methods()
    assert len(names) > 220
    missing = [name for name in names if not hasattr(ruko.ServiceInterface, name)]
    assert missing == []


def test_records_take_keywords_show_values_and_check_array_lengths():
    pos = ruko.Pos(x=1.5, z=-2)
    assert (pos.x, pos.y, pos.z) == (1.5, 0.0, -2.0)
    assert repr(pos) == "Pos(x=1.5, y=0.0, z=-2.0)"
    with pytest.raises(AttributeError):
        ruko.Pos(w=1)

    wp = ruko.wayPoint_S()
    wp.jointpos = np.arange(6.0)
    assert wp.jointpos == [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]
    assert type(wp.jointpos) is list
    wp.orientation.w = 1.0  # nested records are references into their owner
    assert wp.orientation.w == 1.0
    with pytest.raises(ValueError):
        wp.jointpos = [1, 2, 3]

    dev = ruko.RobotDevInfo()
    dev.revision = "V4.1"
    assert dev.revision == "V4.1"
    with pytest.raises(ValueError):
        dev.revision = "x" * 16  # 15 bytes and the terminator
    assert len(dev.joint_ver) == 8 and isinstance(dev.joint_ver[0], ruko.RobotJointVersion)

    collision = ruko.RobotCollisionCurrent()
    collision.JointCollisionCurrent = [[j, j, j, j] for j in range(6)]
    assert collision.JointCollisionCurrent[5] == [5, 5, 5, 5]


def test_enumerations_compare_with_codes_and_keep_shared_values():
    assert ruko.ErrCode_ParamError == 10002
    assert ruko.RobotEventSoftEmergency == ruko.RobotEventCurrentJointOutRange
    assert int(ruko.ROBOT_M07) == 501
    assert ruko.getErrDescByCode(ruko.ErrCode_ParamError) == ruko.getErrDescByCode(10002) != ""


@pytest.mark.parametrize("joints", [HOME, tuple(HOME), np.array(HOME), np.array(HOME, dtype=np.float32)])
def test_fk_ik_round_trip_from_any_sequence(joints):
    pose = ruko.fk(joints)
    assert type(pose) is list and len(pose) == 6
    solved = ruko.ik(pose, ref=[j + 0.05 for j in HOME])
    assert type(solved) is list
    assert solved == pytest.approx(HOME, abs=1e-4)
    assert ruko.fk(solved) == pytest.approx(pose, abs=1e-6)


def test_low_level_kinematics_return_codes_and_outputs():
    code, wp = ruko.ServiceInterface.robotServiceRobotFk(HOME)
    assert code == 0 and wp.jointpos == HOME
    code, solutions = ruko.robotServiceRobotIk(wp.cartPos.position, wp.orientation)
    assert code == 0 and any(s.jointpos == pytest.approx(HOME, abs=1e-4) for s in solutions)
    code, rpy = ruko.quaternionToRPY(ruko.Ori(w=1))
    assert code == 0 and (rpy.rx, rpy.ry, rpy.rz) == (0, 0, 0)
    assert ruko.ServiceInterface.initOriDataType().w == 1.0
    assert ruko.ServiceInterface.removeSurplusSpaces("  a   b ") == "a b"
    ok, position, rpy = ruko.ServiceInterface.StringToPositionAndRpy("1000 0 0 90 0 0")
    assert ok and position.x == pytest.approx(1.0) and rpy.rx == pytest.approx(math.pi / 2)
    coefficients = ruko.ServiceInterface.iir_low_filter_Init(10, 1000, 0.707)
    filtered = ruko.ServiceInterface.iir_low_filter_run([1.0] * 20, coefficients)
    assert len(filtered) == 20 and filtered[-1] == pytest.approx(1.0, abs=0.05)


def test_wrong_input_is_refused_before_anything_is_sent():
    # The library's own check: a count other than six is its parameter error.
    assert ruko.robotServiceRobotFk([0.0] * 5)[0] == ruko.ErrCode_ParamError
    # Fixed-size inputs are checked at the boundary.
    with pytest.raises(ValueError):
        ruko.robotServiceRobotIk([0.0] * 7, ruko.Pos(), ruko.Ori(w=1))
    with pytest.raises(ValueError):
        ruko.ServiceInterface.robotServiceOriMatrixToQuaternion([1.0] * 8)
    with pytest.raises(TypeError):
        ruko.fk("abcdef")


def test_error_codes_raise_robot_error_with_description():
    with pytest.raises(ruko.RobotError) as raised:
        ruko.ik([5.0, 0, 0, 0, 0, 0], ref=HOME)  # five metres away: out of reach
    assert raised.value.code == ruko.ErrCode_IkFailed
    assert raised.value.description == ruko.getErrDescByCode(ruko.ErrCode_IkFailed)
    assert str(ruko.ErrCode_IkFailed.value) in str(raised.value)
