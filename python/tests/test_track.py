"""Track files, running tracks and teach moves against ruko-sim: one round trip per family, refused inputs."""

import math
import threading

import pytest

import ruko

HOME = [0.1, -0.3, 1.6, 0.3, 1.5, 0.2]
TRACK_METHODS = ["HandlePosesFromFile", "parseFileAsRoadpointCollection", "parsePoseListeAsRoadpointCollection",
                 "parseRoadPointFileAndCacheResult", "tarvekRoadPointHandle", "moveTarvekTrack", "moveCacheTrack",
                 "startupOfflineExcitTrajService"]


def arc_poses(n=12):
    """Tool poses along an arc through the flange pose of HOME, steps of about 4 mm: (metres, quaternion)."""
    code, home = ruko.ServiceInterface.robotServiceRobotFk(HOME)
    assert code == 0
    p = home.cartPos.position
    poses = []
    for i in range(n):
        a = math.radians(8 * i)
        poses.append(([p.x + 0.03 * (math.cos(a) - 1), p.y + 0.03 * math.sin(a), p.z + 0.0005 * i],
                      home.orientation))
    return poses


def write_mm_rpy(path, poses):
    with open(path, "w") as f:
        for xyz, ori in poses:
            code, rpy = ruko.ServiceInterface.quaternionToRPY(ori)
            assert code == 0
            f.write(" ".join("%.9f" % v for v in [*(c * 1000 for c in xyz),
                                                   *(math.degrees(r) for r in (rpy.rx, rpy.ry, rpy.rz))]) + "\n")
    return str(path)


@pytest.fixture
def service(sim):
    si = ruko.ServiceInterface()
    code, _, _ = si.robotServiceLogin(sim.host, sim.port, "user", "password")
    assert code == 0
    code, _ = si.rootServiceRobotStartup(ruko.ToolDynamicsParam(), 6, True, True, 1000, True)
    assert code == 0
    yield si
    si.robotServiceLogout()


def test_track_methods_are_bound():
    assert [name for name in TRACK_METHODS if not hasattr(ruko.ServiceInterface, name)] == []


def test_handle_poses_from_file_gives_both_forms(tmp_path):
    path = write_mm_rpy(tmp_path / "track.txt", arc_poses(6))
    si = ruko.ServiceInterface()
    tool = ruko.ServiceInterface.initToolInEndDescDataType()
    code, points = si.HandlePosesFromFile(path, HOME, tool)
    assert code == 0 and len(points) == 6 and isinstance(points[0], ruko.FlangeAndToolInfo)
    code, flange = si.HandlePosesFromFile(path, HOME, tool, flangeOnly=True)
    assert code == 0 and [w.jointpos for w in flange] == [p.flangeWayPoint.jointpos for p in points]
    assert points[0].flangeWayPoint.jointpos == pytest.approx(HOME, abs=1e-4)
    assert si.HandlePosesFromFile(str(tmp_path / "missing.txt"), HOME, tool)[0] == ruko.ErrCode_ParamError
    with pytest.raises(ValueError):
        si.HandlePosesFromFile(path, HOME[:5], tool)


def test_track_run_reports_progress_and_prepares_both_ways(service, tmp_path):
    poses = arc_poses()
    path = write_mm_rpy(tmp_path / "track.txt", poses)
    tool = ruko.ServiceInterface.initToolInEndDescDataType()
    reached = []
    lock = threading.Lock()

    def on_step(index):
        with lock:
            reached.append(index)

    service.robotServiceRegisterMovepStepNumNotifyCallback(on_step)
    code, track, boundaries = service.tarvekRoadPointHandle(path, HOME, tool)
    assert code == 0 and len(track) == len(poses) and boundaries == [0, len(poses) - 1]
    assert service.moveTarvekTrack(path, HOME, tool) == 0
    service.robotServiceRegisterMovepStepNumNotifyCallback(None)
    with lock:
        assert reached and reached == sorted(reached) and reached[-1] == len(poses) - 1

    code, first = service.tarvekRoadPointHandle(path, HOME, tool, cache=True)
    assert code == 0 and first.jointpos == track[0].flangeWayPoint.jointpos
    listed = [ruko.PositionAndQuaternion(position=ruko.Pos(x=x, y=y, z=z), quaternion=ori) for (x, y, z), ori in poses]
    code, from_list = service.parsePoseListeAsRoadpointCollection(HOME, tool, listed)
    assert code == 0 and len(from_list) == len(poses)
    code, from_file = service.parseFileAsRoadpointCollection(path, ruko.POSITION_MM_AND_RPY_ANGLE_SPACE_SPLIT, HOME,
                                                             tool)
    assert code == 0 and from_file[-1].jointpos == pytest.approx(from_list[-1].jointpos, abs=1e-6)
    assert service.parseFileAsRoadpointCollection(str(tmp_path / "missing.txt"), 10, HOME,
                                                  tool)[0] == ruko.ErrCode_ParamError


def test_teach_move_and_refused_reduced_mode_parameters(service):
    assert service.robotServiceTeachStart(ruko.JOINT1, True) == 0
    assert service.robotServiceTeachStop() == 0
    assert service.robotSetReducePara(1.0, [1.0] * 6) == 0
    assert service.robotSetReducePara(50.0, [1.0] * 6) == ruko.ErrCode_ParamError
    with pytest.raises(ValueError):
        service.robotSetReducePara(1.0, [1.0] * 5)
    with pytest.raises(ValueError):
        service.robotServiceSetRobotPosData2Canbus(HOME[:3])
