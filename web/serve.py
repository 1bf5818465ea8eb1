#!/usr/bin/env python3
"""Serves the web build's folder on a loopback address: the game at / (zintar.html), its files by name.
A file with a precompressed .gz beside it is sent compressed to a browser that accepts gzip, so what
crosses the wire is the compressed size. No folder is listed: the build folder holds more than the page.

usage: serve.py FOLDER [--host 127.0.0.1] [--port 8080]   (--port 0 picks a free port; the line
"serving http://HOST:PORT/" tells which)"""
import argparse
import functools
import http.server
import ipaddress
import os
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def send_head(self):
        # The address of the page is the server's own: / is the game, with the query it came with.
        route, query = urllib.parse.urlsplit(self.path)[2:4]
        if route == "/":
            self.send_response(302)
            self.send_header("Location", "/zintar.html" + (f"?{query}" if query else ""))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            return super().send_head()
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz"):
            try:
                f = open(path + ".gz", "rb")
            except OSError:
                return super().send_head()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            return f
        return super().send_head()

    def list_directory(self, path):  # a folder without its own index.html
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):  # one quiet line per failed request only
        if len(args) > 1 and str(args[1]).startswith(("4", "5")):
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="serve the web build on loopback")
    parser.add_argument("folder")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", default="8080")
    args = parser.parse_args()
    try:
        port = int(args.port)
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        sys.exit(f"serve: --port {args.port!r} is not a port number (0-65535)")
    try:
        if not ipaddress.ip_address(args.host).is_loopback:
            sys.exit(f"serve: --host {args.host} is not a loopback address")
    except ValueError:
        sys.exit(f"serve: --host {args.host!r} is not an IP address")
    if not os.path.isfile(os.path.join(args.folder, "zintar.html")):
        sys.exit(f"serve: no zintar.html in {args.folder} (build first: web/build.sh)")
    handler = functools.partial(Handler, directory=args.folder)
    server_class = http.server.ThreadingHTTPServer
    if ":" in args.host:
        import socket
        server_class.address_family = socket.AF_INET6
    try:
        server = server_class((args.host, port), handler)
    except OSError as error:
        sys.exit(f"serve: cannot listen on {args.host}:{port}: {error.strerror}")
    host, bound = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"serving http://{shown}:{bound}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
