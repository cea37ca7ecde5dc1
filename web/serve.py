"""A small static server for the browser build: serves a folder (build-web/site) on 127.0.0.1, as a
static host would. Files go out gzip-compressed when the browser takes it (compressed once per
version of a file), .wasm as application/wasm (so the browser compiles it while it downloads), and
with Last-Modified and "Cache-Control: no-cache", so a repeat visit asks again and gets 304 Not
Modified for what it has. The build uses no threads: no cross-origin isolation headers are needed.

Usage: serve.py [--port N] [--quiet] FOLDER   (port 0: any free port). Prints the address, then
serves until interrupted.
"""
import argparse
import functools
import gzip
import http.server
import os
import sys
import threading

COMPRESSED_TYPES = ("text/", "application/javascript", "application/wasm", "application/octet-stream",
                    "application/json", "image/svg+xml")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "application/javascript",
                             ".data": "application/octet-stream", ".html": "text/html; charset=utf-8"})
    quiet = False
    cache = {}  # path -> (mtime, size, gzip bytes)
    lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def compressed(self, path, stat):
        key = (stat.st_mtime_ns, stat.st_size)
        with self.lock:
            hit = self.cache.get(path)
            if hit and hit[0] == key:
                return hit[1]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self.lock:
            self.cache[path] = (key, body)
        return body

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            return super().send_head()
        ctype = self.guess_type(path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or not ctype.startswith(COMPRESSED_TYPES) or not os.path.isfile(path):
            return super().send_head()
        stat = os.stat(path)
        since = self.headers.get("If-Modified-Since")
        if since and since == self.date_time_string(int(stat.st_mtime)):
            self.send_response(304)
            self.end_headers()
            return None
        body = self.compressed(path, stat)
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        from io import BytesIO
        return BytesIO(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args()
    Handler.quiet = args.quiet
    handler = functools.partial(Handler, directory=os.path.abspath(args.folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
