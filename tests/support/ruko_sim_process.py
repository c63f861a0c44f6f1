"""ruko-sim as a child process on a free port, for the Python and command-line tests.

The program comes from the environment variable RUKO_SIM (CTest sets it). Each test module gets its own
simulator through the `sim` fixture of its conftest.
"""

import os
import re
import subprocess
import tempfile
import time


class SimProcess:
    def __init__(self, *flags):
        program = os.environ.get("RUKO_SIM")
        if not program:
            raise RuntimeError("RUKO_SIM must name the ruko-sim program")
        # A file, not a pipe: nobody reads the simulator's output while the tests run, and a full pipe
        # would stall it.
        self.output = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(
            [program, "--port", "0", "--time-scale", "0.2", "--push-hz", "50", *flags],
            stdout=self.output, stderr=subprocess.STDOUT, text=True)
        self.host = "127.0.0.1"
        self.port = None
        self.control_port = None  # the local control channel (docs/simulator.md)
        deadline = time.monotonic() + 10
        while self.port is None and time.monotonic() < deadline and self.proc.poll() is None:
            self.output.seek(0)
            printed = self.output.read()
            found = re.search(r"listening on [0-9.]+:(\d+)", printed)
            control = re.search(r"control channel on [0-9.]+:(\d+)", printed)
            if found and (control or "--no-control" in flags):
                self.port = int(found.group(1))
                self.control_port = int(control.group(1)) if control else None
            else:
                time.sleep(0.02)
        if self.port is None:
            self.stop()
            raise RuntimeError("ruko-sim did not start")

    def control(self, line):
        """Sends one command line to the control channel and returns its reply line."""
        import socket
        with socket.create_connection(("127.0.0.1", self.control_port), timeout=10) as channel:
            channel.sendall((line + "\n").encode())
            reply = b""
            while not reply.endswith(b"\n"):
                chunk = channel.recv(4096)
                if not chunk:
                    break
                reply += chunk
        return reply.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.output.close()


try:
    import pytest
except ImportError:  # only the fixture needs pytest
    pytest = None

if pytest is not None:
    @pytest.fixture(scope="module")
    def sim():
        """A ruko-sim of its own for each test module."""
        process = SimProcess()
        yield process
        process.stop()
