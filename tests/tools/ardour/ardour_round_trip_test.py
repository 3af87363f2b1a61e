#!/usr/bin/env python3
"""The plug-in in a real third-party host: Ardour 7, headless.

Ardour's scanner finds Tockwhirl3.so, its Lua session tool puts the plug-in on a track, sets the
five parameters, exports a few seconds, saves the session and loads it again. The test then checks
where the clicks fall in the exported file, the chunk Ardour saved, and the values it restored.

Usage: ardour_round_trip_test.py PLUGIN.so [--ardour-lua PROGRAM] [--scanner PROGRAM]
"""

import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
PRESET_ID = "8d1e6a2f-4b7c-4f3a-a5d9-0c2b7e9f6a13"  # float_wav.preset: 32-bit float, no dither
RATE = 48000
SECONDS = 4

# What the test sets, as normalised values, and what the plug-in makes of them: 120 bpm, Count 4
# (four pulses, 2+2), quarter-note pulses, triplet feel on, Flavor 0 (no swing, every click at
# full level). Each value lies mid-way in the run of values that shows the natural one.
WANTED = [0.40052, 0.13641, 0.26486, 1.0, 0.0]

# A pulse lasts 60 / 120 s = 24000 frames, and one frame more, since pulses are whole frames. Odd
# pulses click on the frame after their start; the triplet feel puts the even ones a third of the
# period late (7999.92 frames, so 8000). From click to click: 32000 frames, then 16002.
LONG_GAP = 24001 + 7999
SHORT_GAP = 24001 - 7999


class Failure(Exception):
    pass


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def run(command, env, timeout):
    try:
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not finish within %d s" % (command[0], timeout))


def scan(scanner, plugin, env):
    """Runs Ardour's scanner, which fills the cache Ardour reads; returns the plug-in's ID."""
    result = run([scanner, "-f", "-v", plugin], env, 60)
    for line in (result.stdout + result.stderr).splitlines():
        if "<VST2Info " in line and ' id="' in line:
            return line.split(' id="', 1)[1].split('"', 1)[0]
    raise Failure("Ardour's scanner found no VST 2.4 plug-in in %s:\n%s%s"
                  % (plugin, result.stdout, result.stderr))


def read_float_wav(path):
    """Frames of a 32-bit float WAV as (rate, channels, [channel samples])."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise Failure("%s is not a WAV file" % path)
    chunks = {}
    position = 12
    while position + 8 <= len(data):
        name = data[position:position + 4]
        size = struct.unpack("<I", data[position + 4:position + 8])[0]
        chunks[name] = data[position + 8:position + 8 + size]
        position += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", chunks[b"fmt "][:16])
    if tag != 3 or bits != 32:
        raise Failure("%s holds format %d with %d bits, not 32-bit float" % (path, tag, bits))
    samples = struct.unpack("<%df" % (len(chunks[b"data"]) // 4), chunks[b"data"])
    return rate, channels, [samples[c::channels] for c in range(channels)]


def click_onsets(samples, quiet=2000, rise=8.0, click=5000, silence=1e-12):
    """Frames where a click sets in: the step from one frame to the next leaps far above every
    step in the quiet stretch before it. The file's first frames have no quiet stretch before
    them (the export starts wherever the clock stands) and are skipped."""
    steps = [0.0] + [abs(samples[i] - samples[i - 1]) for i in range(1, len(samples))]
    onsets = []
    frame = quiet
    while frame < len(samples):
        step = steps[frame]
        if step >= silence and step > rise * steps[frame - 1] \
                and step > rise * max(steps[frame - quiet:frame]):
            onsets.append(frame)
            frame += click
        frame += 1
    return onsets


def check_clicks(path):
    rate, channels, data = read_float_wav(path)
    if (rate, channels) != (RATE, 2):
        raise Failure("exported %d Hz, %d channels; expected %d Hz, 2" % (rate, channels, RATE))
    if len(data[0]) != SECONDS * RATE:
        raise Failure("exported %d frames; expected %d" % (len(data[0]), SECONDS * RATE))
    onsets = click_onsets(data[0])
    if click_onsets(data[1]) != onsets:
        raise Failure("the two channels click at different frames")
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    print("click onsets:", onsets)
    print("gaps:", gaps)
    if len(gaps) < 5 or set(gaps) != {LONG_GAP, SHORT_GAP} or \
            any(a == b for a, b in zip(gaps, gaps[1:])):
        raise Failure("clicks do not alternate %d and %d frames apart: %s"
                      % (LONG_GAP, SHORT_GAP, gaps))


def check_saved_chunk(session_file):
    """The session file holds the plug-in's 20-byte chunk: the five values as little-endian
    floats."""
    root = ElementTree.parse(session_file).getroot()
    chunks = [p.find("lxvst/chunk") for p in root.iter("Processor") if p.get("type") == "lxvst"]
    if len(chunks) != 1 or chunks[0] is None:
        raise Failure("the saved session holds no chunk for the plug-in")
    chunk = base64.b64decode(chunks[0].text)
    values = list(struct.unpack("<5f", chunk)) if len(chunk) == 20 else None
    print("saved chunk:", chunk.hex(), values)
    if values != [as_float32(v) for v in WANTED]:
        raise Failure("the saved chunk (%d bytes) holds %s" % (len(chunk), values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("plugin")
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    parser.add_argument("--scanner", default="/usr/lib/ardour7/ardour-vst-scanner")
    options = parser.parse_args()

    ardour_lua = shutil.which(options.ardour_lua)
    if ardour_lua is None or not os.access(options.scanner, os.X_OK):
        raise Failure("Ardour 7 is not installed (need %s and %s; Debian package ardour)"
                      % (options.ardour_lua, options.scanner))

    with tempfile.TemporaryDirectory(prefix="tw3-ardour-") as work:
        folders = {name: os.path.join(work, name)
                   for name in ("cache", "config", "vst", "session", "export")}
        # Ardour makes the session folder itself and refuses one that is already there.
        for name, folder in folders.items():
            if name != "session":
                os.makedirs(folder)
        export_presets = os.path.join(folders["config"], "ardour7", "export")
        os.makedirs(export_presets)
        for name in ("float_wav.format", "float_wav.preset"):
            shutil.copy(os.path.join(HERE, name), export_presets)

        # Ardour ignores a cache entry that is not newer than the plug-in: a copy made in the
        # same second as the scan would vanish, so the copy is dated a minute back.
        plugin = os.path.join(folders["vst"], os.path.basename(options.plugin))
        shutil.copy(options.plugin, plugin)
        a_minute_ago = time.time() - 60
        os.utime(plugin, (a_minute_ago, a_minute_ago))

        env = dict(os.environ, XDG_CACHE_HOME=folders["cache"], XDG_CONFIG_HOME=folders["config"],
                   LXVST_PATH=folders["vst"], VST_PATH=folders["vst"])
        env.pop("DISPLAY", None)
        scanner_env = dict(env, LD_LIBRARY_PATH=os.path.dirname(options.scanner))
        plugin_id = scan(options.scanner, plugin, scanner_env)
        print("scanned plug-in ID:", plugin_id)

        script = os.path.join(HERE, "render_and_reload.lua")
        result = run([ardour_lua, script, folders["session"], folders["export"], plugin_id,
                      PRESET_ID, str(SECONDS)] + ["%.9g" % v for v in WANTED], env, 300)
        lines = result.stdout.splitlines()
        errors = [line for line in lines if line.startswith("error:")]
        if errors or result.returncode != 0 or "done" not in lines:
            raise Failure("the Ardour session failed (exit %d): %s\n%s%s"
                          % (result.returncode, "; ".join(errors), result.stdout, result.stderr))

        restored = [float(line.split()[2]) for line in lines if line.startswith("restored ")]
        print("restored values:", restored)
        if restored != [as_float32(v) for v in WANTED]:
            raise Failure("Ardour restored %s; expected %s" % (restored, WANTED))

        check_saved_chunk(os.path.join(folders["session"], "tockwhirl3-roundtrip.ardour"))
        check_clicks(os.path.join(folders["export"], "clicks.wav"))
    print("Ardour loaded, set, rendered, saved and restored the plug-in as expected")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
