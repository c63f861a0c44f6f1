"""The ruko SDK for Python.

Two layers in one package:

* ``ruko.ServiceInterface`` and the records and enumerations: the C++ facade one to one. Every method
  returns the library's code (0 success); output parameters come back as return values::

      code, joints = robot.robotServiceGetJointAngleInfo()

* ``ruko.connect`` and ``ruko.Robot``: a small Pythonic layer that raises ``ruko.RobotError`` for a
  non-zero code::

      with ruko.connect("127.0.0.1", 8899, "user", "password") as robot:
          robot.startup()
          robot.move_joint([0, -0.26, 1.75, 0.44, 1.57, 0])
          print(robot.joints, robot.pose, robot.io["U_DI_00"])

Joint angles are six radians, joint 1 first; a pose is ``[x, y, z, rx, ry, rz]`` in metres and radians
(roll-pitch-yaw, R = Rz * Ry * Rx) of the flange in the base frame. Sequences and numpy arrays are
accepted; lists are returned. Calls into the library release the GIL; callbacks run on the library's
threads with the GIL held, and an exception they raise is logged on the ``ruko`` logger.

Every line the library writes, its diagnostics included, goes to ``logging.getLogger("ruko")`` (levels
mapped: LL_INFO -> INFO, LL_DEBUG -> DEBUG, LL_WARN -> WARNING, LL_ERROR -> ERROR, LL_FATAL -> CRITICAL),
so with nothing configured only warnings and errors show, on standard error. ``ruko.setLogCallback`` takes
the lines elsewhere; ``ruko.log_to_logging()`` brings them back.
"""

from ._native import _ruko  # an ImportError that names the interpreter the module was built for
from ._ruko import *  # noqa: F401,F403  (records, enumerations, ServiceInterface)
from ._logging import log_to_logging
from ._robot import (  # noqa: F401
    IoMap, LimitError, LoginRefused, Robot, RobotError, TimeoutError, Tool, check, connect, deg, fk, ik)

log_to_logging()

__version__ = _ruko.version()
