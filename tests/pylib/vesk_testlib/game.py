"""The game program started for a Python test, and ended with it: the one way the accessibility
and Wayland tests bring the real program up."""

import os
import subprocess
import threading


class Game:
    """One run of the game program.

    `environment` is the whole environment it gets (the test's own when None); `extra` adds
    NAME: value entries to it; `arguments` follow the program in its command line. With
    `keep_errors`, what the program writes to its standard error is kept line by line in `lines`
    (its standard output is dropped); otherwise both go where the test's own go."""

    def __init__(self, program, environment=None, extra=None, keep_errors=False, arguments=()):
        env = dict(os.environ if environment is None else environment)
        env.update(extra or {})
        self.lines = []
        self._reader = None
        if keep_errors:
            self.proc = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, text=True, errors="replace")
            self._reader = threading.Thread(target=self._read, daemon=True)
            self._reader.start()
        else:
            self.proc = subprocess.Popen([program, *arguments], env=env)

    def _read(self):
        for line in self.proc.stderr:
            self.lines.append(line.rstrip("\n"))

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        """Its exit status once it ends; subprocess.TimeoutExpired if it runs on past `timeout`."""
        return self.proc.wait(timeout)

    def x_window(self, title, timeout=20):
        """The id of its X window titled exactly `title`, once mapped (xdotool)."""
        found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(self.proc.pid),
                                "--name", f"^{title}$"], check=True, capture_output=True,
                               text=True, timeout=timeout).stdout.split()
        return found[0]

    def close(self):
        """Kills it if it still runs, and reaps it; then its standard error is all read."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        if self._reader is not None:
            self._reader.join(timeout=5)
            self.proc.stderr.close()
