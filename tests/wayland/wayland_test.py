#!/usr/bin/python3
"""The real program under a real Wayland compositor: a headless weston of the test's own, once at
output scale 1 and once at scale 2, with Qt's Wayland platform plugin.

What the program tells the compositor is read from the client's own protocol log
(WAYLAND_DEBUG=client): title, app id, the fixed size as equal minimum and maximum, the buffer
scale and the buffers it attaches. What the compositor shows is read from weston's screenshooter
(weston --debug with the pixman renderer): the client area is the game's size in desktop pixels, drawn at
the output's scale, with the retire button plain yellow. The close request is the compositor's
xdg_toplevel.close event; nothing in a headless weston sends it (it has no input devices, so no
title bar can be clicked), so the client's connection runs through a small proxy here that
forwards every message both ways and adds that event, and before it a maximising configure, as a
desktop's own title bar would send: the window must keep its size and turn the state back. The
program must end with status 0.

    wayland_test.py PATH_TO_VESK
"""
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from vesk_testlib.game import Game
from vesk_testlib.oracle import CLIENT_H, CLIENT_W, PINK, RETIRE, TITLE, YELLOW
from vesk_testlib.pictures import read_png

VESK = None
# glvnd's description of Mesa's EGL (libegl-mesa0).
MESA_EGL = "/usr/share/glvnd/egl_vendor.d/50_mesa.json"


class Proxy(threading.Thread):
    """Forwards one Wayland client's connection to the compositor, file descriptors included, and
    can add events of its own between the compositor's messages."""

    def __init__(self, listen_path, server_path):
        super().__init__(daemon=True)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(listen_path)
        self.listener.listen(1)
        self.server_path = server_path
        self.pending = []  # events to add, raw bytes
        self.dropped = []  # client requests to hold back, as (object id, opcode, first argument)
        self.lock = threading.Lock()
        self.stop = False

    def add_event(self, message):
        with self.lock:
            self.pending.append(message)

    def drop_request(self, object_id, opcode, argument):
        with self.lock:
            self.dropped.append((object_id, opcode, argument))

    def run(self):
        self.listener.settimeout(30)
        client, _ = self.listener.accept()
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.server_path)
        to_client = b""  # compositor bytes not yet forwarded: only whole messages go on
        to_server = b""
        fds_to_client = []  # descriptors received and not yet passed on: they go with bytes
        fds_to_server = []
        while not self.stop:
            ready, _, _ = select.select([client, server], [], [], 0.05)
            for sock in ready:
                data, ancdata, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(28 * 4))
                fds = []
                for level, kind, payload in ancdata:
                    if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                        fds.extend(struct.unpack(f"{len(payload) // 4}i", payload[: len(payload) // 4 * 4]))
                if not data:
                    self.stop = True
                    break
                if sock is client:
                    to_server += data
                    fds_to_server += fds
                    whole = self._whole_messages(to_server)
                    fds_to_server = self._send(server, self._without_dropped(to_server[:whole]),
                                               fds_to_server)
                    to_server = to_server[whole:]
                else:
                    to_client += data
                    fds_to_client += fds
                    whole = self._whole_messages(to_client)
                    fds_to_client = self._send(client, to_client[:whole], fds_to_client)
                    to_client = to_client[whole:]
            if not to_client:
                with self.lock:
                    pending, self.pending = self.pending, []
                for message in pending:
                    client.sendall(message)
        client.close()
        server.close()
        self.listener.close()

    def _without_dropped(self, data):
        kept, at = b"", 0
        while at < len(data):
            object_id, word = struct.unpack_from("<II", data, at)
            size = word >> 16
            argument = struct.unpack_from("<I", data, at + 8)[0] if size >= 12 else None
            with self.lock:
                drop = (object_id, word & 0xFFFF, argument) in self.dropped
            if not drop:
                kept += data[at : at + size]
            at += size
        return kept

    @staticmethod
    def _whole_messages(data):
        at = 0
        while at + 8 <= len(data):
            size = struct.unpack_from("<I", data, at + 4)[0] >> 16
            if size < 8 or at + size > len(data):
                break
            at += size
        return at

    @staticmethod
    def _send(sock, data, fds):
        """Sends `data` with the descriptors `fds`; returns the descriptors still to send. A
        stream socket carries descriptors only with at least one byte: when a read brought them
        with part of a message and nothing whole goes on yet, they wait for the next bytes (sent
        with no bytes, they would be lost, and the peer would read a message without its fd)."""
        if not data:
            return fds
        if fds:
            sent = sock.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack(f"{len(fds)}i", *fds))])
            for fd in fds:
                os.close(fd)
            if sent < len(data):
                sock.sendall(data[sent:])
        else:
            sock.sendall(data)
        return []


class Session:
    """weston at one output scale, the game connected to it through the proxy."""

    def __init__(self, scale):
        self.scale = scale
        self.dir = tempfile.mkdtemp(prefix="vesk-wayland-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        self.env = env
        self.weston_log = open(os.path.join(self.dir, "weston.log"), "w")
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--idle-time=0",
             f"--scale={scale}", "--width=640", "--height=540", "--socket=weston"],
            env=env, stdout=self.weston_log, stderr=subprocess.STDOUT)
        socket_path = os.path.join(self.runtime, "weston")
        for _ in range(200):
            if os.path.exists(socket_path):
                break
            time.sleep(0.05)
        else:
            raise AssertionError("weston did not start: " + self.log("weston.log"))
        time.sleep(0.3)
        self.proxy = Proxy(os.path.join(self.runtime, "vesk"), socket_path)
        self.proxy.start()
        # Its standard error carries the client's protocol log.
        # Qt's Wayland plugin starts EGL for its client buffers: Mesa's, in software, whatever
        # graphics device or other vendor's EGL the machine has, so that the run and its leak
        # check are the same on every machine.
        self.game = Game(VESK, environment=env, keep_errors=True,
                         extra={"WAYLAND_DISPLAY": "vesk", "QT_QPA_PLATFORM": "wayland",
                                "WAYLAND_DEBUG": "client", "LIBGL_ALWAYS_SOFTWARE": "1",
                                "__EGL_VENDOR_LIBRARY_FILENAMES": MESA_EGL})
        self.lines = self.game.lines

    def log(self, name):
        with open(os.path.join(self.dir, name), errors="replace") as f:
            return f.read()[-3000:]

    def requests(self, pattern):
        """The arguments of every request in the client's log matching `pattern` (a regex with
        groups), in order."""
        found = []
        for line in list(self.lines):
            if " -> " not in line:
                continue
            # The log names an object interface@id (Debian 12's libwayland) or interface#id
            # (Debian 13's): matched in the first form.
            line = re.sub(r"\b(\w+)#(\d+)", r"\1@\2", line)
            m = re.search(pattern, line)
            if m:
                found.append(m.groups())
        return found

    def attached_sizes(self):
        """The size of each buffer the client attached to a surface, in order."""
        sizes, attached = {}, []
        for made, width, height, used in self.requests(
                r"create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+)|attach\(wl_buffer@(\d+)"):
            if made:
                sizes[made] = (int(width), int(height))
            else:
                attached.append(sizes[used])
        return attached

    def wait_for(self, what, pattern, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.requests(pattern):
                return
            if not self.game.running():
                break
            time.sleep(0.05)
        raise AssertionError(f"the game never {what}; its log ends:\n" + "\n".join(self.lines[-30:]))

    def screenshot(self):
        before = set(os.listdir(self.dir))
        env = dict(self.env, WAYLAND_DISPLAY="weston")
        subprocess.run(["weston-screenshooter"], env=env, cwd=self.dir, check=True, timeout=20)
        shots = [n for n in set(os.listdir(self.dir)) - before if n.endswith(".png")]
        assert len(shots) == 1, f"weston-screenshooter wrote {shots}"
        png = read_png(os.path.join(self.dir, shots[0]))
        return png.width, png.height, png.pixel

    def close(self):
        self.game.close()
        if self.weston.poll() is None:
            self.weston.kill()
            self.weston.wait()
        self.proxy.stop = True
        self.proxy.join(timeout=5)
        self.weston_log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def bounding_box(width, height, pixel, colour, step):
    """Left, top, right, bottom (inclusive) of the pixels of exactly `colour`, on a grid of
    `step` refined to the exact edges."""
    xs, ys = [], []
    for y in range(0, height, step):
        for x in range(0, width, step):
            if pixel(x, y) == colour:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    mid_y, mid_x = (top + bottom) // 2, (left + right) // 2
    while left > 0 and pixel(left - 1, top) == colour:
        left -= 1
    while right + 1 < width and pixel(right + 1, top) == colour:
        right += 1
    while top > 0 and pixel(left, top - 1) == colour:
        top -= 1
    while bottom + 1 < height and pixel(left, bottom + 1) == colour:
        bottom += 1
    return left, top, right, bottom


class WaylandTest(unittest.TestCase):
    def run_at(self, scale):
        s = Session(scale)
        try:
            # The first frame: a buffer attached and committed on the toplevel's surface.
            s.wait_for("asked for a toplevel", r"get_toplevel\(new id xdg_toplevel@(\d+)\)")
            s.wait_for("attached a buffer", r"wl_surface@\d+\.attach\(wl_buffer@(\d+)")
            time.sleep(1.5)  # let it draw its first frame and weston repaint
            toplevel = int(s.requests(r"get_toplevel\(new id xdg_toplevel@(\d+)\)")[0][0])

            self.assertEqual(s.requests(r"xdg_toplevel@\d+\.set_title\(\"(.*)\"\)")[-1], (TITLE,))
            self.assertEqual(s.requests(r"xdg_toplevel@\d+\.set_app_id\(\"(.*)\"\)")[-1],
                             ("io.github.vesk.Vesk",))
            self.assertEqual(s.requests(r"xdg_toplevel@\d+\.(set_maximized|set_fullscreen)\(\)"), [])

            # Buffers at the output's scale, the window geometry in desktop pixels.
            scales = s.requests(r"wl_surface@\d+\.set_buffer_scale\((\d+)\)")
            self.assertEqual(int(scales[-1][0]) if scales else 1, scale)
            geometry = s.requests(r"xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)")
            self.assertTrue(geometry)
            self.assertEqual(len(set(geometry)), 1, f"the window geometry changed: {geometry}")
            _, _, gw, gh = map(int, geometry[-1])
            self.assertGreaterEqual(gw, CLIENT_W)
            self.assertGreaterEqual(gh, CLIENT_H)
            buffers = s.requests(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+), \d+, \d+\)")
            self.assertEqual(set(buffers), {(str(gw * scale), str(gh * scale))})
            # Fixed size: the compositor is told a minimum equal to the maximum. Qt 6.4 gives the
            # client area; Qt 6.8 the window geometry around it, its own title bar and borders
            # included, which is how xdg-shell measures the limits. Either way the one size the
            # window has.
            mins = s.requests(r"xdg_toplevel@\d+\.set_min_size\((\d+), (\d+)\)")
            maxs = s.requests(r"xdg_toplevel@\d+\.set_max_size\((\d+), (\d+)\)")
            self.assertTrue(mins and maxs, "no size limits reached the compositor")
            self.assertIn(tuple(map(int, mins[-1])), {(CLIENT_W, CLIENT_H), (gw, gh)})
            self.assertEqual(maxs[-1], mins[-1])

            # What weston shows: the client area in the window's pink, the game's size in desktop pixels at
            # the output's scale, and the retire button's face plain yellow.
            width, height, pixel = s.screenshot()
            box = bounding_box(width, height, pixel, PINK, 4)
            self.assertIsNotNone(box, "no window on weston's screen")
            left, top, right, bottom = box
            self.assertEqual((right - left + 1, bottom - top + 1), (CLIENT_W * scale, CLIENT_H * scale))
            button = (left + (RETIRE[0] + 48) * scale, top + (RETIRE[1] + 5) * scale)
            self.assertEqual(pixel(*button), YELLOW)

            # The compositor maximises the window (as a desktop's own title bar or a keyboard
            # shortcut would): the window turns the state back, and once the compositor has
            # answered that, it has its own size again. Qt 6.4 keeps its size throughout; Qt 6.8
            # takes the maximised size until the answer, as xdg-shell bids. Weston never sent
            # these configures, so the client's acknowledgements of them are held back.
            surface = int(s.requests(r"get_xdg_surface\(new id xdg_surface@(\d+)")[0][0])
            maximised, restored = 0x7FFF0001, 0x7FFF0002
            for serial in (maximised, restored):
                s.proxy.drop_request(surface, 4, serial)  # xdg_surface.ack_configure(serial)
            s.proxy.add_event(struct.pack("<IIiiII", toplevel, (24 << 16) | 0, 640, 480, 4, 1)
                              + struct.pack("<III", surface, (12 << 16) | 0, maximised))
            s.wait_for("turned the maximised state back", r"xdg_toplevel@\d+\.(unset_maximized)\(\)")
            # The compositor's answer: no state, and a size of 0 x 0 (the client's own choice).
            s.proxy.add_event(struct.pack("<IIiiI", toplevel, (20 << 16) | 0, 0, 0, 0)
                              + struct.pack("<III", surface, (12 << 16) | 0, restored))
            time.sleep(1.0)
            geometry_after = s.requests(r"xdg_surface@\d+\.set_window_geometry\((-?\d+), (-?\d+), (\d+), (\d+)\)")
            self.assertEqual(geometry_after[-1], geometry[0], "the window kept another size")
            self.assertEqual(s.attached_sizes()[-1], (gw * scale, gh * scale),
                             "the last frame is of another size")
            width, height, pixel = s.screenshot()
            left, top, right, bottom = bounding_box(width, height, pixel, PINK, 4)
            self.assertEqual((right - left + 1, bottom - top + 1), (CLIENT_W * scale, CLIENT_H * scale))

            # The compositor asks the window to close: the game ends, with status 0.
            s.proxy.add_event(struct.pack("<II", toplevel, (8 << 16) | 1))  # xdg_toplevel.close
            try:
                status = s.game.wait(15)
            except subprocess.TimeoutExpired:
                self.fail("the game did not end on the close request")
            self.assertEqual(status, 0, "the game's own messages:\n" + "\n".join(
                line for line in s.lines if not re.match(r"\[\s*\d+\.\d+\]", line))[-4000:])
        finally:
            s.close()

    def test_scale_1(self):
        self.run_at(1)

    def test_scale_2(self):
        self.run_at(2)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: wayland_test.py PATH_TO_VESK")
    VESK = os.path.abspath(sys.argv.pop(1))
    for tool in ("weston", "weston-screenshooter"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (tools/setup test installs weston)")
    unittest.main(verbosity=2)
