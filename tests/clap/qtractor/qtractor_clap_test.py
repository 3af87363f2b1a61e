#!/usr/bin/env python3
"""Tockwhirl3.clap in Qtractor 0.9.31, headless.

    qtractor_clap_test.py CLAP_FILE --seq-stand-in LIBRARY

1. Qtractor's scanner lists the plug-in: 2:2 audio, five parameters or more, a saved state.
2. A hand-written session with the plug-in on a monitored track (Tempo 80, Count 0, Tuple 4,
   Follow host off: not where the plug-in starts; the state as Qtractor keeps it, no parameter
   list) is opened through an NSM server of this script's own, on a JACK dummy server at 48 kHz;
   a few seconds of Qtractor's master output are recorded with jack_rec, and every click begins
   on the predicted grid (one pulse every 36001 frames).
3. Qtractor skips an NSM save of a clean session, and nothing headless changes a value of the
   plug-in (Qtractor's parameter list is not applied to a plug-in with a state). What does make
   the session dirty is a JACK session save (jack_session_notify) into another folder: Qtractor
   writes the whole session there. The NSM save that follows rewrites session.qtr itself. Both
   files must carry the plug-in, its state as the plug-in wrote it back (decoded: the same seven
   values) and the parameter values Qtractor read from it (Tempo 80 ...).
4. Qtractor closed, the rewritten session is reopened and plays the same grid again.

No desktop: Qt's offscreen platform; where the machine has no ALSA sequencer the stand-in
library is preloaded into Qtractor. Each host run is tried twice before it counts as failed.
"""
import argparse
import base64
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "support", "hosts"))
from host_test import Failure, run, run_main  # noqa: E402

SCANNER = "/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan"
RATE = 48000
PERIOD = 1024
# Tempo 80 (0.2), Count 0, Tuple 4 (0.25), Triplet off, Flavor 0.5, Follow host off, Bypass off:
# a free click, one pulse a quarter note, every pulse alike. The plug-in starts at another Count
# and Tuple with Follow host on, so a saved state holding these came from the loaded session.
STATE = struct.pack("<7f", 0.2, 0.0, 0.25, 0.0, 0.5, 0.0, 0.0)
# The same values as Qtractor lists them, in the plug-in's own units.
PARAMETERS = {"Tempo": 80.0, "Count": 0.0, "Tuple": 4.0, "Triplet": 0.0, "Flavor": 0.5,
              "Follow host": 0.0, "Bypass": 0.0}
# A free pulse ends on the frame that carries its count past 60 * 48000 / 80 = 36000 frames.
FRAMES_PER_PULSE = 60 * RATE // 80 + 1


def require_programs():
    missing = [p for p in ("qtractor", "jackd", "jack_rec", "jack_lsp") if shutil.which(p) is None]
    if not os.access(SCANNER, os.X_OK):
        missing.append(SCANNER)
    if missing:
        raise Failure("missing %s: scripts/install-deps installs qtractor and jackd2" % missing)


def scan(plugin):
    try:
        result = subprocess.run([SCANNER], input="CLAP:%s\n" % plugin, capture_output=True,
                                text=True, timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the scanner did not finish within 30 s")
    lines = [l for l in result.stdout.splitlines() if l.startswith("CLAP|")]
    if len(lines) != 1:
        raise Failure("the scanner listed %r (stderr %r)" % (result.stdout, result.stderr))
    fields = lines[0].split("|")
    name, audio, controls, flags = fields[1], fields[2], fields[4], fields[5].split(",")
    if name != "Tockwhirl3" or audio != "2:2" or "EXT" not in flags:
        raise Failure("the scanner's line: %s" % lines[0])
    if int(controls.split(":")[0]) < 5:
        raise Failure("the scanner counts %s control ports" % controls)
    print("scanner:", lines[0])


def state_blob(state):
    """The state as Qtractor keeps it: base64 of Qt's qCompress (big-endian length, zlib)."""
    return base64.b64encode(struct.pack(">I", len(state)) + zlib.compress(state)).decode()


def state_of_blob(blob):
    raw = base64.b64decode("".join(blob.split()))
    return zlib.decompress(raw[4:])


def write_session(folder, plugin):
    with open(os.path.join(folder, "session.qtr"), "w") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE qtractorSession>
<session name="session" version="0.9.31">
 <properties>
  <directory>%s</directory>
  <sample-rate>%d</sample-rate>
 </properties>
 <tracks>
  <track name="Click" type="audio">
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>1</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <plugins>
    <plugin type="CLAP">
     <filename>%s</filename>
     <index>0</index>
     <label>Tockwhirl3</label>
     <activated>1</activated>
     <configs>
      <config key="state">%s</config>
     </configs>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>
""" % (folder, RATE, plugin, state_blob(STATE)))


def check_saved(file, label):
    """FILE as Qtractor wrote it: the plug-in, its state and its parameter values."""
    text = open(file).read()
    if 'type="CLAP"' not in text or "Tockwhirl3.clap" not in text:
        raise Failure("%s lost the plug-in" % label)
    if "<devices>" not in text:
        raise Failure("%s is not a session Qtractor wrote: %s" % (label, text[:400]))
    found = re.search(r'<config key="state">([^<]*)</config>', text)
    if found is None:
        raise Failure("%s carries no state of the plug-in" % label)
    state = state_of_blob(found.group(1))
    if state != STATE:
        raise Failure("%s: the state %r" % (label, struct.unpack("<%df" % (len(state) // 4), state)
                                            if len(state) % 4 == 0 else state))
    # Qtractor writes the two attributes in either order.
    listed = {}
    for attributes, value in re.findall(r"<param ([^>]*)>([^<]*)</param>", text):
        name = re.search(r'name="([^"]*)"', attributes)
        listed[name.group(1) if name else attributes] = float(value)
    if listed != PARAMETERS:
        raise Failure("%s lists the parameters %r" % (label, listed))
    print("%s: the state and parameters as loaded" % label)


class NsmServer:
    """Just enough of an NSM server: answers the announce, opens a session, saves it."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.5)
        self.url = "osc.udp://127.0.0.1:%d/" % self.sock.getsockname()[1]
        self.peer = None
        self.replies = []
        self.lock = threading.Lock()

    @staticmethod
    def _pad(b):
        return b + b"\0" * (4 - len(b) % 4)

    def send(self, address, *args):
        tags = "," + "".join("i" if isinstance(a, int) else "s" for a in args)
        data = self._pad(address.encode()) + self._pad(tags.encode())
        for a in args:
            data += struct.pack(">i", a) if isinstance(a, int) else self._pad(a.encode())
        self.sock.sendto(data, self.peer)

    @staticmethod
    def _parse(data):
        def string(at):
            end = data.index(b"\0", at)
            return data[at:end].decode(errors="replace"), (end + 4) & ~3
        address, at = string(0)
        tags, at = string(at)
        args = []
        for t in tags[1:]:
            if t == "s":
                s, at = string(at)
                args.append(s)
            elif t in "if":
                args.append(struct.unpack(">" + t, data[at:at + 4])[0])
                at += 4
        return address, args

    def wait(self, predicate, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            try:
                data, peer = self.sock.recvfrom(65536)
            except socket.timeout:
                continue
            address, args = self._parse(data)
            if address == "/nsm/server/announce":
                self.peer = peer
            if predicate(address, args):
                return args
        raise Failure("Qtractor did not %s within %d s" % (what, seconds))


class Session:
    """jackd, then Qtractor under the NSM server on one session folder; both ended on leaving."""

    def __init__(self, folder, home, stand_in, jack_name):
        self.folder, self.home, self.stand_in, self.jack_name = folder, home, stand_in, jack_name
        self.jackd = self.qtractor = None

    def __enter__(self):
        try:
            return self._start()
        except BaseException:
            self.__exit__()
            raise

    def _start(self):
        env = dict(os.environ, JACK_DEFAULT_SERVER=self.jack_name, HOME=self.home)
        self.env = env
        self.jackd = subprocess.Popen(
            ["jackd", "--no-realtime", "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD)],
            env=env, stdin=subprocess.DEVNULL, stdout=open(os.path.join(self.home, "jackd.txt"), "a"),
            stderr=subprocess.STDOUT)
        end = time.time() + 15
        while "system:playback_1" not in run(["jack_lsp"], env, 10).stdout:
            if time.time() > end or self.jackd.poll() is not None:
                raise Failure("the JACK dummy server did not start")
            time.sleep(0.2)
        time.sleep(3.0)  # Qtractor connecting to a server that is still starting up crashes
        self.nsm = NsmServer()
        qenv = dict(env, NSM_URL=self.nsm.url, QT_QPA_PLATFORM="offscreen")
        if not os.path.exists("/dev/snd/seq"):
            qenv["LD_PRELOAD"] = self.stand_in
        self.log = open(os.path.join(self.home, "qtractor-output.txt"), "a")
        self.qtractor = subprocess.Popen(["qtractor"], env=qenv,
                                         stdout=self.log, stderr=self.log)
        self.nsm.wait(lambda a, _: a == "/nsm/server/announce", 30, "announce itself to NSM")
        self.nsm.send("/reply", "/nsm/server/announce", "ready", "tw3", "server-control:")
        self.nsm.send("/nsm/client/open", self.folder, "session", "nTW3")
        self.nsm.wait(lambda a, args: a == "/reply" and args[:1] == ["/nsm/client/open"], 30,
                      "open the session")
        return self

    def record(self, seconds):
        # The client is named after its NSM client ID.
        ports = ["nTW3:Master/out_1", "nTW3:Master/out_2"]
        end = time.time() + 15
        while not all(p in run(["jack_lsp"], self.env, 10).stdout for p in ports):
            if time.time() > end:
                raise Failure("Qtractor's master outputs did not appear: %s; it said: %s"
                              % (run(["jack_lsp"], self.env, 10).stdout.split(),
                                 open(self.log.name).read()[-2000:]))
            time.sleep(0.2)
        time.sleep(1.0)  # the plug-in activated and processing
        file = os.path.join(self.folder, "recorded.wav")
        result = run(["jack_rec", "-f", file, "-d", str(seconds)] + ports, self.env, seconds + 20)
        if result.returncode != 0 or not os.path.exists(file):
            raise Failure("jack_rec failed: %s" % result.stderr)
        with wave.open(file) as w:
            frames = w.readframes(w.getnframes())
            width = w.getsampwidth()
        os.remove(file)
        if width != 2:
            raise Failure("jack_rec wrote %d-byte samples" % width)
        samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
        return samples[0::2]

    def save(self):
        self.nsm.send("/nsm/client/save")
        self.nsm.wait(lambda a, args: a == "/reply" and args[:1] == ["/nsm/client/save"], 30,
                      "save the session")

    def save_elsewhere(self, folder):
        """A JACK session save: Qtractor writes its session into FOLDER/<client ID>/."""
        result = run(["jack_session_notify", "save", folder + "/"], self.env, 30)
        if result.returncode != 0:
            raise Failure("jack_session_notify failed: %s" % result.stderr)
        self.nsm.wait(lambda a, _: a == "/nsm/client/is_dirty", 15,
                      "report its session dirty after the JACK session save")
        return os.path.join(folder, "nTW3", "session.qtr")

    def __exit__(self, *exc):
        for process in (self.qtractor, self.jackd):
            if process is None:
                continue
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def onsets(samples):
    """Where a click begins: a step between frames far above every step of the 64 before it."""
    found = []
    steps = [abs(samples[i] - samples[i - 1]) for i in range(1, len(samples))]
    for i in range(64, len(steps)):
        before = max(steps[i - 64:i])
        if steps[i] >= 4 and steps[i] > 8 * before and (not found or i - found[-1] >= 2000):
            found.append(i + 1)
    return found


def check_grid(samples, label):
    found = onsets(samples)
    if len(found) < 3:
        raise Failure("%s: %d clicks in %d frames" % (label, len(found), len(samples)))
    errors = [(b - a) - FRAMES_PER_PULSE for a, b in zip(found, found[1:])]
    print("%s: %d clicks; gaps minus %d frames: %s" % (label, len(found), FRAMES_PER_PULSE, errors))
    if max(abs(e) for e in errors) > 1:
        raise Failure("%s: clicks off the grid by %s frames" % (label, errors))


def with_retry(step, *args):
    try:
        return step(*args)
    except Failure as first:
        print("retrying after:", first)
        return step(*args)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("plugin")
    parser.add_argument("--seq-stand-in", required=True)
    args = parser.parse_args()
    require_programs()
    plugin = os.path.abspath(args.plugin)
    with_retry(scan, plugin)

    with tempfile.TemporaryDirectory(prefix="tw3-qtractor-") as scratch:
        home = os.path.join(scratch, "home")
        folder = os.path.join(scratch, "session")
        os.makedirs(home)
        os.makedirs(folder)
        write_session(folder, plugin)
        jack_name = "tw3-clap-%d" % os.getpid()

        elsewhere = os.path.join(scratch, "elsewhere")

        def first_run():
            shutil.rmtree(elsewhere, ignore_errors=True)
            os.makedirs(elsewhere)
            write_session(folder, plugin)
            with Session(folder, home, args.seq_stand_in, jack_name) as session:
                check_grid(session.record(3), "loaded session")
                check_saved(session.save_elsewhere(elsewhere), "the JACK session save")
                session.save()
            after = open(os.path.join(folder, "session.qtr")).read()
            if after == before:
                raise Failure("the NSM save of the dirty session left its file as it was")
            check_saved(os.path.join(folder, "session.qtr"), "the NSM save")

        def second_run():
            with Session(folder, home, args.seq_stand_in, jack_name) as session:
                check_grid(session.record(3), "reloaded session")

        before = open(os.path.join(folder, "session.qtr")).read()
        with_retry(first_run)
        with_retry(second_run)
    print("PASS")


if __name__ == "__main__":
    run_main(main)
