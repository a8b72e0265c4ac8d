#!/usr/bin/env python3
"""A plain sender on the test's own LAN, no launcher: it announces two hosts of its own, SLOW
whose make-up comes a byte a second and HUGE whose answer says it is larger than 4 MiB, then on
the launcher's word floods the LAN with 10,000 datagrams a second, hostile and valid, for 3 s.
From a second address off the launcher's subnet it announces OFFNET and asks the launcher for
its announcement and its make-up, which must get no answer; the same asks from its own address
must. It writes the protocol from the README's table, byte by byte.

usage: lan_sender.py OWN_ADDRESS OFF_SUBNET_ADDRESS SHARED_FOLDER"""
import os
import random
import socket
import struct
import sys
import threading
import time

import lan_stand_in
from lan_stand_in import PORT

own, offnet, shared = sys.argv[1], sys.argv[2], sys.argv[3]
broadcast = own.rsplit(".", 1)[0] + ".255"


def datagram(kind, instance, port, computer, code=b"0HGJ95J2", digest=1, mode=1, net=1):
    known = 1 if code else 0
    return (b"ZLAN" + bytes([1, kind]) + struct.pack("<QH", instance, port) +
            bytes([mode, net, known]) + (code or bytes(8)) + struct.pack("<Q", digest if known else 0) +
            bytes([len(computer)]) + computer + bytes([0]))


def flag(name):
    return lan_stand_in.flag(shared, name)


def tell(name):
    lan_stand_in.tell(shared, name)


def slow(connection):
    # The answer's head, then a byte a second until the asker gives up.
    try:
        connection.recv(14)
        answer = b"ZLAN\x01\x05" + struct.pack("<I", 100) + b"x" * 100
        for byte in answer:
            connection.send(bytes([byte]))
            time.sleep(1)
    except OSError:
        pass
    connection.close()


def huge(connection):
    try:
        connection.recv(14)
        connection.send(b"ZLAN\x01\x05" + struct.pack("<I", 4 * 1024 * 1024 + 1))
        time.sleep(2)
    except OSError:
        pass
    connection.close()


def asked_makeup(source, instance, port):
    # Whether a make-up ask from that address gets any byte back.
    try:
        c = socket.create_connection(("10.77.0.1", port), timeout=5, source_address=(source, 0))
        c.sendall(b"ZLAN\x01\x04" + struct.pack("<Q", instance))
        got = c.recv(10)
        c.close()
        return len(got) > 0
    except OSError:
        return False


def asked_datagram(source, instance, name):
    # Whether an ask from that address gets an announcement back within 2 s.
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((source, 0))
    s.settimeout(0.25)
    for _ in range(8):
        s.sendto(datagram(3, instance, PORT, name), ("10.77.0.1", PORT))
        try:
            if s.recv(1500)[:4] == b"ZLAN":
                return True
        except socket.timeout:
            pass
    return False


def off_subnet():
    instance, port = lan_stand_in.announced("10.77.0.1")
    off = asked_datagram(offnet, 0x61, b"OFFNET") or asked_makeup(offnet, instance, port)
    on = asked_datagram(own, 0x62, b"ASKER") and asked_makeup(own, instance, port)
    tell("offnet-answered" if off else "offnet-unanswered")
    tell("onnet-answered" if on else "onnet-unanswered")


threading.Thread(target=off_subnet, daemon=True).start()
for port, answer in ((PORT, slow), (PORT + 1, huge)):
    threading.Thread(target=lan_stand_in.serve, args=(shared, own, port, answer), daemon=True).start()
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
udp.bind((own, 0))
offnet_udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
offnet_udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
offnet_udp.bind((offnet, 0))
hosts = [datagram(1, 0x51, PORT, b"SLOW"), datagram(1, 0x52, PORT + 1, b"HUGE")]
hostile = [
    b"", b"ZLAN", os.urandom(1200), os.urandom(1500), b"ZLAN\x02" + hosts[0][5:],
    hosts[0][:-1], hosts[0] + b"\x00", datagram(1, 0, PORT, b"ZERO"),
    datagram(9, 0x53, PORT, b"KIND"), datagram(1, 0x54, PORT, b"MODE", mode=7),
    datagram(1, 0x55, PORT, b"CODE", code=b"ILOU0000"),
]
started = time.monotonic()
while not flag("done") and time.monotonic() - started < 90:
    for d in hosts:
        udp.sendto(d, (broadcast, PORT))
    for to in (broadcast, "10.77.0.1"):
        offnet_udp.sendto(datagram(1, 0x60, PORT, b"OFFNET"), (to, PORT))
    if flag("flood") and not flag("flooded"):
        end = time.monotonic() + 3
        sent = 0
        while time.monotonic() < end:
            for _ in range(100):
                if random.random() < 0.5:
                    d = random.choice(hostile)
                else:
                    d = datagram(1, random.getrandbits(63) + 1, PORT, b"FLOOD")
                udp.sendto(d, (broadcast, PORT))
                sent += 1
            # 10,000 a second
            time.sleep(max(0.0, sent / 10000 - (time.monotonic() - (end - 3))))
        for d in hosts:
            udp.sendto(d, (broadcast, PORT))
        tell("flooded")
    time.sleep(0.5)
