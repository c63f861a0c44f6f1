"""The Pythonic layer over ``ruko.ServiceInterface``: exceptions instead of codes, lists instead of records."""

from . import _ruko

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


class RobotError(Exception):
    """A non-zero code of the library and why: ``code``, ``description`` (``describeError``) and, for a move
    ended by a robot event, ``event`` (the RobotEventInfo), ``event_name`` and ``event_content``."""

    def __init__(self, code, what="", description=None, event=None):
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


def check(code, what=""):
    """Raises RobotError for a non-zero code."""
    if int(code) != 0:
        raise RobotError(code, what)


def fk(joints):
    """Flange pose ``[x, y, z, rx, ry, rz]`` of six joint angles (no controller needed)."""
    code, pose = _ruko._fkPose(joints)
    if code:
        raise RobotError(code, "forward kinematics")
    return pose


def ik(pose, ref):
    """Joint angles that reach ``pose``, the solution nearest to the six reference angles ``ref``."""
    code, joints = _ruko._ikJoints(pose, ref)
    if code:
        raise RobotError(code, "inverse kinematics")
    return joints


class IoMap:
    """Board and tool inputs and outputs by name: ``robot.io["U_DO_00"] = 1``, ``robot.io["SI00"]``."""

    def __init__(self, robot):
        self._robot = robot
        self._types = None

    def _catalogue(self):
        if self._types is None:
            code, entries = self._robot.service.robotServiceGetBoardIOConfig(_BOARD_TYPES)
            self._robot._check(code, "board I/O catalogue")
            types = {}
            for entry in entries:
                # A name that is both read and written is reached through its output.
                if entry.ioName not in types or int(entry.ioType) in _OUTPUT_TYPES:
                    types[entry.ioName] = entry.ioType
            self._types = types
        return self._types

    def names(self):
        """Every board name, then the tool's pins and analog inputs."""
        return list(self._catalogue()) + _TOOL_PINS + _TOOL_ANALOG

    def __contains__(self, name):
        return name in self._catalogue() or name in _TOOL_PINS or name in _TOOL_ANALOG

    def __iter__(self):
        return iter(self.names())

    def _type_of(self, name):
        try:
            return self._catalogue()[name]
        except KeyError:
            raise KeyError("no input or output named %r" % name) from None

    def __getitem__(self, name):
        service = self._robot.service
        if name in _TOOL_PINS or name in _TOOL_ANALOG:
            code, value = service.robotServiceGetToolIoStatus(name)
        else:
            code, value = service.robotServiceGetBoardIOStatus(self._type_of(name), name)
        self._robot._check(code, "read %s" % name)
        return value

    def __setitem__(self, name, value):
        service = self._robot.service
        if name in _TOOL_PINS:
            level = _ruko.IO_STATUS_VALID if float(value) > 0.5 else _ruko.IO_STATUS_INVALID
            self._robot._check(service.robotServiceSetToolDOStatus(name, level), "set %s" % name)
            return
        io_type = self._type_of(name)
        if int(io_type) not in _OUTPUT_TYPES:
            raise KeyError("%s is an input" % name)
        self._robot._check(service.robotServiceSetBoardIOStatus(io_type, name, float(value)), "set %s" % name)

    def items(self):
        """Every board entry with its current value: a dict name -> value."""
        code, entries = self._robot.service.robotServiceGetBoardIOStatus(_BOARD_TYPES)
        self._robot._check(code, "board I/O status")
        return {entry.ioName: entry.ioValue for entry in entries}


class Robot:
    """One robot connection; ``with`` logs out at the end whatever happens."""

    def __init__(self, service=None):
        self.service = service if service is not None else _ruko.ServiceInterface()
        self.io = IoMap(self)

    def _error(self, code, what):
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

    def _check(self, code, what):
        if int(code) != 0:
            raise self._error(code, what)

    # ---- connection ----------------------------------------------------------------------------------
    def login(self, host="127.0.0.1", port=8899, user="user", password="password"):
        code, robot_type, dh = self.service.robotServiceLogin(host, int(port), user, password)
        if code != 0:
            error = self._error(code, "login to %s:%d" % (host, int(port)))
            self.service.robotServiceLogout()  # a refused login leaves the connection open
            raise error
        self.robot_type, self.dh = robot_type, dh
        return self

    def logout(self):
        self.service.robotServiceLogout()

    @property
    def connected(self):
        return self.service.robotServiceGetConnectStatus()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.logout()
        return False

    # ---- arm -----------------------------------------------------------------------------------------
    def startup(self, tool=None, collision_class=6, read_pose=True, static_collision_detect=True,
                board_max_acc=1000, block=True):
        """Starts the arm (blocking by default); returns the ROBOT_SERVICE_STATE."""
        tool = tool if tool is not None else _ruko.ToolDynamicsParam()
        code, state = self.service.rootServiceRobotStartup(tool, collision_class, read_pose,
                                                           static_collision_detect, board_max_acc, block)
        self._check(code, "start-up")
        return state

    def shutdown(self, block=True):
        self._check(self.service.robotServiceRobotShutdown(block), "shut-down")

    # ---- motion --------------------------------------------------------------------------------------
    def move_joint(self, joints, block=True):
        """Joint move to six joint angles under the global move profile."""
        self._check(self.service.robotServiceJointMove(joints, block), "joint move")

    def move_line(self, pose, block=True):
        """Straight move of the flange to ``[x, y, z, rx, ry, rz]``, solved near the current joints."""
        self._check(self.service.robotServiceLineMove(self.ik(pose, self.joints), block), "line move")

    def stop(self):
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMoveStop), "stop")

    def pause(self):
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMovePause), "pause")

    def resume(self):
        self._check(self.service.rootServiceRobotMoveControl(_ruko.RobotMoveContinue), "continue")

    # ---- state ---------------------------------------------------------------------------------------
    @property
    def joints(self):
        """The current six joint angles (rad), read from the controller."""
        code, joints = self.service.robotServiceGetJointAngleInfo()
        self._check(code, "joint angles")
        return list(joints.jointPos)

    @property
    def pose(self):
        """The current flange pose ``[x, y, z, rx, ry, rz]``, read from the controller."""
        code, waypoint = self.service.robotServiceGetCurrentWaypointInfo()
        self._check(code, "current waypoint")
        return _ruko._waypointPose(waypoint)

    @property
    def state(self):
        code, state = self.service.robotServiceGetRobotCurrentState()
        self._check(code, "robot state")
        return state

    # ---- kinematics (local, on this connection's own arm model) --------------------------------------
    # The connection's kinematics, not the process-wide ones: with arms of several models each robot
    # computes with its own. Read at each call, so a new login's model is followed.
    def fk(self, joints):
        code, pose = self.service._fkPose(joints)
        self._check(code, "forward kinematics")
        return pose

    def ik(self, pose, ref=None):
        code, joints = self.service._ikJoints(pose, ref if ref is not None else self.joints)
        self._check(code, "inverse kinematics")
        return joints

    # ---- callbacks (None detaches) -------------------------------------------------------------------
    def on_event(self, callback):
        """callback(RobotEventInfo) on the library's event thread."""
        self._check(self.service.robotServiceRegisterRobotEventInfoCallback(callback), "event callback")

    def on_joint_status(self, callback):
        """callback(list of six JointStatus) on the receive thread; starts the controller's push."""
        self._check(self.service.robotServiceRegisterRealTimeJointStatusCallback(callback), "joint status callback")

    def on_waypoint(self, callback):
        """callback(wayPoint_S) on the receive thread; starts the controller's push."""
        self._check(self.service.robotServiceRegisterRealTimeRoadPointCallback(callback), "waypoint callback")

    def on_end_speed(self, callback):
        """callback(speed) on the receive thread; starts the controller's push."""
        self._check(self.service.robotServiceRegisterRealTimeEndSpeedCallback(callback), "end speed callback")

    def on_movep_progress(self, callback):
        """callback(index) on the receive thread while a MoveP track runs."""
        self._check(self.service.robotServiceRegisterMovepStepNumNotifyCallback(callback), "MoveP progress callback")


def connect(host="127.0.0.1", port=8899, user="user", password="password"):
    """A logged-in Robot; use it in ``with`` so that it always logs out."""
    return Robot().login(host, port, user, password)
