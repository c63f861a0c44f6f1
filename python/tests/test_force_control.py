"""Motion tuning and force control against ruko-sim: settings round trips and a refused input."""

import pytest

import ruko


@pytest.fixture
def service(sim):
    service = ruko.ServiceInterface()
    assert service.robotServiceLogin(sim.host, sim.port, "user", "password")[0] == 0
    yield service
    service.robotServiceLogout()


def test_settings_come_back_as_they_were_set(service):
    bounds = [ruko.RangeOfMotion(minValue=-1.0 - 0.1 * i, maxValue=1.0 + 0.1 * i) for i in range(6)]
    assert service.robotServiceSetJointRangeOfMotion(ruko.JointRangeOfMotion(enable=True, rangeValues=bounds)) == 0
    code, read = service.robotServiceGetJointRangeOfMotion()
    assert code == 0 and read.enable
    assert [(r.minValue, r.maxValue) for r in read.rangeValues] == pytest.approx(
        [(b.minValue, b.maxValue) for b in bounds])

    assert service.robotServiceSetForceControlModeExploreForceParam(12.5, 0.04) == 0
    assert service.robotServiceGetForceControlModeExploreForceParam() == (0, 12.5, 0.04)

    code, force = service.robotServiceGetRealtimeForceData()
    assert code == 0 and len(force) == 6


def test_force_values_of_a_wrong_length_are_refused(service):
    with pytest.raises(ValueError, match="force values: 6 values expected, got 5"):
        service.robotServiceSetForceMaxValue([1.0] * 5)
    # A value that is not finite is the library's ParamError, nothing sent.
    assert service.robotServiceSetForceMaxValue([1.0] * 5 + [float("nan")]) == ruko.ErrCode_ParamError
