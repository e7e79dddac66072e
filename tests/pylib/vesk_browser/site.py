"""The tests' own web server: a built site on 127.0.0.1, on a port of its own, in a thread.

It counts the bytes and paths of what it sends. Under /.vesk-test/ it serves the driver's own
pages (this package's `served` folder) instead of the site's. With `console_probe` set, every HTML
page it sends loads the driver's console probe before the page's own scripts, and the service
worker starts with the worker's probe: for an engine whose driver has no console channel, they
gather what the page and its worker report (see probe.js).
"""
import http.server
import os
import threading

TEST_PREFIX = "/.vesk-test/"
SERVED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "served")
PAGE_PROBE = b'<script src="' + TEST_PREFIX.encode() + b'probe.js"></script>\n'


def probed_kind(path):
    """"page" or "worker" for what a console probe goes into, None for the rest."""
    path = path.split("?")[0]
    if path.startswith(TEST_PREFIX):
        return None
    if path.endswith("/") or path.endswith(".html"):
        return "page"
    if path.endswith("/sw.js"):
        return "worker"
    return None


class Site:
    """The built site on 127.0.0.1; stop() cuts the network off."""

    def __init__(self, folder, console_probe=False):
        self.folder = folder
        self.console_probe = console_probe
        self.sent = 0
        self.requests = []
        counting = threading.Lock()  # the server answers each request on a thread of its own
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def translate_path(self, path):
                if path.startswith(TEST_PREFIX):
                    name = path[len(TEST_PREFIX):].split("?")[0].split("#")[0]
                    if "/" in name or name.startswith("."):
                        return os.path.join(SERVED, "missing")
                    return os.path.join(SERVED, name)
                return super().translate_path(path)

            def end_headers(self):
                # A probe changes the length of what is sent, so none is promised.
                if site.console_probe and probed_kind(self.path):
                    self._headers_buffer = [h for h in self._headers_buffer
                                            if not h.lower().startswith(b"content-length")]
                    self.send_header("Connection", "close")
                    self.close_connection = True
                super().end_headers()

            def copyfile(self, source, outputfile):
                data = source.read()
                kind = probed_kind(self.path) if site.console_probe else None
                if kind == "page":
                    data = data.replace(b"</head>", PAGE_PROBE + b"</head>", 1)
                elif kind == "worker":
                    with open(os.path.join(SERVED, "probe-worker.js"), "rb") as f:
                        data = f.read() + b"\n" + data
                try:
                    outputfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    return  # the browser no longer wants it (a reload, a closed page)
                if not self.path.startswith(TEST_PREFIX):
                    with counting:
                        site.sent += len(data)
                        site.requests.append(self.path)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
