"""Running the ruko program against a simulator from the tests."""

import json
import os
import subprocess


def ruko(sim, *args, check=True):
    """Runs the ruko program against `sim`; with check, a non-zero exit fails the test."""
    env = dict(os.environ, RUKO_HOST=sim.host, RUKO_PORT=str(sim.port))
    if sim.control_port is not None:
        env["RUKO_SIM_CONTROL_PORT"] = str(sim.control_port)
    done = subprocess.run([os.environ["RUKO_CLI"], *args], env=env, capture_output=True, text=True, timeout=60)
    if check:
        assert done.returncode == 0, done.stderr
    return done


def as_json(done):
    """The JSON objects of a --json run, a line each."""
    return [json.loads(line) for line in done.stdout.splitlines()]
