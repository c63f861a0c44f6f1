import pytest

from ruko_sim_process import SimProcess


@pytest.fixture(scope="module")
def sim():
    process = SimProcess()
    yield process
    process.stop()
