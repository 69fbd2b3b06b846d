#!/usr/bin/env python3
"""Runs one GDScript in the web export of the Godot engine, headless in chromium, and keeps what it printed.

Usage: run_engine.py --engine DIR --script FILE.gd --work DIR [--timeout SECONDS] [--browser PATH]

  --engine   the export: index.js, index.wasm and its own index.pck (whose header the pack copies)
  --script   a script that extends Node; its _ready() prints and ends with get_tree().quit() or prints
             a line "@@END"
  --work     where the site, the browser profile and the output go: WORK/engine.out (what the engine
             printed) and WORK/engine.err (its errors and the page's notes)

Exit status 0 when the engine ran the script to its end, 2 otherwise (no engine, timeout, crash). Only the
processes this script starts are ended, by their ids: the browser's process group and the server thread.
"""

import argparse
import hashlib
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))

PROJECT = 'config_version=5\n\n[application]\n\nconfig/name="engine-check"\nrun/main_scene="res://main.tscn"\n'
SCENE = ('[gd_scene load_steps=2 format=3]\n\n[ext_resource type="Script" path="res://main.gd" id="1"]\n\n'
         '[node name="Main" type="Node"]\nscript = ExtResource("1")\n')


def align(n, to=16):
    return (n + to - 1) // to * to


def write_pack(like, out, files):
    """A resource pack of format 3 (the engine's since 4.4): header, files 16-aligned from a file base,
    then the directory. The engine version in the header is the export's own."""
    with open(like, 'rb') as f:
        head = f.read(24)
    if head[:4] != b'GDPC':
        sys.exit(f'run_engine.py: {like} is not a resource pack')
    fmt, major, minor, patch, _ = struct.unpack('<5I', head[4:24])
    if fmt != 3:
        sys.exit(f'run_engine.py: the export uses pack format {fmt}; this writer knows format 3')
    header_size = 4 + 5 * 4 + 8 + 8 + 16 * 4
    file_base = align(header_size)
    data = bytearray()
    directory = bytearray(struct.pack('<I', len(files)))
    for path, content in files:
        offset = len(data)
        data += content + b'\0' * (align(len(content)) - len(content))
        name = path.encode('utf-8')
        name += b'\0' * (align(len(name), 4) - len(name))
        directory += struct.pack('<I', len(name)) + name
        directory += struct.pack('<QQ', offset, len(content)) + hashlib.md5(content).digest() + struct.pack('<I', 0)
    relative_to_file_base = 2
    header = b'GDPC' + struct.pack('<5I', fmt, major, minor, patch, relative_to_file_base)
    header += struct.pack('<QQ', file_base, file_base + len(data)) + b'\0' * 64
    with open(out, 'wb') as f:
        f.write(header + b'\0' * (file_base - len(header)) + data + directory)


class Output:
    def __init__(self):
        self.lock = threading.Lock()
        self.streams = {'out': [], 'err': []}
        self.done = threading.Event()
        self.why = 'timeout'

    def take(self, stream, start, lines):
        with self.lock:
            kept = self.streams.get(stream)
            if kept is None:
                return
            if len(kept) < start:
                kept.extend([''] * (start - len(kept)))
            kept[start:start + len(lines)] = lines


def serve(site, output):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                              **{'.wasm': 'application/wasm', '.js': 'application/javascript',
                                 '.pck': 'application/octet-stream'})

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def end_headers(self):
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
            self.send_header('Cache-Control', 'no-store')
            super().end_headers()

        def log_message(self, *args):
            pass

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
            try:
                message = json.loads(body.decode('utf-8')) if body else {}
            except ValueError:
                message = {}
            if self.path == '/lines':
                output.take(message.get('stream'), int(message.get('from', 0)),
                            [str(line) for line in message.get('lines', [])])
            elif self.path == '/done':
                output.why = str(message.get('why', 'done'))
                output.done.set()
            self.send_response(204)
            self.end_headers()

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def end_browser(browser):
    """Ends the browser's process group, which it leads from its own session."""
    if browser.poll() is not None:
        return
    for sig, wait in ((signal.SIGTERM, 3), (signal.SIGKILL, 3)):
        try:
            os.killpg(browser.pid, sig)
        except ProcessLookupError:
            return
        try:
            browser.wait(wait)
            return
        except subprocess.TimeoutExpired:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--engine', required=True)
    parser.add_argument('--script', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--timeout', type=float, default=90)
    parser.add_argument('--browser', default=shutil.which('chromium') or shutil.which('chromium-browser'))
    args = parser.parse_args()
    if not args.browser:
        sys.exit('run_engine.py: no chromium on PATH (give --browser)')

    site = os.path.join(args.work, 'site')
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    for name in ('index.js', 'index.wasm'):
        shutil.copy(os.path.join(args.engine, name), site)
    shutil.copy(os.path.join(HERE, 'runner.html'), site)
    with open(args.script, 'rb') as f:
        script = f.read()
    write_pack(os.path.join(args.engine, 'index.pck'), os.path.join(site, 'main.pck'),
               [('project.godot', PROJECT.encode()), ('main.tscn', SCENE.encode()), ('main.gd', script),
                ('.godot/global_script_class_cache.cfg', b'list=[]\n')])

    output = Output()
    server = serve(site, output)
    url = f'http://127.0.0.1:{server.server_address[1]}/runner.html'
    profile = os.path.join(args.work, 'profile')
    shutil.rmtree(profile, ignore_errors=True)
    command = [args.browser, '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
               '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
               '--disable-sync', '--disable-extensions', '--mute-audio', f'--user-data-dir={profile}']
    # Chromium refuses to start as root with its sandbox on; CI runs as root, users do not.
    if hasattr(os, 'geteuid') and os.geteuid() == 0:
        command.append('--no-sandbox')
    with open(os.path.join(args.work, 'browser.log'), 'wb') as log:
        browser = subprocess.Popen(command + [url], stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        deadline = time.monotonic() + args.timeout
        while not output.done.wait(0.2):
            if browser.poll() is not None:
                output.why = f'the browser ended with status {browser.returncode}'
                break
            if time.monotonic() > deadline:
                output.why = f'timeout after {args.timeout:g} s'
                break
    finally:
        end_browser(browser)
        server.shutdown()
        server.server_close()

    with output.lock:
        for stream, name in (('out', 'engine.out'), ('err', 'engine.err')):
            with open(os.path.join(args.work, name), 'w', encoding='utf-8') as f:
                f.writelines(line + '\n' for line in output.streams[stream])
    print(f'run_engine.py: the engine run ended: {output.why}', file=sys.stderr)
    return 0 if output.why in ('end line', 'exit 0') else 2


if __name__ == '__main__':
    sys.exit(main())
