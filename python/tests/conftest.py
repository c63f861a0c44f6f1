# The `sim` fixture: a ruko-sim on a free port for each test module.
from ruko_sim_process import sim  # noqa: F401
