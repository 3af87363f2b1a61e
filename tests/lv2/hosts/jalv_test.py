#!/usr/bin/env python3
"""The plug-in in jalv, the console LV2 host for JACK, against a JACK server on its dummy driver.

A private JACK server starts (no sound card, no real-time scheduling); jalv loads the plug-in with
two controls set on its command line, takes a control change on its standard input, lists the
controls and exits when its input ends. Meanwhile jack_rec records the plug-in's outputs. The test
checks jalv's report, the plug-in's JACK ports, and that the recording holds the click on both
channels.

Usage: jalv_test.py BUNDLE_DIR PLUGIN_URI
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "support", "hosts"))
from host_test import Failure, run_main  # noqa: E402
from lv2_search_path import search_path_with_bundle  # noqa: E402

CLIENT = "tw3click"
RECORD_SECONDS = 2


def wait_for_server(env, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
            return
        time.sleep(0.2)
    raise Failure("the JACK server did not start")


def wait_for_ports(env, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        listed = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout
        if CLIENT + ":out_right" in listed:
            return listed.split()
        time.sleep(0.2)
    raise Failure("jalv's client never showed its ports")


def peak_levels(path):
    with wave.open(path) as recording:
        if recording.getnchannels() != 2 or recording.getsampwidth() != 2:
            raise Failure("jack_rec wrote %d channels of %d bytes"
                          % (recording.getnchannels(), recording.getsampwidth()))
        frames = recording.getnframes()
        data = recording.readframes(frames)
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    return frames, [max(abs(s) for s in samples[c::2]) / 32768.0 for c in range(2)]


def main():
    bundle, uri = sys.argv[1], sys.argv[2]
    missing = [p for p in ("jackd", "jalv", "jack_lsp", "jack_rec") if shutil.which(p) is None]
    if missing:
        raise Failure("not installed: %s (Debian packages jalv and jackd2)" % ", ".join(missing))
    with tempfile.TemporaryDirectory(prefix="tw3-jalv-") as work:
        server = "tw3-lv2-%d" % os.getpid()
        env = dict(os.environ, LV2_PATH=search_path_with_bundle(bundle, work),
                   JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1")
        env.pop("DISPLAY", None)
        jackd_log = open(os.path.join(work, "jackd.log"), "w")
        jackd = subprocess.Popen(["jackd", "-n", server, "--no-realtime", "-d", "dummy",
                                  "-r", "48000", "-p", "256"],
                                 env=env, stdout=jackd_log, stderr=subprocess.STDOUT)
        jalv = None
        try:
            wait_for_server(env)
            jalv = subprocess.Popen(["jalv", "-x", "-n", CLIENT, "-c", "tempo=133", "-c", "count=6",
                                     uri], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            ports = wait_for_ports(env)
            recording = os.path.join(work, "clicks.wav")
            rec = subprocess.run(["jack_rec", "-f", recording, "-d", str(RECORD_SECONDS),
                                  "-b", "16", CLIENT + ":out_left", CLIENT + ":out_right"],
                                 env=env, capture_output=True, text=True, timeout=30)
            jalv.stdin.write("tempo = 100\n")
            jalv.stdin.flush()
            time.sleep(0.5)
            jalv.stdin.write("controls\n")
            jalv.stdin.flush()
            time.sleep(0.5)
            output, _ = jalv.communicate(timeout=30)  # closes stdin: jalv exits by itself
        finally:
            if jalv is not None and jalv.poll() is None:
                jalv.kill()
            jackd.terminate()
            jackd.wait(timeout=30)
            jackd_log.close()

        print(output)
        expected_lines = ["Plugin:       " + uri, "Sample rate:  48000 Hz",
                          "Block length: 256 frames", "tempo = 133.000000", "count = 6.000000",
                          "tuple = 4.000000", "triplet = 0.000000", "flavor = 0.500000",
                          "> tempo = 100.000000", "Exiting..."]
        lines = [line.strip() for line in output.splitlines()]
        absent = [e for e in expected_lines if not any(line.startswith(e) for line in lines)]
        if absent:
            raise Failure("jalv did not report: %s" % absent)
        for word in ("error", "failed", "segmentation", "not supported"):
            if word in output.lower():
                raise Failure("jalv reported a problem (%r)" % word)
        for symbol in ("in_left", "in_right", "out_left", "out_right"):
            if CLIENT + ":" + symbol not in ports:
                raise Failure("JACK lists no port %s:%s" % (CLIENT, symbol))
        if rec.returncode != 0:
            raise Failure("jack_rec failed: %s%s" % (rec.stdout, rec.stderr))
        frames, peaks = peak_levels(recording)
        print("recorded %d frames, peaks %s" % (frames, peaks))
        if frames < RECORD_SECONDS * 48000 or min(peaks) < 0.1:
            raise Failure("the recording holds no click: %d frames, peaks %s" % (frames, peaks))
    print("jalv ran the plug-in on JACK's dummy driver as expected")


if __name__ == "__main__":
    run_main(main)
