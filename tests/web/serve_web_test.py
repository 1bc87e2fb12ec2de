#!/usr/bin/env python3
"""scripts/serve-web against what a careless or hostile client does: an address with a NUL in it
is answered, idle connections are closed after the idle time, and no more connections are held
at once than allowed (the next is told to come back later)."""
import os
import pathlib
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE_WEB = pathlib.Path(__file__).resolve().parents[2] / 'scripts' / 'serve-web'


class ServeWeb(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        pathlib.Path(self.folder.name, 'index.html').write_text('<p>page</p>')
        self.server = subprocess.Popen(
            [sys.executable, str(SERVE_WEB), self.folder.name, '--port', '0',
             '--idle-seconds', '0.5', '--connections', '3'],
            stdout=subprocess.PIPE, text=True)
        line = self.server.stdout.readline()
        self.port = int(re.search(r':(\d+)/', line).group(1))

    def tearDown(self):
        self.server.terminate()
        self.server.wait()
        self.server.stdout.close()
        self.folder.cleanup()

    def connect(self):
        return socket.create_connection(('127.0.0.1', self.port), timeout=5)

    def status_of(self, request):
        with self.connect() as s:
            s.sendall(request)
            return s.recv(4096).split(b'\r\n', 1)[0]

    def test_addresses_are_answered(self):
        cases = [
            (b'/index.html', b'200'),
            (b'/index.html%00.txt', b'400'),
            (b'/%00', b'400'),
            (b'/no-such-file', b'404'),
            (b'/../../etc/passwd', b'404'),
        ]
        for path, status in cases:
            with self.subTest(path=path):
                line = self.status_of(b'GET ' + path + b' HTTP/1.0\r\n\r\n')
                self.assertIn(status, line)

    def test_idle_connections_are_closed_and_counted(self):
        idle = [self.connect() for _ in range(3)]
        time.sleep(0.1)  # all three accepted and waiting for a request
        self.assertIn(b'503', self.status_of(b'GET / HTTP/1.0\r\n\r\n'), 'a fourth waits its turn')
        for s in idle:  # the server closes each once it has been idle for its time
            self.assertEqual(s.recv(1), b'')
            s.close()
        self.assertIn(b'200', self.status_of(b'GET / HTTP/1.0\r\n\r\n'), 'room again')


if __name__ == '__main__':
    unittest.main()
