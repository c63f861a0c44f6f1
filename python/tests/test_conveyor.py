"""Conveyor tracking, recognition and seam tracking against ruko-sim."""

import pytest

import ruko


@pytest.fixture
def service(sim):
    service = ruko.ServiceInterface()
    assert service.robotServiceLogin(sim.host, sim.port, "user", "password")[0] == 0
    yield service
    service.robotServiceLogout()


def test_recognition_and_seam_tracking_round_trips(service):
    param = ruko.RobotRecongnitionParam(type=7, length=5, data=b"seam!")
    assert service.robotServiceSetRobotRecognitionParam(param) == 0
    code, read = service.robotServiceGetRobotRecognitionParam(7)
    assert code == 0 and (read.type, read.length) == (7, 5)
    assert read.data[:5] == b"seam!" and len(read.data) == 256

    seam = ruko.SeamTracking(trackEnable=True, timeInterval=8, maxVel=0.05, maxAcc=0.4)
    assert service.robotServiceSetSeamTrackingParameters(seam) == 0
    code, read = service.robotServiceGetSeamTrackingParameters()
    assert code == 0 and read.trackEnable and (read.timeInterval, read.maxVel, read.maxAcc) == (8, 0.05, 0.4)

    assert service.robotServiceSetEncoderValPerMeter(100000) == 0
    assert service.robotServiceAppendObject2ConveyorTrackQueue(ruko.Pos(x=0.3), ruko.Ori(w=1.0), 123) == 0


def test_refused_inputs(service):
    assert service.robotServiceGetRobotRecognitionParam(256)[0] == ruko.ErrCode_ParamError
    with pytest.raises(ValueError, match="at most 256 bytes"):
        ruko.RobotRecongnitionParam(data=bytes(257))
    with pytest.raises(TypeError):
        service.robotServiceSetEncoderValPerMeter(-1)  # an unsigned count
