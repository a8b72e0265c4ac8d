"""What the test's plain stand-ins for a launcher share: the flags they pass through the shared
folder, a listener that answers each connection on a thread of its own until "done", and the
launcher's announcement as heard."""
import os
import socket
import struct
import threading

PORT = 33756


def flag(shared, name):
    return os.path.exists(os.path.join(shared, name))


def tell(shared, name):
    open(os.path.join(shared, name), "w").close()


def serve(shared, address, port, answer, *args, backlog=4):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(backlog)
    listener.settimeout(0.5)
    while not flag(shared, "done"):
        try:
            connection, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=answer, args=(connection, *args), daemon=True).start()


def announced(address, sharing=False):
    # The instance and make-up port of the first announcement heard from that address; with
    # sharing, of the first that says it shares.
    hearing = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    hearing.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    hearing.bind(("", PORT))
    while True:
        d, source = hearing.recvfrom(1500)
        if source[0] == address and len(d) > 35 and d[:6] == b"ZLAN\x01\x01":
            if not sharing or d[-1:] == b"\x01":
                hearing.close()
                return struct.unpack("<QH", d[6:16])
