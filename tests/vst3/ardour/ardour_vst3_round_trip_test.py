#!/usr/bin/env python3
"""The VST 3 bundle in a real third-party host: Ardour 7, headless.

Ardour's VST 3 scanner finds Tockwhirl3.vst3, its Lua session tool puts the plug-in on a track,
reads how it describes the parameters, sets them, exports a few seconds, saves the session and
loads it again. The test then checks where the clicks fall in the exported file (the same grid
as the VST 2 round trip's), the state Ardour saved, and the values it restored.

Usage: ardour_vst3_round_trip_test.py BUNDLE.vst3 [--ardour-lua PROGRAM] [--scanner PROGRAM]
"""

import argparse
import base64
import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
VST2_TEST_DIR = os.path.join(HERE, "..", "..", "tools", "ardour")

# The VST 2 round trip's export preset (32-bit float WAV) and its click-grid check, which this
# test shares: the settings below give the same grid.
spec = importlib.util.spec_from_file_location(
    "vst2_round_trip", os.path.join(VST2_TEST_DIR, "ardour_round_trip_test.py"))
vst2 = importlib.util.module_from_spec(spec)
spec.loader.exec_module(vst2)
Failure = vst2.Failure

# Plain values, as Ardour sets them: Tempo and Flavor are continuous, so their plain value is the
# normalised one; Count, Tuple and Triplet are steps. 120 bpm, Count 4, quarter notes, triplet
# feel on, Flavor 0: the VST 2 round trip's settings.
WANTED = [0.40052, 4.0, 4.0, 1.0, 0.0]
# What the state holds: the normalised values, step k of N being k / N.
SAVED = [0.40052, 4.0 / 32, 4.0 / 16, 1.0, 0.0]
# How Ardour should see the parameters: (lower, upper, toggled, integer steps, number of steps).
DESCRIPTORS = [(0, 1, "false", "false", 0), (0, 32, "false", "true", 33),
               (0, 16, "false", "true", 17), (0, 1, "true", "false", 0),
               (0, 1, "false", "false", 0)]


def scan(scanner, bundle, env):
    """Runs Ardour's VST 3 scanner, which fills the cache Ardour reads; returns the class ID."""
    result = vst2.run([scanner, "-f", "-v", bundle], env, 60)
    output = result.stdout + result.stderr
    print(output.strip())
    if "Found Plugin: Tockwhirl3" not in output:
        raise Failure("Ardour's VST 3 scanner found no plug-in in %s" % bundle)
    for line in output.splitlines():
        if "<VST3Info " in line and ' uid="' in line:
            return line.split(' uid="', 1)[1].split('"', 1)[0]
    raise Failure("the scanner wrote no cache entry for %s" % bundle)


def check_saved_state(session_file, uid):
    """The session file holds Ardour's VST 3 state block: a header naming the class, then the
    component's 20 bytes and the controller's (the same 20 bytes, one object)."""
    root = ElementTree.parse(session_file).getroot()
    states = [p.find("vst3/chunk") for p in root.iter("Processor") if p.get("type") == "vst3"]
    if len(states) != 1 or states[0] is None:
        raise Failure("the saved session holds no VST 3 state for the plug-in")
    block = base64.b64decode(states[0].text)
    if block[:4] != b"VST3" or block[8:40].decode("ascii") != uid:
        raise Failure("the saved state block starts %r" % block[:40])
    entries = {}
    list_at = struct.unpack("<q", block[40:48])[0]
    if block[list_at:list_at + 4] != b"List":
        raise Failure("the saved state block has no chunk list at %d" % list_at)
    count = struct.unpack("<i", block[list_at + 4:list_at + 8])[0]
    for i in range(count):
        at = list_at + 8 + 20 * i
        name = block[at:at + 4].decode("ascii")
        offset, size = struct.unpack("<qq", block[at + 4:at + 20])
        entries[name] = block[offset:offset + size]
    expected = struct.pack("<5f", *SAVED)
    print("saved component state:", entries.get("Comp", b"").hex())
    print("saved controller state:", entries.get("Cont", b"").hex())
    if entries.get("Comp") != expected or entries.get("Cont") != expected:
        raise Failure("the saved states are %s; expected %s twice"
                      % ({k: v.hex() for k, v in entries.items()}, expected.hex()))


def check_descriptors(lines):
    found = [line.split()[1:] for line in lines if line.startswith("descriptor ")]
    seen = [(float(f[-5]), float(f[-4]), f[-3], f[-2], int(f[-1])) for f in found]
    print("descriptors (lower, upper, toggled, integer steps, steps):", seen)
    if seen != [(float(a), float(b), c, d, e) for a, b, c, d, e in DESCRIPTORS]:
        raise Failure("Ardour describes the parameters as %s; expected %s" % (seen, DESCRIPTORS))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bundle")
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    parser.add_argument("--scanner", default="/usr/lib/ardour7/ardour-vst3-scanner")
    options = parser.parse_args()

    ardour_lua = shutil.which(options.ardour_lua)
    if ardour_lua is None or not os.access(options.scanner, os.X_OK):
        raise Failure("Ardour 7 is not installed (need %s and %s; Debian package ardour)"
                      % (options.ardour_lua, options.scanner))

    with tempfile.TemporaryDirectory(prefix="tw3-ardour-vst3-") as work:
        folders = {name: os.path.join(work, name)
                   for name in ("cache", "config", "vst3", "session", "export")}
        # Ardour makes the session folder itself and refuses one that is already there.
        for name, folder in folders.items():
            if name != "session":
                os.makedirs(folder)
        export_presets = os.path.join(folders["config"], "ardour7", "export")
        os.makedirs(export_presets)
        for name in ("float_wav.format", "float_wav.preset"):
            shutil.copy(os.path.join(VST2_TEST_DIR, name), export_presets)

        # Ardour ignores a cache entry that is not newer than the module: the copy is dated a
        # minute back, so a scan in the same second still counts.
        bundle = os.path.join(folders["vst3"], "Tockwhirl3.vst3")
        shutil.copytree(options.bundle, bundle)
        a_minute_ago = time.time() - 60
        for folder, _, files in os.walk(bundle):
            for name in files:
                os.utime(os.path.join(folder, name), (a_minute_ago, a_minute_ago))

        env = dict(os.environ, XDG_CACHE_HOME=folders["cache"], XDG_CONFIG_HOME=folders["config"],
                   VST3_PATH=folders["vst3"])
        env.pop("DISPLAY", None)
        scanner_env = dict(env, LD_LIBRARY_PATH=os.path.dirname(options.scanner))
        uid = scan(options.scanner, bundle, scanner_env)
        print("scanned class ID:", uid)

        script = os.path.join(HERE, "render_and_reload.lua")
        result = vst2.run([ardour_lua, script, folders["session"], folders["export"], uid,
                           vst2.PRESET_ID, str(vst2.SECONDS)] + ["%.9g" % v for v in WANTED],
                          env, 300)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error:")]
        if errors or result.returncode != 0 or "done" not in lines:
            raise Failure("the Ardour session failed (exit %d): %s\n%s%s"
                          % (result.returncode, "; ".join(errors), result.stdout, result.stderr))

        check_descriptors(lines)
        expected = [vst2.as_float32(v) for v in WANTED]
        set_values = [float(line.split()[2]) for line in lines if line.startswith("set ")]
        restored = [float(line.split()[2]) for line in lines if line.startswith("restored ")]
        print("set values:", set_values)
        print("restored values:", restored)
        if set_values != expected or restored != expected:
            raise Failure("Ardour set %s and restored %s; expected %s"
                          % (set_values, restored, expected))

        check_saved_state(os.path.join(folders["session"], "tockwhirl3-vst3-roundtrip.ardour"),
                          uid)
        vst2.check_clicks(os.path.join(folders["export"], "clicks.wav"))
    print("Ardour scanned, loaded, set, rendered, saved and restored the VST 3 plug-in as expected")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
