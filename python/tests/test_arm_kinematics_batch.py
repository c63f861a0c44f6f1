"""The numpy batches of ruko.ArmKinematics: shapes, equality with the one-pose methods, bad rows, refusals."""

import threading
import time

import numpy as np
import pytest

import ruko

ROWS = 500


@pytest.fixture(scope="module")
def arm():
    return ruko.ArmKinematics("ruko_m05")


@pytest.fixture(scope="module")
def joints():
    rng = np.random.default_rng(3)
    return rng.uniform(-np.pi, np.pi, size=(ROWS, 6))


def one_pose(wp):
    p, q = wp.cartPos.position, wp.orientation
    return [p.x, p.y, p.z, q.w, q.x, q.y, q.z]


def pos_ori(row):
    return ruko.Pos(x=row[0], y=row[1], z=row[2]), ruko.Ori(w=row[3], x=row[4], y=row[5], z=row[6])


@pytest.mark.parametrize("threads", [1, 2])
def test_every_batch_equals_the_one_pose_methods_bit_for_bit(arm, joints, threads):
    codes, poses = arm.forwardKinematicsBatch(joints, threads=threads)
    assert codes.shape == (ROWS,) and codes.dtype == np.int32 and poses.shape == (ROWS, 7)
    assert not codes.any()
    reference = [0.1, -0.2, 1.0, 0.3, 1.2, -0.5]
    ik_codes, ik = arm.inverseKinematicsBatch(poses, reference, threads=threads)
    _, chained = arm.inverseKinematicsBatch(poses, reference, chained=True, threads=threads)
    all_codes, counts, solutions = arm.inverseKinematicsAllBatch(poses, threads=threads)
    jac_codes, jacobians = arm.jacobianBatch(joints, threads=threads)
    assert ik.shape == (ROWS, 6) and solutions.shape == (ROWS, 8, 6) and counts.shape == (ROWS,)
    assert jacobians.shape == (ROWS, 6, 6)
    chain_ref = reference
    for i in range(ROWS):
        code, wp = arm.forwardKinematics(joints[i])
        assert code == 0 and one_pose(wp) == poses[i].tolist()
        position, ori = pos_ori(poses[i])
        code, wp = arm.inverseKinematics(reference, position, ori)
        assert code == ik_codes[i] and (code != 0 or wp.jointpos == ik[i].tolist())
        code, wp = arm.inverseKinematics(chain_ref, position, ori)
        if code == 0:
            assert wp.jointpos == chained[i].tolist()
            chain_ref = wp.jointpos
        code, every = arm.inverseKinematicsAll(position, ori)
        assert code == all_codes[i] and len(every) == counts[i]
        assert [s.jointpos for s in every] == solutions[i, : counts[i]].tolist()
        assert np.isnan(solutions[i, counts[i]:]).all()
        code, jac = arm.jacobian(joints[i])
        assert code == jac_codes[i] and jac == jacobians[i].ravel().tolist()


def test_a_bad_row_fails_alone_with_its_code(arm, joints):
    rows = joints[:6].copy()
    rows[2, 4] = np.nan
    codes, poses = arm.forwardKinematicsBatch(rows)
    assert codes.tolist() == [0, 0, ruko.ErrCode_ParamError, 0, 0, 0]
    assert np.isnan(poses[2]).all() and np.isfinite(np.delete(poses, 2, axis=0)).all()
    poses[2] = poses[1]
    poses[4, 0] = 10.0  # out of reach
    codes, ik = arm.inverseKinematicsBatch(poses, rows[0], chained=True)
    assert codes.tolist() == [0, 0, 0, 0, ruko.ErrCode_IkFailed, 0]
    assert np.isnan(ik[4]).all() and np.isfinite(ik[5]).all()


def test_inputs_of_any_dtype_and_layout_are_read_as_float64(arm, joints):
    _, expected = arm.forwardKinematicsBatch(joints[:10])
    as_list = joints[:10].tolist()
    fortran = np.asfortranarray(joints[:10])
    strided = np.repeat(joints[:10], 2, axis=0)[::2]
    for rows in (as_list, fortran, strided):
        codes, poses = arm.forwardKinematicsBatch(rows)
        assert not codes.any() and np.array_equal(poses, expected)
    codes, poses = arm.forwardKinematicsBatch(np.zeros((3, 6), dtype=np.int64))
    assert not codes.any() and poses.shape == (3, 7)
    codes, poses = arm.forwardKinematicsBatch(np.empty((0, 6)))
    assert codes.shape == (0,) and poses.shape == (0, 7)


@pytest.mark.parametrize(
    "call",
    [
        lambda a: a.forwardKinematicsBatch(np.zeros(6)),
        lambda a: a.forwardKinematicsBatch(np.zeros((4, 5))),
        lambda a: a.jacobianBatch(np.zeros((2, 6, 1))),
        lambda a: a.inverseKinematicsBatch(np.zeros((2, 6)), [0] * 6),
        lambda a: a.inverseKinematicsBatch(np.zeros((2, 7)), [0] * 5),
        lambda a: a.inverseKinematicsAllBatch(np.zeros((2, 6))),
        lambda a: a.forwardKinematicsBatch(np.zeros((2, 6)), threads=0),
    ],
)
def test_wrong_shapes_and_thread_counts_raise_value_error(arm, call):
    with pytest.raises(ValueError):
        call(arm)


def test_a_refused_call_gives_every_row_its_code(joints):
    codes, poses = ruko.ArmKinematics().forwardKinematicsBatch(joints[:3])
    assert codes.tolist() == [ruko.ErrCode_ParamError] * 3 and np.isnan(poses).all()
    bad = ruko.JointRangeOfMotion()
    bad.enable = True
    codes, counts, solutions = ruko.ArmKinematics("ruko_m05").inverseKinematicsAllBatch(np.zeros((2, 7)), range=bad)
    assert codes.tolist() == [ruko.ErrCode_ParamError] * 2 and not counts.any() and np.isnan(solutions).all()


def test_the_batch_releases_the_gil(arm):
    # Another Python thread runs while one large batch computes: with the GIL held it could not run at all
    # between the batch's start and its end.
    rows = np.zeros((1_000_000, 6))
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.perf_counter())

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        while not ticks:
            time.sleep(0.001)
        start = time.perf_counter()
        arm.forwardKinematicsBatch(rows)
        end = time.perf_counter()
    finally:
        done.set()
        ticker.join()
    margin = (end - start) / 10
    assert any(start + margin < t < end - margin for t in ticks)


def test_the_one_pose_functions_take_numpy_arrays(arm):
    q = np.array([0.1, -0.2, 1.0, 0.3, 1.2, -0.5])
    assert ruko.fk(q) == ruko.fk(q.tolist())
    assert ruko.fk(q.astype(np.float32)) == ruko.fk(q.astype(np.float32).tolist())
    assert ruko.ik(np.array(ruko.fk(q)), q) == ruko.ik(ruko.fk(q), q.tolist())
    assert arm.forwardKinematics(q)[1].jointpos == q.tolist()
    assert arm.jacobian(np.vstack([q, q])[1]) == arm.jacobian(q.tolist())
