#!/usr/bin/env python3
"""A firmware server that misbehaves on purpose, on 127.0.0.1, for the tests.

It speaks just enough FTP for Qt's client (login, HELP, TYPE, SIZE, MDTM, PASV, RETR) and
serves the files of ROOT. How it misbehaves is chosen on the command line:

  --silent           accepts connections and never says a word
  --announce N       answers SIZE for the firmware with N instead of its real length
  --no-size          knows no SIZE command (nothing is announced)
  --send N           sends only the first N bytes of the firmware, then "226" as if complete
  --drop-after N     sends N bytes of the firmware, then closes both connections
  --rate B           sends the firmware at B bytes a second (in pieces of at most B bytes)
  --describe-rate B  the same for describe.json

"The firmware" is every file but describe.json. The first line on standard output is the
port it listens on. It runs until killed.
"""

import argparse
import os
import socket
import sys
import threading
import time

DESCRIBE = "describe.json"


def parse():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--announce", type=int)
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--send", type=int)
    parser.add_argument("--drop-after", type=int)
    parser.add_argument("--rate", type=int)
    parser.add_argument("--describe-rate", type=int)
    return parser.parse_args()


class Session:
    def __init__(self, options, control):
        self.options = options
        self.control = control
        self.reader = control.makefile("rb")
        self.passive = None

    def reply(self, text):
        self.control.sendall((text + "\r\n").encode())

    def local_path(self, argument):
        path = os.path.normpath("/" + argument).lstrip("/")
        return os.path.join(self.options.root, path)

    def is_firmware(self, argument):
        return os.path.basename(argument) != DESCRIBE

    def run(self):
        self.reply("220 faulty firmware server")
        for raw in self.reader:
            line = raw.decode(errors="replace").rstrip("\r\n")
            command, _, argument = line.partition(" ")
            command = command.upper()
            handler = getattr(self, "do_" + command, None)
            if handler is None:
                self.reply("502 not implemented")
                continue
            if handler(argument) is False:
                return

    def do_USER(self, _):
        self.reply("331 password please")

    def do_PASS(self, _):
        self.reply("230 logged in")

    def do_HELP(self, _):
        commands = "USER PASS TYPE PASV RETR QUIT MDTM" + ("" if self.options.no_size else " SIZE")
        self.reply("214-The following commands are recognized:")
        self.reply(" " + commands)
        self.reply("214 Help OK.")

    def do_SYST(self, _):
        self.reply("215 UNIX Type: L8")

    def do_TYPE(self, _):
        self.reply("200 type set")

    def do_PWD(self, _):
        self.reply('257 "/"')

    def do_CWD(self, _):
        self.reply("250 ok")

    def do_MDTM(self, argument):
        if os.path.isfile(self.local_path(argument)):
            self.reply("213 20260101000000")
        else:
            self.reply("550 no such file")

    def do_SIZE(self, argument):
        path = self.local_path(argument)
        if self.options.no_size:
            self.reply("502 not implemented")
        elif not os.path.isfile(path):
            self.reply("550 no such file")
        elif self.is_firmware(argument) and self.options.announce is not None:
            self.reply("213 %d" % self.options.announce)
        else:
            self.reply("213 %d" % os.path.getsize(path))

    def do_PASV(self, _):
        self.passive = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.passive.bind(("127.0.0.1", 0))
        self.passive.listen(1)
        port = self.passive.getsockname()[1]
        self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)." % (port // 256, port % 256))

    def do_RETR(self, argument):
        path = self.local_path(argument)
        if not os.path.isfile(path) or self.passive is None:
            self.reply("550 no such file")
            return True
        with open(path, "rb") as file:
            data = file.read()
        firmware = self.is_firmware(argument)
        rate = self.options.rate if firmware else self.options.describe_rate
        if firmware and self.options.send is not None:
            data = data[: self.options.send]
        drop = self.options.drop_after if firmware else None
        if drop is not None:
            data = data[:drop]
        self.reply("150 opening data connection")
        connection, _ = self.passive.accept()
        self.passive.close()
        self.passive = None
        try:
            send(connection, data, rate)
        except OSError:
            return False
        if drop is not None:
            close(connection)
            close(self.control)
            return False
        close(connection)
        self.reply("226 transfer complete")
        return True

    def do_QUIT(self, _):
        self.reply("221 goodbye")
        return False


def close(connection):
    """Closes at once, whatever file objects still refer to the socket."""
    try:
        connection.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    connection.close()


def send(connection, data, rate):
    if not rate:
        connection.sendall(data)
        return
    for start in range(0, len(data), rate):
        connection.sendall(data[start : start + rate])
        time.sleep(1.0)


def serve(options, control):
    try:
        Session(options, control).run()
    except OSError:
        pass
    finally:
        close(control)


def main():
    options = parse()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        control, _ = listener.accept()
        if options.silent:
            held.append(control)
            continue
        threading.Thread(target=serve, args=(options, control), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
