"""Debian's Orca screen reader, headless, for a test to hear what it says.

Orca runs on the session bus and the X display the test already has (a private D-Bus session and
a private Xvfb), with a home of its own so that no earlier settings get in. It speaks through a
speech-dispatcher of its own whose one module writes each utterance to a file and plays nothing
(there is no sound device); libao is pointed at its null driver. What Orca says is read as it
says it from the lines it logs, `SPEECH OUTPUT: '...'` for each utterance (orca_launch.py).

Orca allows one instance per user: tests that use it must not run at the same time (ctest's
RESOURCE_LOCK orca)."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

PYTHON = "/usr/bin/python3"  # Debian's, which has Orca's modules
LAUNCH = os.path.join(os.path.dirname(__file__), "orca_launch.py")
# "SPEECH OUTPUT: 'text'" and, in Orca 43, the voice's settings after it.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(?:\{.*\})?$")

SPEECHD_CONF = """AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
AudioOutputMethod "libao"
"""
# sd_generic runs the command for each message; no delimiters and no length limit, so that one
# utterance is one line.
RECORDER_CONF = """GenericExecuteSynth "printf '%s\\\\n' \\"$DATA\\" >> {spoken}"
GenericMaxChunkLength 100000
GenericDelimiters ""
AddVoice "ja" "MALE1" "ja"
AddVoice "en" "MALE1" "en"
"""


def missing():
    """What this machine lacks to run Orca headless, or None."""
    for tool in ("orca", "speech-dispatcher"):
        if shutil.which(tool) is None:
            return tool + " (tools/setup test)"
    if subprocess.run([PYTHON, "-c", "import orca.speech, speechd"],
                      capture_output=True).returncode != 0:
        return "Orca's or speech-dispatcher's Python modules (tools/setup test)"
    return None


class Orca:
    """One run of Orca. `environment` is what a program started beside it gets: its home, and
    the accessibility switched on for Qt."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vesk-orca-")
        home = os.path.join(self.dir, "home")
        runtime = os.path.join(self.dir, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        conf = os.path.join(self.dir, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(conf, "modules", "recorder.conf"), "w") as f:
            f.write(RECORDER_CONF.format(spoken=os.path.join(self.dir, "spoken.txt")))
        socket = os.path.join(self.dir, "speechd.sock")
        self._speechd_log = open(os.path.join(self.dir, "speechd.log"), "w")
        self.speechd = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-S", socket, "-C", conf],
            env=env, stdout=self._speechd_log, stderr=subprocess.STDOUT)
        env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        self.log = os.path.join(self.dir, "speech.log")
        self._orca_out = open(os.path.join(self.dir, "orca.out"), "w")
        self.process = subprocess.Popen([PYTHON, LAUNCH, self.log], env=env,
                                        stdout=self._orca_out, stderr=subprocess.STDOUT)
        self.environment = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self._read_at = 0
        self._partial = ""
        self.said = []  # every utterance so far, in order
        # Orca says that it has started ("Screen reader on." in English) once it listens.
        try:
            self.hear("Orca starting", lambda u: True, 0, 30)
        except AssertionError:
            self.close()
            raise

    def _read(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                f.seek(self._read_at)
                text = f.read()
                self._read_at = f.tell()
        except FileNotFoundError:
            return []
        lines = (self._partial + text).split("\n")
        self._partial = lines.pop()
        return lines

    def _take(self):
        """Reads what Orca has said since the last time; True if it has said anything new."""
        new = False
        for line in self._read():
            m = SPEECH.search(line)
            if m:
                self.said.append(m.group(1))
                new = True
        return new

    def hear(self, what, condition, start=0, timeout=10.0):
        """Waits until an utterance from index `start` on meets `condition`; its index."""
        end = time.monotonic() + timeout
        while True:
            self._take()
            for i in range(start, len(self.said)):
                if condition(self.said[i]):
                    return i
            if self.process.poll() is not None:
                raise AssertionError(f"Orca ended before it said {what}: " + self.output())
            if time.monotonic() > end:
                raise AssertionError(f"Orca did not say {what}; it said: {self.said[start:]}")
            time.sleep(0.05)

    def settle(self, quiet=0.6, timeout=10.0):
        """Waits until Orca has said nothing new for `quiet` seconds."""
        end = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() < end:
            if self._take():
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                return
            time.sleep(0.05)

    def output(self):
        self._orca_out.flush()
        with open(os.path.join(self.dir, "orca.out"), errors="replace") as f:
            return f.read()[-2000:]

    def close(self):
        """Stops Orca (by its process: it has been seen to log its shutdown and stay) and its
        speech-dispatcher, and removes its folder."""
        for proc in (self.process, self.speechd):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(3)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self._orca_out.close()
        self._speechd_log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
