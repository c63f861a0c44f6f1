"""Poses as the Pythonic layer takes them: ``[x, y, z, rx, ry, rz]`` in metres and radians, the orientation as
roll-pitch-yaw with R = Rz(rz) * Ry(ry) * Rx(rx). Pure Python: no controller, no GIL release needed."""

import math
import typing
from typing import Any, List, Tuple

__all__ = ["numbers", "rpy_matrix", "matrix_rpy", "mat_mul", "mat_vec", "transpose", "quaternion_matrix",
           "matrix_quaternion", "frame_of", "pose_of", "compose", "inverse"]

Matrix = Tuple[Tuple[float, float, float], Tuple[float, float, float], Tuple[float, float, float]]


def numbers(values: typing.Iterable[Any], count: int, name: str) -> List[float]:
    """``count`` finite floats from any sequence or numpy array; ValueError naming ``name`` otherwise."""
    try:
        result = [float(v) for v in values]
    except (TypeError, ValueError):
        raise ValueError("%s must be %d numbers, not %r" % (name, count, values)) from None
    if len(result) != count:
        raise ValueError("%s must be %d numbers, got %d" % (name, count, len(result)))
    if not all(math.isfinite(v) for v in result):
        raise ValueError("%s must be finite numbers, got %r" % (name, result))
    return result


def rpy_matrix(rx: float, ry: float, rz: float) -> Matrix:
    cx, sx, cy, sy, cz, sz = math.cos(rx), math.sin(rx), math.cos(ry), math.sin(ry), math.cos(rz), math.sin(rz)
    return ((cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx),
            (sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx),
            (-sy, cy * sx, cy * cx))


def matrix_rpy(m: Matrix) -> Tuple[float, float, float]:
    ry = math.atan2(-m[2][0], math.hypot(m[0][0], m[1][0]))
    if abs(math.cos(ry)) < 1e-12:  # gimbal lock: put everything into rz
        return 0.0, ry, math.atan2(-m[0][1], m[1][1])
    return math.atan2(m[2][1], m[2][2]), ry, math.atan2(m[1][0], m[0][0])


def mat_mul(a: Matrix, b: Matrix) -> Matrix:
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))  # type: ignore


def mat_vec(a: Matrix, v: typing.Sequence[float]) -> List[float]:
    return [sum(a[i][k] * v[k] for k in range(3)) for i in range(3)]


def transpose(a: Matrix) -> Matrix:
    return tuple(tuple(a[j][i] for j in range(3)) for i in range(3))  # type: ignore


def quaternion_matrix(w: float, x: float, y: float, z: float) -> Matrix:
    n = math.sqrt(w * w + x * x + y * y + z * z) or 1.0
    w, x, y, z = w / n, x / n, y / n, z / n
    return ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
            (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
            (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))


def matrix_quaternion(m: Matrix) -> Tuple[float, float, float, float]:
    """(w, x, y, z) with w >= 0."""
    trace = m[0][0] + m[1][1] + m[2][2]
    if trace > 0:
        s = math.sqrt(trace + 1.0) * 2
        q = (0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s)
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = ((m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s)
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = ((m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s)
    else:
        s = math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = ((m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s)
    return q if q[0] >= 0 else (-q[0], -q[1], -q[2], -q[3])


Frame = Tuple[List[float], Matrix]


def frame_of(pose: typing.Sequence[float]) -> Frame:
    return [pose[0], pose[1], pose[2]], rpy_matrix(pose[3], pose[4], pose[5])


def pose_of(frame: Frame) -> List[float]:
    position, rotation = frame
    return list(position) + list(matrix_rpy(rotation))


def compose(a: Frame, b: Frame) -> Frame:
    """a * b: b expressed in a, seen from a's reference."""
    moved = mat_vec(a[1], b[0])
    return [a[0][i] + moved[i] for i in range(3)], mat_mul(a[1], b[1])


def inverse(a: Frame) -> Frame:
    rt = transpose(a[1])
    back = mat_vec(rt, a[0])
    return [-v for v in back], rt
