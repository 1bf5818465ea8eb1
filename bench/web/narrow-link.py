#!/usr/bin/env python3
# A loopback TCP proxy for the browser benchmark: towards the server it carries at most RATE bytes a
# second (a crowded uplink), the other way as fast as it comes; its receive buffer is small, so a
# sender that offers more backs up as on a real narrow link. Prints "proxy port=P"; ends after
# SECONDS (default 900) or when stdin closes.
import socket
import os
import sys
import threading
import time


def pipe(src, dst, rate):
    try:
        while True:
            data = src.recv(512 if rate else 65536)
            if not data:
                break
            dst.sendall(data)
            if rate:
                time.sleep(len(data) / rate)
    except OSError:
        pass
    for s in (src, dst):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    if len(sys.argv) < 3:
        sys.exit('usage: narrow-link.py SERVER_PORT RATE [SECONDS]')
    target, rate = int(sys.argv[1]), float(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 900
    if not (1 <= target <= 65535 and rate > 0 and 0 < seconds <= 3600):
        sys.exit('narrow-link.py: a port from 1 to 65535, a rate above 0, at most 3600 seconds')
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(('127.0.0.1', 0))
    listener.listen(4)
    listener.settimeout(0.5)
    print(f'proxy port={listener.getsockname()[1]}', flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    end = time.time() + seconds
    while time.time() < end:
        try:
            page, _ = listener.accept()
        except socket.timeout:
            continue
        server = socket.create_connection(('127.0.0.1', target))
        threading.Thread(target=pipe, args=(page, server, rate), daemon=True).start()
        threading.Thread(target=pipe, args=(server, page, 0), daemon=True).start()


main()
