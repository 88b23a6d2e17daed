#!/usr/bin/env python3
"""A loopback web server for the update tests, around one test run:

  updateserver.py [--limit SECONDS] -- COMMAND [ARGS...]

Serves on 127.0.0.1 at a port the system picks, runs COMMAND with VELMORA_UPDATE_SERVER
(http://127.0.0.1:PORT) and VELMORA_UPDATE_ROOT (a folder of its own) in its
environment, and ends with COMMAND's status; it stops serving by itself after SECONDS
(default 170) even if COMMAND never ends, and then ends COMMAND.

What it answers is what the test wrote in ROOT/files: a GET of /NAME sends the file
NAME, unless NAME.how says otherwise, in lines such as these (slow and cut go with
expand or sign):
  status N          answers N with a short body
  redirect URL      answers 302 with Location URL
  cut N             announces the whole file, sends its first N bytes, and closes
  slow MS           waits MS milliseconds before each 1,024 bytes
  expand            a manifest: @server@ becomes the server's address, @size:FILE@ and
                    @sha256:FILE@ the size and SHA-256 of another of its files
  sign KEY          the same, and then signed with tests/tools/updatekeys/KEY.key (openssl):
                    a last line "signature R||S" in hex
A missing file is 404. Every request is appended to ROOT/requests.log as one line
"GET /NAME USER-AGENT", written before the answer.
"""
import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time


KEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "updatekeys")


def der_integers(der):
    """The two integers of a DER ECDSA signature, each as 32 big-endian bytes."""
    assert der[0] == 0x30
    at, out = 2, b""
    for _ in range(2):
        assert der[at] == 0x02
        n = der[at + 1]
        out += int.from_bytes(der[at + 2:at + 2 + n], "big").to_bytes(32, "big")
        at += 2 + n
    return out


def expanded(text, files, address):
    text = text.replace("@server@", address)
    for kind in ("size", "sha256"):
        while f"@{kind}:" in text:
            start = text.index(f"@{kind}:")
            end = text.index("@", start + 1)
            data = open(os.path.join(files, text[start + len(kind) + 2:end]), "rb").read()
            value = str(len(data)) if kind == "size" else hashlib.sha256(data).hexdigest()
            text = text[:start] + value + text[end + 1:]
    return text


def signed(text, key):
    der = subprocess.run(["openssl", "dgst", "-sha256", "-sign", os.path.join(KEYS, key + ".key")],
                         input=text.encode(), capture_output=True, check=True).stdout
    return text + "signature " + der_integers(der).hex() + "\n"


def main():
    args = sys.argv[1:]
    limit = 170.0
    if args[:1] == ["--limit"]:
        limit = float(args[1])
        args = args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        sys.exit("usage: updateserver.py [--limit SECONDS] -- COMMAND [ARGS...]")
    command = args[1:]
    root = tempfile.mkdtemp(prefix="velmora-updates.")
    files = os.path.join(root, "files")
    os.makedirs(files)
    log = os.path.join(root, "requests.log")
    open(log, "w").close()
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def do_GET(self):
            name = self.path.split("?", 1)[0].lstrip("/")
            with lock, open(log, "a") as f:
                f.write(f"GET /{name} {self.headers.get('User-Agent', '')}\n")
            path = os.path.join(files, name)
            how = {}
            if "/" not in name and os.path.isfile(path + ".how"):
                for line in open(path + ".how").read().splitlines():
                    verb, _, value = line.strip().partition(" ")
                    how[verb] = value
            if "status" in how:
                self.answer(int(how["status"]), b"failed\n")
            elif "redirect" in how:
                self.answer(302, b"", [("Location", how["redirect"])])
            elif "/" in name or not os.path.isfile(path):
                self.answer(404, b"not found\n")
            else:
                body = open(path, "rb").read()
                if "expand" in how or "sign" in how:
                    body = expanded(body.decode(), files, address).encode()
                if "sign" in how:
                    body = signed(body.decode(), how["sign"]).encode()
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if "cut" in how:
                    self.wfile.write(body[:int(how["cut"])])
                    self.wfile.flush()
                    self.close_connection = True
                    return
                step = 1024 if "slow" in how else len(body) or 1
                for at in range(0, len(body), step):
                    if "slow" in how:
                        time.sleep(int(how["slow"]) / 1000)
                    self.wfile.write(body[at:at + step])
                    self.wfile.flush()

        def answer(self, status, body, headers=()):
            self.send_response(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    address = f"http://127.0.0.1:{server.server_address[1]}"
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ, VELMORA_UPDATE_SERVER=address, VELMORA_UPDATE_ROOT=root)
    child = subprocess.Popen(command, env=env)
    try:
        status = child.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        print(f"updateserver.py: stopped after {limit:.0f} s", file=sys.stderr)
        child.terminate()
        try:
            child.wait(timeout=10)
        except subprocess.TimeoutExpired:
            child.kill()
        status = 1
    server.shutdown()
    shutil.rmtree(root, ignore_errors=True)
    sys.exit(status)


main()
