"""The Pythonic layer over ``ruko.ServiceInterface``: exceptions instead of codes, lists instead of records, SI units
(metres, radians, seconds, kilograms) everywhere, and blocking calls that Ctrl-C and ``timeout=`` can end."""

import math
import threading
import time
import typing
from typing import TYPE_CHECKING, Any, Callable, Dict, List, Optional, SupportsInt, Tuple, Union

from . import _geometry as geo
from . import _ruko
from ._logging import adopt, current_hold, lines_as_debug, quiet_methods, quiet_on_failure

if TYPE_CHECKING:  # numpy is optional at run time
    import numpy.typing

# Numbers as the calls take them: any sequence or numpy array.
_Vector = Union[typing.Sequence[float], "numpy.typing.NDArray[Any]"]

__all__ = ["IoMap", "LimitError", "LoginRefused", "Robot", "RobotError", "TimeoutError", "Tool", "check", "connect",
           "deg", "fk", "ik"]

_BOARD_TYPES = [
    _ruko.RobotBoardControllerDI, _ruko.RobotBoardControllerDO, _ruko.RobotBoardControllerAI,
    _ruko.RobotBoardControllerAO, _ruko.RobotBoardUserDI, _ruko.RobotBoardUserDO, _ruko.RobotBoardUserAI,
    _ruko.RobotBoardUserAO,
]
_OUTPUT_TYPES = {
    int(_ruko.RobotBoardControllerDO), int(_ruko.RobotBoardControllerAO), int(_ruko.RobotBoardUserDO),
    int(_ruko.RobotBoardUserAO),
}
_TOOL_PINS = ["T_DI/O_0%d" % pin for pin in range(4)]
_TOOL_ANALOG = ["T_AI_00", "T_AI_01"]

# A blocking call waits in slices this long (seconds), so that Ctrl-C and signal handlers run well within 0.1 s.
_SLICE = 0.05
# After the stop of an interrupted or timed-out move: how long to wait for the move call to report the end.
_STOP_BOUND = 3.0
_TURN = 2 * math.pi


class RobotError(Exception):
    """A non-zero code of the library and why: ``code``, ``description`` (``describeError``) and, for a move
    ended by a robot event, ``event`` (the RobotEventInfo), ``event_name`` and ``event_content``."""

    def __init__(self, code: SupportsInt, what: str = "", description: Optional[str] = None, event: Any = None) -> None:
        self.code = int(code)
        self.description = description if description is not None else _ruko.describeError(self.code)
        self.what = what
        self.event = event
        self.event_name = _ruko.robotEventName(int(event.eventType)) if event is not None else ""
        self.event_content = event.eventContent if event is not None else ""
        text = "%s: " % what if what else ""
        message = "%serror %d: %s" % (text, self.code, self.description)
        if event is not None:
            if self.event_name and self.event_name not in message:
                message += " (%s)" % self.event_name
            if self.event_content:
                message += ": %s" % self.event_content
        super().__init__(message)


class LoginRefused(RobotError):
    """The controller refused the user name or password."""


class TimeoutError(RobotError):  # noqa: A001  (ruko.TimeoutError; also caught as RobotError)
    """A blocking call did not end within its ``timeout=``; a move was stopped before this was raised.
    ``code`` is ``ErrCode_RequestTimeout``."""


class LimitError(RobotError, ValueError):
    """A joint target outside the arm's joint range, refused before anything was sent (``code`` is
    ``ErrCode_ParamError``). ``joint`` (1 to 6), ``value`` (rad) and ``range`` (lower, upper) name the fault."""

    def __init__(self, what: str, joint: int, value: float, low: float, high: float) -> None:
        self.joint, self.value, self.range = joint, value, (low, high)
        text = "%s: joint %d target %g rad is outside its range [%g, %g] rad" % (what, joint, value, low, high)
        if abs(value) > _TURN and low >= -_TURN and high <= _TURN:
            text += " (this looks like degrees: %g degrees is %.4f rad)" % (value, math.radians(value))
        super().__init__(_ruko.ErrCode_ParamError, text + "; nothing was sent (check_limits=False skips this check)")


def check(code: SupportsInt, what: str = "") -> None:
    """Raises RobotError for a non-zero code."""
    if int(code) != 0:
        raise RobotError(code, what)


@quiet_on_failure
def fk(joints: _Vector) -> List[float]:
    """Flange pose ``[x, y, z, rx, ry, rz]`` (metres, radians) of six joint angles (radians), on the process-wide
    arm model (the first login's); no controller needed. ``Robot.fk`` uses that robot's own model."""
    code, pose = _ruko._fkPose(joints)  # type: ignore[arg-type]  # numpy arrays too, without a copy
    if code:
        raise RobotError(code, "forward kinematics")
    return pose


@quiet_on_failure
def ik(pose: _Vector, ref: _Vector) -> List[float]:
    """Joint angles (radians) that reach the flange pose ``pose``, the solution nearest to the six reference angles
    ``ref``; process-wide arm model as for ``fk``."""
    code, joints = _ruko._ikJoints(pose, ref)  # type: ignore[arg-type]  # numpy arrays too
    if code:
        raise RobotError(code, "inverse kinematics")
    return joints


def deg(*angles: float) -> List[float]:
    """Degrees to radians, for typing targets by hand: ``robot.move_joint(ruko.deg(0, -15, 100, 25, 90, 0))``."""
    return [math.radians(float(a)) for a in angles]


class Tool:
    """A tool on the flange: its centre point ``offset`` ``[x, y, z]`` (metres) and ``orientation``
    ``[rx, ry, rz]`` (roll-pitch-yaw, radians) in the flange frame. ``Tool()`` is the flange itself."""

    def __init__(self, offset: _Vector = (0.0, 0.0, 0.0), orientation: _Vector = (0.0, 0.0, 0.0)) -> None:
        self.offset = geo.numbers(offset, 3, "offset")
        self.orientation = geo.numbers(orientation, 3, "orientation")

    def __repr__(self) -> str:
        return "Tool(offset=%r, orientation=%r)" % (self.offset, self.orientation)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Tool) and (self.offset, self.orientation) == (other.offset, other.orientation)

    def _frame(self) -> geo.Frame:
        return geo.frame_of(self.offset + self.orientation)

    def _desc(self) -> Any:
        """The library's ToolInEndDesc."""
        w, x, y, z = geo.matrix_quaternion(geo.rpy_matrix(*self.orientation))
        return _ruko.ToolInEndDesc(toolInEndPosition=_ruko.Pos(x=self.offset[0], y=self.offset[1], z=self.offset[2]),
                                   toolInEndOrientation=_ruko.Ori(w=w, x=x, y=y, z=z))

    @classmethod
    def _of(cls, desc: Any) -> "Tool":
        p, o = desc.toolInEndPosition, desc.toolInEndOrientation
        rotation = geo.quaternion_matrix(o.w, o.x, o.y, o.z) if (o.w, o.x, o.y, o.z) != (0, 0, 0, 0) else \
            geo.rpy_matrix(0.0, 0.0, 0.0)
        return cls([p.x, p.y, p.z], list(geo.matrix_rpy(rotation)))


@quiet_methods
class IoMap:
    """Board and tool inputs and outputs by name: ``robot.io["U_DO_00"] = 1``, ``robot.io["SI00"]``. Values are
    floats (digital ones 0.0 or 1.0); ``names()`` lists them, ``items()`` reads every board entry at once."""

    def __init__(self, robot: "Robot") -> None:
        self._robot = robot
        self._types: Optional[Dict[str, Any]] = None

    def _catalogue(self) -> Dict[str, Any]:
        if self._types is None:
            code, entries = self._robot.service.robotServiceGetBoardIOConfig(_BOARD_TYPES)
            self._robot._check(code, "board I/O catalogue")
            types: Dict[str, Any] = {}
            for entry in entries:
                # A name that is both read and written is reached through its output.
                if entry.ioName not in types or int(entry.ioType) in _OUTPUT_TYPES:
                    types[entry.ioName] = entry.ioType
            self._types = types
        return self._types

    def names(self) -> List[str]:
        """Every board name, then the tool's pins and analog inputs."""
        return list(self._catalogue()) + _TOOL_PINS + _TOOL_ANALOG

    def __contains__(self, name: object) -> bool:
        return name in self._catalogue() or name in _TOOL_PINS or name in _TOOL_ANALOG

    def __iter__(self) -> typing.Iterator[str]:
        return iter(self.names())

    def _type_of(self, name: str) -> Any:
        try:
            return self._catalogue()[name]
        except KeyError:
            raise KeyError("no input or output named %r" % name) from None

    def __getitem__(self, name: str) -> float:
        service = self._robot.service
        if name in _TOOL_PINS or name in _TOOL_ANALOG:
            code, value = service.robotServiceGetToolIoStatus(name)
        else:
            code, value = service.robotServiceGetBoardIOStatus(self._type_of(name), name)
        self._robot._check(code, "read %s" % name)
        return float(value)

    def __setitem__(self, name: str, value: float) -> None:
        service = self._robot.service
        if name in _TOOL_PINS:
            level = _ruko.IO_STATUS_VALID if float(value) > 0.5 else _ruko.IO_STATUS_INVALID
            self._robot._check(service.robotServiceSetToolDOStatus(name, level), "set %s" % name)
            return
        io_type = self._type_of(name)
        if int(io_type) not in _OUTPUT_TYPES:
            raise KeyError("%s is an input" % name)
        self._robot._check(service.robotServiceSetBoardIOStatus(io_type, name, float(value)), "set %s" % name)

    def items(self) -> Dict[str, float]:
        """Every board entry with its current value: a dict name -> value."""
        code, entries = self._robot.service.robotServiceGetBoardIOStatus(_BOARD_TYPES)
        self._robot._check(code, "board I/O status")
        return {entry.ioName: entry.ioValue for entry in entries}


class _Call(threading.Thread):
    """One blocking library call on a thread of its own, so that the caller's thread can wait in slices."""

    def __init__(self, call: Callable[[], Any]) -> None:
        super().__init__(name="ruko-blocking-call", daemon=True)
        self._call = call
        self._hold = current_hold()  # the lines it logs belong to the caller's call
        self.done = threading.Event()
        self.result: Any = None
        self.error: Optional[BaseException] = None

    def run(self) -> None:
        try:
            with adopt(self._hold):
                self.result = self._call()
        except BaseException as error:  # handed to the waiting thread
            self.error = error
        finally:
            self.done.set()


def _slice_until(deadline: Optional[float]) -> float:
    """The next wait: one slice, or less when the deadline comes sooner."""
    if deadline is None:
        return _SLICE
    return max(0.0, min(_SLICE, deadline - time.monotonic()))


def _timeout_of(timeout: Optional[float]) -> Optional[float]:
    if timeout is None:
        return None
    value = float(timeout)
    if not value > 0 or math.isinf(value):
        raise ValueError("timeout must be a positive number of seconds or None, not %r" % (timeout,))
    return value


@quiet_methods
class Robot:
    """One robot connection (``ruko.connect`` makes one); ``with`` logs out at the end whatever happens.

    Units: metres, radians, seconds, kilograms. A joint target is six angles, joint 1 first; a pose is
    ``[x, y, z, rx, ry, rz]`` of the tool centre point (the flange when no ``tool`` is set) in the base frame,
    orientation as roll-pitch-yaw (R = Rz * Ry * Rx). Lists, tuples and numpy arrays are accepted; lists are
    returned.

    Blocking calls (moves, start-up, shut-down, tracks, ``wait_for_input``) wait in short slices: Ctrl-C
    (KeyboardInterrupt) and signal handlers run at once; an interrupted move is stopped before the exception goes
    on. Each takes ``timeout=`` (seconds, None: no limit): on expiry a move is stopped and ``ruko.TimeoutError``
    is raised. Joint targets are checked against the joint range the login installed (else the arm's position
    limits) before anything is sent; ``check_limits=False`` (per robot or per call) leaves that to the controller.

    Defaults: joint moves at the global profile (25 deg/s = 0.436 rad/s and 0.436 rad/s^2 on every joint), line,
    arc and path moves at 0.03 m/s and 0.03 m/s^2, path blend radius 0.02 m."""

    def __init__(self, service: Any = None, check_limits: bool = True) -> None:
        self.service = service if service is not None else _ruko.ServiceInterface()
        self.io = IoMap(self)
        self.check_limits = check_limits
        self.robot_type: Any = None
        self.dh: Any = None
        self._login: Optional[Tuple[str, int, str, str]] = None
        self._range: Optional[List[Tuple[float, float]]] = None
        self._tool = Tool()
        self._callbacks: Dict[str, Any] = {}

    def _error(self, code: SupportsInt, what: str) -> RobotError:
        """The RobotError of a code this connection returned, with what the connection knows of it."""
        code = int(code)
        description = self.service.robotServiceDescribeError(code)
        if self.service.robotServiceLoginRefused() and code == _ruko.ErrCode_Failed:
            return LoginRefused(code, what, description)
        event = None
        if code >= 20000:
            found, info = self.service.robotServiceGetLastMoveEndEvent()
            event = info if found == 0 else None
        return RobotError(code, what, description, event)

    def _check(self, code: SupportsInt, what: str) -> None:
        if int(code) != 0:
            raise self._error(code, what)

    # ---- waiting ---------------------------------------------------------------------------------------
    def _halt(self, call: Optional[_Call] = None) -> None:
        """Stops the arm and waits (briefly) for the interrupted call to report the end."""
        try:
            self.service.rootServiceRobotMoveControl(_ruko.RobotMoveStop)
        finally:
            if call is not None:
                call.done.wait(_STOP_BOUND)

    def _wait(self, call: Callable[[], Any], what: str, timeout: Optional[float], motion: bool = True) -> Any:
        """Runs a blocking library call so that this thread stays responsive: it waits in slices of _SLICE, so a
        KeyboardInterrupt (or any exception a signal handler raises) ends the wait at once. Then, and when
        `timeout` expires, a motion call has the arm stopped before the exception goes on."""
        limit = _timeout_of(timeout)
        worker = _Call(call)
        worker.start()
        deadline = None if limit is None else time.monotonic() + limit
        expired = False
        try:
            while not worker.done.wait(_slice_until(deadline)):
                if deadline is not None and time.monotonic() >= deadline:
                    expired = True
                    break
        except BaseException as interruption:
            if motion:
                self._halt(worker)
                if hasattr(interruption, "add_note"):  # Python 3.11 on: printed under the traceback
                    interruption.add_note("ruko: %s interrupted; the arm was stopped" % what)
            raise
        if expired:
            if motion:
                self._halt(worker)
            raise TimeoutError(_ruko.ErrCode_RequestTimeout, "%s did not end within %g s%s" % (
                what, limit or 0.0, "; the arm was stopped" if motion else ""))
        if worker.error is not None:
            raise worker.error
        return worker.result

    def _move(self, send: Callable[[bool], int], what: str, blocking: bool, timeout: Optional[float]) -> None:
        """A move sent by `send(is_block)`: blocking, waited for as in _wait; else returns once accepted."""
        if blocking:
            code = self._wait(lambda: send(True), what, timeout)
        else:
            _timeout_of(timeout)
            code = send(False)
        self._check(code, what)

    # ---- connection ------------------------------------------------------------------------------------
    def login(self, host: str = "127.0.0.1", port: int = 8899, user: str = "user",
              password: str = "password") -> "Robot":
        """Connects and logs in; returns self. Reads the joint range the login installed for the limit checks.
        Raises ``LoginRefused`` for a wrong user name or password, ``RobotError`` otherwise."""
        code, robot_type, dh = self.service.robotServiceLogin(host, int(port), user, password)
        if code != 0:
            error = self._error(code, "login to %s:%d" % (host, int(port)))
            self.service.robotServiceLogout()  # a refused login leaves the connection open
            raise error
        self.robot_type, self.dh = robot_type, dh
        self._login = (host, int(port), user, password)
        self._range = self._read_range()
        return self

    def logout(self) -> None:
        """Closes the connection (the arm keeps its state). Safe to call twice."""
        self.service.robotServiceLogout()

    def reconnect(self) -> "Robot":
        """Logs out and in again with the same address, user and password, and registers the same callbacks
        again (and the same tool). For a lost connection (``connected`` False, or RobotError 10004)."""
        if self._login is None:
            raise RobotError(_ruko.ErrCode_SocketDisconnect, "reconnect before any login")
        self.logout()
        self.login(*self._login)
        for name, callback in list(self._callbacks.items()):
            if callback is not None:
                getattr(self, name)(callback)
        if self._tool != Tool():
            self.tool = self._tool
        return self

    @property
    def connected(self) -> bool:
        """Whether the connection is open."""
        return bool(self.service.robotServiceGetConnectStatus())

    def __enter__(self) -> "Robot":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.logout()

    # ---- joint range -----------------------------------------------------------------------------------
    def _read_range(self) -> Optional[List[Tuple[float, float]]]:
        """The range the login installed, else the arm's physical limits; None when neither bounds anything."""
        with lines_as_debug():
            code, limits = self.service.robotServiceGetJointRangeOfMotion()
            if code != 0 or not limits.enable:
                code, limits = self.service.robotServiceGetJointPositionLimit()
                if code != 0:
                    return None
        pairs = [(float(r.minValue), float(r.maxValue)) for r in limits.rangeValues]
        # The physical limits bound targets whether or not their record says enabled; all-zero bounds nothing.
        return pairs if all(high > low for low, high in pairs) else None

    @property
    def joint_range(self) -> Optional[List[Tuple[float, float]]]:
        """The (lower, upper) bounds in radians of each joint that targets are checked against, as read at
        login; None when the controller gave none (then nothing is checked)."""
        return list(self._range) if self._range is not None else None

    def _limits(self, joints: typing.Sequence[float], what: str, check_limits: Optional[bool]) -> None:
        enabled = self.check_limits if check_limits is None else check_limits
        if not enabled or self._range is None:
            return
        for index, (value, (low, high)) in enumerate(zip(joints, self._range)):
            if not low <= value <= high:
                raise LimitError(what, index + 1, value, low, high)

    # ---- arm -------------------------------------------------------------------------------------------
    def startup(self, tool: Any = None, collision_class: int = 6, read_pose: bool = True,
                static_collision_detect: bool = True, board_max_acc: int = 1000, blocking: bool = True,
                timeout: Optional[float] = None) -> Any:
        """Powers the arm, releases the brakes and starts it; returns the ROBOT_SERVICE_STATE.

        ``tool``: the tool's dynamics (a ToolDynamicsParam; None: no payload; see also ``payload``);
        ``collision_class`` the sensitivity grade, 0 to 31, default 6; ``blocking`` waits for the verdict (the
        library waits up to 60 s), ``timeout`` (s) gives up earlier with ``ruko.TimeoutError``."""
        dynamics = tool if tool is not None else _ruko.ToolDynamicsParam()

        def send() -> Any:
            return self.service.rootServiceRobotStartup(dynamics, collision_class, read_pose,
                                                        static_collision_detect, board_max_acc, blocking)

        code, state = self._wait(send, "start-up", timeout, motion=False) if blocking else send()
        self._check(code, "start-up")
        return state

    def shutdown(self, blocking: bool = True, timeout: Optional[float] = None) -> None:
        """Shuts the arm down (brakes on, power off); ``blocking`` waits for the verdict, ``timeout`` (s) gives up
        earlier with ``ruko.TimeoutError``."""
        if blocking:
            code = self._wait(lambda: self.service.robotServiceRobotShutdown(True), "shut-down", timeout, False)
        else:
            code = self.service.robotServiceRobotShutdown(False)
        self._check(code, "shut-down")

    def recover(self) -> None:
        """Clears a collision or protective stop so that the arm can move again (the controller's collision
        recovery). Check ``state`` and the cause first."""
        self._check(self.service.robotServiceCollisionRecover(), "collision recovery")

    @property
    def tool(self) -> Tool:
        """The tool of later moves and of ``pose``; ``robot.tool = ruko.Tool([0, 0, 0.1])``; ``None`` or
        ``Tool()`` is the bare flange. Kept across ``reconnect``."""
        return self._tool

    @tool.setter
    def tool(self, tool: Optional[Tool]) -> None:
        tool = tool if tool is not None else Tool()
        if tool == Tool():
            code = self.service.robotServiceSetNoneToolKinematicsParam()
        else:
            code = self.service.robotServiceSetToolKinematicsParam(tool._desc())
        self._check(code, "tool")
        self._tool = tool

    def payload(self, mass: float, centre: _Vector = (0.0, 0.0, 0.0)) -> None:
        """Sets the payload: ``mass`` in kilograms at ``centre`` ``[x, y, z]`` (metres, flange frame)."""
        x, y, z = geo.numbers(centre, 3, "centre")
        mass = float(mass)
        if not mass >= 0 or math.isinf(mass):
            raise ValueError("mass must be a finite number of kilograms >= 0, not %r" % mass)
        dynamics = _ruko.ToolDynamicsParam(positionX=x, positionY=y, positionZ=z, payload=mass)
        self._check(self.service.robotServiceSetToolDynamicsParam(dynamics), "payload")

    @property
    def collision_class(self) -> int:
        """The collision sensitivity grade, 0 to 31 (the grade the controller takes); set it with
        ``robot.collision_class = 6``."""
        code, grade = self.service.robotServiceGetRobotCollisionCurrentService()
        self._check(code, "collision class")
        return int(grade)

    @collision_class.setter
    def collision_class(self, grade: int) -> None:
        if not 0 <= int(grade) <= 31:
            raise ValueError("collision class must be 0 to 31, not %r" % grade)
        self._check(self.service.robotServiceSetRobotCollisionClass(int(grade)), "collision class")

    # ---- motion ----------------------------------------------------------------------------------------
    def _profile(self, speed: Optional[float], acceleration: Optional[float], linear: bool) -> Any:
        """The profile of one move with the given limits, the rest from the global profile."""
        service = self.service
        profile = _ruko.MoveProfile_t()
        if linear:
            profile.endMaxLineVelc = (_move_limit(speed, "speed", True)
                                      or service.robotServiceGetGlobalMoveEndMaxLineVelc())
            profile.endMaxLineAcc = (_move_limit(acceleration, "acceleration", True)
                                     or service.robotServiceGetGlobalMoveEndMaxLineAcc())
        else:
            velc = _move_limit(speed, "speed", False)
            acc = _move_limit(acceleration, "acceleration", False)
            profile.jointMaxVelc = [velc] * 6 if velc else service.robotServiceGetGlobalMoveJointMaxVelc().jointPara
            profile.jointMaxAcc = [acc] * 6 if acc else service.robotServiceGetGlobalMoveJointMaxAcc().jointPara
        profile.relative = _ruko.MoveRelative(ena=False, relativeOri=_ruko.Ori(w=1.0))
        profile.relativeOnCoord.toolDesc = Tool()._desc()
        profile.blendRadius = service.robotServiceGetGlobalBlendRadius()
        profile.toolInEndDesc = self._tool._desc()
        return profile

    def _joint_move(self, method: str, joints: List[float], what: str, speed: Optional[float],
                    acceleration: Optional[float], blocking: bool, timeout: Optional[float], linear: bool) -> None:
        send_move = getattr(self.service, method)
        if speed is None and acceleration is None:
            self._move(lambda block: send_move(joints, block), what, blocking, timeout)
        else:
            profile = self._profile(speed, acceleration, linear)
            self._move(lambda block: send_move(profile, joints, block), what, blocking, timeout)

    def move_joint(self, joints: _Vector, speed: Optional[float] = None, acceleration: Optional[float] = None,
                   blocking: bool = True, timeout: Optional[float] = None,
                   check_limits: Optional[bool] = None) -> None:
        """Joint move to six joint angles (radians, joint 1 first).

        ``speed`` (rad/s) and ``acceleration`` (rad/s^2) apply to every joint; None takes the global profile
        (default 0.436 rad/s = 25 deg/s and 0.436 rad/s^2). ``blocking=True`` returns once the arm is there
        (``blocking=False``: once the controller accepted the move); ``timeout`` (s) stops the arm and raises
        ``ruko.TimeoutError``. Targets outside the joint range raise ``ruko.LimitError`` with nothing sent
        (``check_limits=False``: no check). Raises ``RobotError`` when the move ends otherwise (``event_name``
        says why, e.g. a stop or a collision)."""
        q = geo.numbers(joints, 6, "joints")
        self._limits(q, "joint move", check_limits)
        self._joint_move("robotServiceJointMove", q, "joint move", speed, acceleration, blocking, timeout, False)

    def move_line(self, pose: _Vector, speed: Optional[float] = None, acceleration: Optional[float] = None,
                  blocking: bool = True, timeout: Optional[float] = None,
                  check_limits: Optional[bool] = None) -> None:
        """Straight move of the tool centre point to ``pose`` ``[x, y, z, rx, ry, rz]`` (metres, radians), the
        joints solved near the current ones.

        ``speed`` (m/s) and ``acceleration`` (m/s^2) of the tool centre point; None takes the global profile
        (default 0.03 m/s and 0.03 m/s^2). ``blocking``, ``timeout`` and ``check_limits`` as for move_joint;
        a pose out of reach raises RobotError 10012 (inverse kinematics) with nothing sent."""
        q = self._solve(geo.numbers(pose, 6, "pose"), self.joints, "line move")
        self._limits(q, "line move", check_limits)
        self._joint_move("robotServiceLineMove", q, "line move", speed, acceleration, blocking, timeout, True)

    def move_relative(self, offset: _Vector, frame: Union[str, _Vector] = "base", speed: Optional[float] = None,
                      acceleration: Optional[float] = None, blocking: bool = True, timeout: Optional[float] = None,
                      check_limits: Optional[bool] = None) -> None:
        """Straight move by ``offset`` from where the tool centre point is: ``[dx, dy, dz]`` (metres) or
        ``[dx, dy, dz, rx, ry, rz]`` (also a rotation, radians, roll-pitch-yaw).

        ``frame="base"``: along the base axes, the rotation about the base axes at the tool centre point;
        ``frame="tool"``: along and about the tool's own axes; a user frame, given as its pose
        ``[x, y, z, rx, ry, rz]`` in the base frame (metres, radians): along and about that frame's axes at the
        tool centre point. Other arguments as for move_line."""
        values = [float(v) for v in offset]
        if len(values) not in (3, 6):
            raise ValueError("offset must be 3 or 6 numbers, got %d" % len(values))
        delta = geo.frame_of(geo.numbers(values + [0.0] * (6 - len(values)), 6, "offset"))
        if isinstance(frame, str) and frame not in ("base", "tool"):
            raise ValueError('frame must be "base", "tool" or a user frame [x, y, z, rx, ry, rz], not %r' % (frame,))
        if not isinstance(frame, str):
            # The offset's axes are the user frame's: its translation and rotation seen from the base.
            axes = geo.frame_of(geo.numbers(frame, 6, "frame"))[1]
            delta = (geo.mat_vec(axes, delta[0]), geo.mat_mul(geo.mat_mul(axes, delta[1]), geo.transpose(axes)))
        current = geo.frame_of(self.pose)
        if isinstance(frame, str) and frame == "tool":
            target = geo.compose(current, delta)
        else:
            target = ([current[0][i] + delta[0][i] for i in range(3)], geo.mat_mul(delta[1], current[1]))
        self.move_line(geo.pose_of(target), speed, acceleration, blocking, timeout, check_limits)

    def _path(self, joints: List[List[float]], kind: Any, what: str, speed: Optional[float],
              acceleration: Optional[float], blend: Optional[float], blocking: bool, timeout: Optional[float]) -> None:
        """A track move through `joints` under the global profile with the given end limits and blend radius for
        this move (the global values are put back once the move is sent)."""
        service = self.service
        velc, acc = _move_limit(speed, "speed", True), _move_limit(acceleration, "acceleration", True)
        saved_velc = service.robotServiceGetGlobalMoveEndMaxLineVelc()
        saved_acc = service.robotServiceGetGlobalMoveEndMaxLineAcc()
        saved_blend = service.robotServiceGetGlobalBlendRadius()
        service.robotServiceClearGlobalWayPointVector()
        try:
            for q in joints:
                self._check(service.robotServiceAddGlobalWayPoint(q), what)
            if velc:
                self._check(service.robotServiceSetGlobalMoveEndMaxLineVelc(velc), "%s speed" % what)
            if acc:
                self._check(service.robotServiceSetGlobalMoveEndMaxLineAcc(acc), "%s acceleration" % what)
            if blend is not None:
                self._check(service.robotServiceSetGlobalBlendRadius(float(blend)), "%s blend radius" % what)
            self._move(lambda block: service.robotServiceTrackMove(kind, block), what, blocking, timeout)
        finally:
            service.robotServiceSetGlobalMoveEndMaxLineVelc(saved_velc)
            service.robotServiceSetGlobalMoveEndMaxLineAcc(saved_acc)
            service.robotServiceSetGlobalBlendRadius(saved_blend)

    def move_arc(self, via: _Vector, to: _Vector, speed: Optional[float] = None,
                 acceleration: Optional[float] = None, blocking: bool = True, timeout: Optional[float] = None,
                 check_limits: Optional[bool] = None) -> None:
        """Circular move of the tool centre point from where it is through the pose ``via`` to the pose ``to``
        (each ``[x, y, z, rx, ry, rz]``). ``speed`` (m/s), ``acceleration`` (m/s^2) and the rest as for
        move_line."""
        start = self.joints
        via_q = self._solve(geo.numbers(via, 6, "via"), start, "arc move (via)")
        to_q = self._solve(geo.numbers(to, 6, "to"), via_q, "arc move (to)")
        for name, q in (("via", via_q), ("to", to_q)):
            self._limits(q, "arc move %s" % name, check_limits)
        self._path([start, via_q, to_q], _ruko.ARC_CIR, "arc move", speed, acceleration, None, blocking, timeout)

    def move_path(self, poses: typing.Sequence[_Vector], blend: Optional[float] = None, speed: Optional[float] = None,
                  acceleration: Optional[float] = None, blocking: bool = True, timeout: Optional[float] = None,
                  check_limits: Optional[bool] = None) -> None:
        """Path move of the tool centre point from where it is through ``poses`` (at least one), blended at the
        corners by ``blend`` (metres, below 0.05; None: the global 0.02 m). ``speed`` (m/s), ``acceleration``
        (m/s^2) and the rest as for move_line; every pose is solved and checked before anything is sent."""
        points = [self.joints]
        for index, pose in enumerate(poses):
            q = self._solve(geo.numbers(pose, 6, "poses[%d]" % index), points[-1], "path move (poses[%d])" % index)
            self._limits(q, "path point %d" % index, check_limits)
            points.append(q)
        if len(points) < 2:
            raise ValueError("move_path needs at least one pose")
        self._path(points, _ruko.CARTESIAN_MOVEP, "path move", speed, acceleration, blend, blocking, timeout)

    def run_track_file(self, path: str, progress: Optional[Callable[[int, int], Any]] = None,
                       timeout: Optional[float] = None, check_limits: Optional[bool] = None,
                       accept_filtered: bool = False) -> int:
        """Runs a track file of tool poses, one ``x y z rx ry rz`` line each in millimetres and degrees (the file
        format's own units): a joint move to its first point, then the track. Returns the number of points.

        The track is prepared first (each point solved from the current joints on, with the current tool) and
        every point checked against the joint range before the arm moves. The preparation's jump filter keeps the
        previous value of a coordinate that steps by more than 5 mm or an angle that steps by more than 15
        degrees, and segments of fewer than five points (between reversals of direction) are not run: such a
        track is refused with ``RobotError`` naming the lines, nothing moved, unless ``accept_filtered=True``.
        Write dense files. The preparation also smooths the joints with a low-pass that runs forward only, so the
        arm trails the file's poses, most where the path turns or stops (about 9 mm at the end of a 30 mm arc at
        2 mm steps); ``robot.pose`` after the run tells where it ended. ``progress(index, total)`` is called on the
        library's receive thread with the index (from 0) of each point reached. Blocking; ``timeout`` (s) stops the
        arm and raises ``ruko.TimeoutError``."""
        service = self.service
        reference = self.joints
        code, points, boundaries = service.tarvekRoadPointHandle(str(path), reference, self._tool._desc())
        self._check(code, "track %s" % path)
        if not accept_filtered:
            _refuse_filtered(str(path), points, boundaries)
        for index, point in enumerate(points):
            self._limits(list(point.flangeWayPoint.jointpos), "track %s line %d" % (path, index + 1), check_limits)
        total = len(points)
        if progress is not None:
            report = progress
            self._check(service.robotServiceRegisterMovepStepNumNotifyCallback(lambda index: report(index, total)),
                        "track progress callback")
        try:
            code = self._wait(lambda: service.moveTarvekTrack(str(path), reference, self._tool._desc()),
                              "track %s" % path, timeout)
        finally:
            if progress is not None:  # the application's own MoveP callback, if any, back in place
                service.robotServiceRegisterMovepStepNumNotifyCallback(self._callbacks.get("on_movep_progress"))
        self._check(code, "track %s" % path)
        return total

    def wait_for_input(self, name: str, value: float, timeout: Optional[float] = None,
                       tolerance: float = 1e-6) -> float:
        """Waits until the input or output ``name`` (as in ``io``) reads ``value`` (within ``tolerance``),
        polling every 20 ms; returns the value read. ``timeout`` (s) raises ``ruko.TimeoutError``."""
        limit = _timeout_of(timeout)
        deadline = None if limit is None else time.monotonic() + limit
        target = float(value)
        while True:
            current = self.io[name]
            if abs(current - target) <= tolerance:
                return current
            if deadline is not None and time.monotonic() >= deadline:
                raise TimeoutError(_ruko.ErrCode_RequestTimeout, "%s did not become %g within %g s (it is %g)" % (
                    name, target, limit or 0.0, current))
            time.sleep(0.02)

    def stop(self) -> None:
        """Stops the move in progress (slowing down on the path) and waits for the controller's word."""
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMoveStop), "stop")

    def pause(self) -> None:
        """Pauses the move in progress; ``resume`` goes on with it."""
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMovePause), "pause")

    def resume(self) -> None:
        """Continues a paused move."""
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMoveContinue), "continue")

    # ---- state -----------------------------------------------------------------------------------------
    @property
    def joints(self) -> List[float]:
        """The current six joint angles (rad), read from the controller."""
        code, joints = self.service.robotServiceGetJointAngleInfo()
        self._check(code, "joint angles")
        return list(joints.jointPos)

    @property
    def flange_pose(self) -> List[float]:
        """The current flange pose ``[x, y, z, rx, ry, rz]``, read from the controller."""
        code, waypoint = self.service.robotServiceGetCurrentWaypointInfo()
        self._check(code, "current waypoint")
        return _ruko._waypointPose(waypoint)

    @property
    def pose(self) -> List[float]:
        """The current pose ``[x, y, z, rx, ry, rz]`` of the tool centre point (the flange without a tool)."""
        flange = self.flange_pose
        if self._tool == Tool():
            return flange
        return geo.pose_of(geo.compose(geo.frame_of(flange), self._tool._frame()))

    @property
    def state(self) -> Any:
        """The arm's motion state, a RobotState: RobotStopped, RobotRunning, RobotPaused or RobotResumed."""
        code, state = self.service.robotServiceGetRobotCurrentState()
        self._check(code, "robot state")
        return state

    @property
    def is_moving(self) -> bool:
        """Whether a move is in progress (running or resumed; a paused move is not moving)."""
        return int(self.state) in (int(_ruko.RobotRunning), int(_ruko.RobotResumed))

    # ---- kinematics (local, on this connection's own arm model) ----------------------------------------
    # The connection's kinematics, not the process-wide ones: with arms of several models each robot
    # computes with its own. Read at each call, so a new login's model is followed.
    def fk(self, joints: _Vector) -> List[float]:
        """Flange pose ``[x, y, z, rx, ry, rz]`` of six joint angles on this robot's arm model (local)."""
        code, pose = self.service._fkPose(joints)  # type: ignore[arg-type]  # numpy arrays too, without a copy
        self._check(code, "forward kinematics")
        return pose

    def ik(self, pose: _Vector, ref: Optional[_Vector] = None) -> List[float]:
        """Joint angles reaching the flange pose ``pose``, nearest to ``ref`` (default: the current joints)."""
        return self._ik(pose, ref, "inverse kinematics")

    def _ik(self, pose: _Vector, ref: Optional[_Vector], what: str) -> List[float]:
        reference = ref if ref is not None else self.joints
        code, joints = self.service._ikJoints(pose, reference)  # type: ignore[arg-type]  # numpy arrays too
        if int(code) == _ruko.ErrCode_IkFailed:
            shown = ", ".join("%.6g" % float(v) for v in pose)
            what = "%s: no joint angles put the flange at [%s] (out of the arm's reach, or every solution outside " \
                   "the joint range)" % (what, shown)
        self._check(code, what)
        return joints

    def _solve(self, pose: List[float], ref: typing.Sequence[float], what: str) -> List[float]:
        """Joints that put the tool centre point at `pose`."""
        if self._tool != Tool():
            pose = geo.pose_of(geo.compose(geo.frame_of(pose), geo.inverse(self._tool._frame())))
        return self._ik(pose, ref, what)

    # ---- callbacks (None detaches) ---------------------------------------------------------------------
    def _register(self, name: str, method: str, callback: Optional[Callable[..., Any]], what: str) -> None:
        self._check(getattr(self.service, method)(callback), what)
        self._callbacks[name] = callback

    def on_event(self, callback: Optional[Callable[[Any], Any]]) -> None:
        """callback(RobotEventInfo) on the library's event thread."""
        self._register("on_event", "robotServiceRegisterRobotEventInfoCallback", callback, "event callback")

    def on_joint_status(self, callback: Optional[Callable[[List[Any]], Any]]) -> None:
        """callback(list of six JointStatus) on the receive thread; starts the controller's push."""
        self._register("on_joint_status", "robotServiceRegisterRealTimeJointStatusCallback", callback,
                       "joint status callback")

    def on_waypoint(self, callback: Optional[Callable[[Any], Any]]) -> None:
        """callback(wayPoint_S) on the receive thread; starts the controller's push."""
        self._register("on_waypoint", "robotServiceRegisterRealTimeRoadPointCallback", callback, "waypoint callback")

    def on_end_speed(self, callback: Optional[Callable[[float], Any]]) -> None:
        """callback(speed in m/s) on the receive thread; starts the controller's push."""
        self._register("on_end_speed", "robotServiceRegisterRealTimeEndSpeedCallback", callback,
                       "end speed callback")

    def on_movep_progress(self, callback: Optional[Callable[[int], Any]]) -> None:
        """callback(index) on the receive thread while a MoveP track runs."""
        self._register("on_movep_progress", "robotServiceRegisterMovepStepNumNotifyCallback", callback,
                       "MoveP progress callback")


def _line_ranges(lines: typing.Sequence[int]) -> str:
    """1, 2, 3, 7 -> "1-3, 7"."""
    runs: List[List[int]] = []
    for line in lines:
        if runs and runs[-1][1] == line - 1:
            runs[-1][1] = line
        else:
            runs.append([line, line])
    return ", ".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in runs)


def _refuse_filtered(path: str, points: typing.Sequence[Any], boundaries: typing.Sequence[int]) -> None:
    """Raises RobotError when the prepared track is not the one the file describes: lines whose pose the jump
    filter held back, or segments too short to be run (the run would skip them and still succeed)."""
    held = []
    with open(path, encoding="utf-8", errors="replace") as lines:
        for index, (line, point) in enumerate(zip(lines, points)):
            try:
                fields = [float(v) for v in line.split()[:6]]
            except ValueError:
                continue
            if len(fields) < 6:
                continue
            written = geo.matrix_quaternion(geo.rpy_matrix(*(math.radians(v) for v in fields[3:6])))
            p, q = point.endPosition, point.endOrientation
            position = max(abs(p.x - fields[0] / 1000), abs(p.y - fields[1] / 1000), abs(p.z - fields[2] / 1000))
            prepared = (q.w, q.x, q.y, q.z)
            turn = min(max(abs(a - b) for a, b in zip(prepared, written)),
                       max(abs(a + b) for a, b in zip(prepared, written)))
            if position > 1e-6 or turn > 1e-6:  # a held value is off by 5 mm or 15 degrees at least
                held.append(index + 1)
    skipped: List[int] = []
    for first, last in zip(boundaries, boundaries[1:]):
        if last - first + 1 < 5:
            skipped += [n + 1 for n in range(first, last + 1) if not skipped or skipped[-1] < n + 1]
    if held or skipped:
        what = "track %s:" % path
        if held:
            what += " the jump filter (a step over 5 mm or 15 degrees) held back lines %s;" % _line_ranges(held)
        if skipped:
            what += " segments of fewer than five points would be skipped: lines %s;" % _line_ranges(skipped)
        what += " nothing was moved (accept_filtered=True runs it as prepared)"
        raise RobotError(_ruko.ErrCode_ParamError, what)


def _positive(value: Optional[float], name: str) -> Optional[float]:
    if value is None:
        return None
    number = float(value)
    if not number > 0 or math.isinf(number):
        raise ValueError("%s must be a positive finite number, not %r" % (name, value))
    return number


# The largest limits the library's global move profile takes (its setters refuse more), by kind of move: joint
# moves in rad/s and rad/s^2, linear moves in m/s and m/s^2; with the unit a number above them was likely meant in.
_LIMITS = {
    (False, "speed"): (8.726820792896847, "rad/s", "degrees per second", "deg/s", math.pi / 180),
    (False, "acceleration"): (167.55178272438084, "rad/s^2", "degrees per second squared", "deg/s^2", math.pi / 180),
    (True, "speed"): (5.01, "m/s", "millimetres per second", "mm/s", 0.001),
    (True, "acceleration"): (80.01, "m/s^2", "millimetres per second squared", "mm/s^2", 0.001),
}


def _move_limit(value: Optional[float], name: str, linear: bool) -> Optional[float]:
    """A move's speed or acceleration: positive, finite and within what the library's profile takes; above it,
    the message says which unit the number looks like."""
    number = _positive(value, name)
    if number is None:
        return None
    maximum, unit, meant, short, factor = _LIMITS[(linear, name)]
    if number > maximum:
        hint = ""
        if number * factor <= maximum:
            hint = " (this looks like %s: %g %s is %.4g %s)" % (meant, number, short, number * factor, unit)
        raise ValueError("%s %g %s is above the most the arm takes, %g %s%s" % (
            name, number, unit, maximum, unit, hint))
    return number


@quiet_on_failure
def connect(host: str = "127.0.0.1", port: int = 8899, user: str = "user", password: str = "password",
            check_limits: bool = True) -> Robot:
    """A logged-in Robot; use it in ``with`` so that it always logs out. ``check_limits=False`` leaves joint
    targets outside the arm's range to the controller."""
    return Robot(check_limits=check_limits).login(host, port, user, password)
