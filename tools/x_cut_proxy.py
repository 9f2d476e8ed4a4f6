#!/usr/bin/env python3
# For the smoke test and the lost-display tests: stands between the game and
# an X server as another display, forwards every connection to the real
# server's socket, and at the first CreateWindow request of any of them
# drops them all, as a server that stops while the game's window is made.
# With "first", it drops them at the first request after a connection's
# set-up instead, as a server that stops while SDL's video opens the
# display. Prints "ready" once it listens and "cut at <request>" when it
# cut.
#
#   x_cut_proxy.py <socket to listen on> <the X server's socket> [first]
import os, select, socket, struct, sys

listen_path, server_path = sys.argv[1], sys.argv[2]
at_first = len(sys.argv) > 3 and sys.argv[3] == "first"
CREATE_WINDOW = 1
try:
    os.unlink(listen_path)
except FileNotFoundError:
    pass
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(listen_path)
listener.listen(8)
print("ready", flush=True)


class Link:
    def __init__(self, client):
        self.client = client
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.connect(server_path)
        self.pending = b""
        self.setup_done = False

    def from_client(self, data):
        """Passes on whole requests; False at a CreateWindow."""
        self.pending += data
        while True:
            p = self.pending
            if not self.setup_done:
                if len(p) < 12:
                    return True
                n, d = struct.unpack_from("<HH", p, 6)
                size = 12 + (n + 3) // 4 * 4 + (d + 3) // 4 * 4
            else:
                if len(p) < 4:
                    return True
                length = struct.unpack_from("<H", p, 2)[0]
                if length == 0:
                    if len(p) < 8:
                        return True
                    length = struct.unpack_from("<I", p, 4)[0]
                size = length * 4
                if at_first or p[0] == CREATE_WINDOW:
                    return False
            if len(p) < size:
                return True
            self.server.sendall(p[:size])
            self.pending = p[size:]
            self.setup_done = True


links = []
cut = False
while not cut:
    sockets = [listener] + [l.client for l in links] + [l.server for l in links]
    readable, _, _ = select.select(sockets, [], [])
    for s in readable:
        if s is listener:
            links.append(Link(listener.accept()[0]))
            continue
        link = next(l for l in links if s in (l.client, l.server))
        data = s.recv(65536)
        if not data:
            link.client.close()
            link.server.close()
            links.remove(link)
        elif s is link.client:
            if not link.from_client(data):
                print("cut at " + ("the first request" if at_first else "CreateWindow"), flush=True)
                cut = True
                break
        else:
            link.client.sendall(data)
for link in links:
    link.client.close()
    link.server.close()
listener.close()
os.unlink(listen_path)
