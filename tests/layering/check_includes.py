#!/usr/bin/env python3
"""Fails when a file includes a header from a layer it must not see.

The network code is layered: what both ends speak (src/platform/wire) at the bottom; the game's client
(src/platform/net) and the room service's engine (server/core) each on it and never on each other; the
engine's drivers (hub, listeners, directory) and the server above. The engine layer (src/platform) never
reaches into the room service at all, and the room service into the game only for the names both use
(src/network/contract).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# The game's folders, which the room service never includes.
GAME = tuple(f"{folder}/" for folder in ("match", "weapons", "settings", "ui", "bots", "player", "ads", "app")) + (
    "network/bodies/", "network/events/", "network/lobby/")

# (folder, include prefixes its files must not use, why)
RULES = [
    ("src/platform/wire", ("platform/net/", "platform/sockets/", "server/"),
     "what both ends speak depends on neither end"),
    ("src/platform", ("server/",), "the engine layer never reaches into the room service"),
    ("server/core", ("platform/net/", "server/hub/", "server/listen/", "server/directory/"),
     "the room service's engine knows no client and none of its drivers"),
    ("server/directory", ("platform/net/", "server/hub/", "server/listen/"),
     "the directory is the pool's, not a client's or a listener's"),
    ("server", GAME, "the room service links none of the game; what it shares with it is network/contract/"),
    ("src/network/contract", GAME + ("platform/", "server/"),
     "what the game and the server both name stands on nothing but the wire's values, so both can include it"),
]

# Headers a rule's folder may include although a banned prefix covers them: the contract's messages are
# made of the wire's values and read into results.
ALLOWED = {
    "src/network/contract": ("platform/wire/", "platform/core/Result.h", "platform/core/MathUtil.h"),
}


def main():
    faults = []
    for folder, banned, why in RULES:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for header in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if header.startswith(banned) and not header.startswith(ALLOWED.get(folder, ())):
                    faults.append(f"{path.relative_to(ROOT)} includes \"{header}\": {why}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} include(s) across layers" if faults else "layering holds")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
