#!/usr/bin/env python3
"""A hostile launcher on the test's own LAN, no Zandrel: it asks the launcher at 10.77.0.1 for
its make-up and the piece list of its first archive but patch1.bfs, as any fetcher may, then
announces itself as EVIL and says that it holds every piece of that archive. Every piece it is
asked for it answers with bytes of the right length and the wrong content. It writes the
protocol from the README's tables, byte by byte, and tells the shared folder "evil-ready" once
it announces, "evil-asked" once a piece was asked of it; it ends at "done".

usage: lan_wrong_pieces.py OWN_ADDRESS OFF_SUBNET_ADDRESS SHARED_FOLDER"""
import hashlib
import socket
import struct
import subprocess
import sys
import threading
import time

import lan_stand_in
from lan_stand_in import PORT

HOST = "10.77.0.1"
own, _, shared = sys.argv[1], sys.argv[2], sys.argv[3]
broadcast = own.rsplit(".", 1)[0] + ".255"
INSTANCE = 0x0E0E0E0E0E0E0E0E


def flag(name):
    return lan_stand_in.flag(shared, name)


def tell(name):
    lan_stand_in.tell(shared, name)


def xxh3(data):
    # The digest as the launcher keeps it, from xxhsum's canonical (most significant first) text.
    out = subprocess.run(["xxhsum", "-H3", "-"], input=data, capture_output=True, check=True)
    return int(out.stdout.split()[-1], 16)


def ask(port, request):
    # The whole answer to one ask, read until the host closes.
    c = socket.create_connection((HOST, port), timeout=10)
    c.sendall(request)
    got = b""
    while True:
        part = c.recv(65536)
        if not part:
            break
        got += part
    c.close()
    return got


def content():
    instance, port = lan_stand_in.announced(HOST, sharing=True)
    answer = ask(port, b"ZLAN\x01\x04" + struct.pack("<Q", instance))
    text = answer[10:]
    for line in text.decode("cp1251").split("\r\n"):
        parts = line.split(" ", 3)
        if len(parts) == 4 and parts[0].isdigit() and parts[3] != "patch1.bfs":
            size, digest, name = int(parts[1]), int(parts[2], 16), parts[3].encode("cp1251")
            break
    while True:
        listed = ask(port, b"ZLAN\x01\x09" + struct.pack("<Q", xxh3(text)) + bytes([len(name)]) + name)
        if listed[6] == 0:
            break
        time.sleep(0.5)  # "wait": the list is being hashed
    pieces = listed[11:]
    piece_size, count = struct.unpack("<IH", pieces[8:14])
    return port, size, piece_size, count, struct.pack("<QQ", size, digest) + hashlib.sha256(pieces).digest()


def answer(c, size, piece_size, count):
    try:
        c.settimeout(5)
        head = c.recv(6)
        kind = head[5] if len(head) == 6 else 0
        if kind == 11:  # a map's ask: every piece
            bits = bytearray((count + 7) // 8)
            for i in range(count):
                bits[i // 8] |= 1 << (i % 8)
            body = struct.pack("<H", count) + bytes(bits)
            c.sendall(b"ZLAN\x01\x0c\x00" + struct.pack("<I", len(body)) + body)
        elif kind == 13:  # a piece's ask: the right length, the wrong bytes
            rest = b""
            while len(rest) < 50:
                rest += c.recv(50 - len(rest))
            index = struct.unpack("<H", rest[48:50])[0]
            length = min(piece_size, size - index * piece_size)
            tell("evil-asked")
            c.sendall(b"ZLAN\x01\x0e\x00" + struct.pack("<I", length) + b"\xee" * length)
    except OSError:
        pass
    c.close()


port, size, piece_size, count, content_id = content()
threading.Thread(target=lan_stand_in.serve, args=(shared, own, PORT, answer, size, piece_size, count),
                 kwargs={"backlog": 8}, daemon=True).start()
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
udp.bind((own, 0))
announce = (b"ZLAN\x01\x01" + struct.pack("<QH", INSTANCE, PORT) + bytes([0, 0, 0]) + bytes(8) +
            struct.pack("<Q", 0) + bytes([4]) + b"EVIL" + bytes([0]))
fetching = (b"ZLAN\x01\x08" + struct.pack("<QHB", INSTANCE, PORT, 1) + content_id +
            struct.pack("<H", count))
started = time.monotonic()
while not flag("done") and time.monotonic() - started < 90:
    for to in (broadcast, "10.77.0.2"):
        udp.sendto(announce, (to, PORT))
        udp.sendto(fetching, (to, PORT))
    if not flag("evil-ready"):
        tell("evil-ready")
    time.sleep(0.5)
