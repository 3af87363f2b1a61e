"""A plug-in's round trip through Ardour 7, headless, as every format's test drives it.

Ardour runs in a home of its own (cache and configuration in a temporary folder, with a 32-bit
float WAV export preset); its Lua session tool runs ardour_render_and_reload.lua, which puts the
plug-in on a track, sets its parameters, exports a few seconds, saves the session, loads it again
and reports what it saw. What differs per format stays in the format's test: how Ardour finds the
plug-in, the values it sets, and how the saved state is checked.
"""

import argparse
import os
import shutil
import struct
import tempfile
import time
from collections import deque
from typing import NamedTuple

from host_test import Failure, run

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "ardour_render_and_reload.lua")
EXPORT_PRESETS = ("float_wav.format", "float_wav.preset")
PRESET_ID = "8d1e6a2f-4b7c-4f3a-a5d9-0c2b7e9f6a13"  # float_wav.preset: 32-bit float, no dither
SESSION_NAME = "tockwhirl3-roundtrip"
RATE = 48000


class ClickGrid(NamedTuple):
    """Where the exported clicks fall: SECONDS exported, the clicks alternately LONG_GAP and
    SHORT_GAP frames apart, at least MIN_GAPS gaps of them."""
    seconds: int
    long_gap: int
    short_gap: int
    min_gaps: int


# 120 bpm, Count 4 (four pulses, 2+2), quarter-note pulses, triplet feel on, Flavor 0 (no swing,
# every click at full level), as the VST 2 and VST 3 round trips set it. A pulse lasts
# 60 / 120 s = 24000 frames, and one frame more, since pulses are whole frames. Odd pulses click on
# the frame after their start; the triplet feel puts the even ones a third of the period late
# (7999.92 frames, so 8000). From click to click: 32000 frames, then 16002.
QUARTER_TRIPLETS_AT_120_BPM = ClickGrid(seconds=4, long_gap=24001 + 7999,
                                        short_gap=24001 - 7999, min_gaps=5)


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def parse_arguments(doc, positionals, scanner=None):
    """The test's command line: POSITIONALS, then --ardour-lua and, where Ardour must scan the
    plug-in, --scanner with SCANNER as its default. Fails naming what is missing when Ardour's
    Lua session tool or the scanner is not installed; options.ardour_lua is then the tool's
    path."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    for name in positionals:
        parser.add_argument(name)
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    if scanner is not None:
        parser.add_argument("--scanner", default=scanner)
    options = parser.parse_args()
    needed = [options.ardour_lua] + ([options.scanner] if scanner is not None else [])
    path = shutil.which(options.ardour_lua)
    if path is None or not all(os.access(program, os.X_OK) for program in needed[1:]):
        raise Failure("Ardour 7 is not installed (need %s; Debian package ardour)"
                      % " and ".join(needed))
    options.ardour_lua = path
    return options


class Report:
    """What the session script printed, one fact a line."""

    def __init__(self, lines):
        self.lines = lines

    def values(self, fact):
        """The parameter values of the lines "FACT INDEX VALUE", in parameter order."""
        return [float(line.split()[2]) for line in self.lines if line.startswith(fact + " ")]

    def fields(self, fact):
        """The words after FACT of each line that reports it."""
        return [line.split()[1:] for line in self.lines if line.startswith(fact + " ")]

    def check_restored(self, wanted):
        """Ardour read back exactly the values set, as the 32-bit floats plug-ins hold."""
        restored = self.values("restored")
        print("restored values:", restored)
        if restored != [as_float32(v) for v in wanted]:
            raise Failure("Ardour restored %s; expected %s" % (restored, wanted))


def run_session_script(command, env):
    """Runs a session script (COMMAND: the Lua session tool, the script and its arguments) in
    ENV; returns its Report once it has run to its end without an error."""
    result = run(command, env, 300)
    lines = result.stdout.splitlines()
    errors = [line for line in lines if line.startswith("error:")]
    if errors or result.returncode != 0 or "done" not in lines:
        raise Failure("the Ardour session failed (exit %d): %s\n%s%s"
                      % (result.returncode, "; ".join(errors), result.stdout, result.stderr))
    return Report(lines)


class ArdourHome:
    """A private Ardour home in a temporary folder (PREFIX names it), so that Ardour sees only
    the plug-in the test gives it: its cache and configuration (with the export preset), the
    session and the export folders. A context manager: the folder goes at its end."""

    def __init__(self, prefix):
        self.folder = tempfile.TemporaryDirectory(prefix=prefix)
        self.work = work = self.folder.name
        self.cache = os.path.join(work, "cache")
        self.config = os.path.join(work, "config")
        self.export = os.path.join(work, "export")
        # Ardour makes the session folder itself and refuses one that is already there.
        self.session = os.path.join(work, "session")
        export_presets = os.path.join(self.config, "ardour7", "export")
        for folder in (self.cache, export_presets, self.export):
            os.makedirs(folder)
        for name in EXPORT_PRESETS:
            shutil.copy(os.path.join(HERE, name), export_presets)
        self.env = dict(os.environ, XDG_CACHE_HOME=self.cache, XDG_CONFIG_HOME=self.config)
        self.env.pop("DISPLAY", None)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.folder.cleanup()

    @property
    def session_file(self):
        return os.path.join(self.session, SESSION_NAME + ".ardour")

    @property
    def export_file(self):
        return os.path.join(self.export, "clicks.wav")

    def install(self, plugin, folder_name, name, path_variables):
        """Copies PLUGIN (a file or a bundle folder) into WORK/FOLDER_NAME as NAME, which each of
        PATH_VARIABLES then names for Ardour; returns the copy's path.

        Ardour ignores a cache entry that is not newer than the plug-in: a copy made in the same
        second as the scan would vanish, so the copy is dated a minute back."""
        folder = os.path.join(self.work, folder_name)
        os.makedirs(folder)
        copy = os.path.join(folder, name)
        if os.path.isdir(plugin):
            shutil.copytree(plugin, copy)
        else:
            shutil.copy(plugin, copy)
        a_minute_ago = time.time() - 60
        for parent, _, files in os.walk(copy):
            for file in files:
                os.utime(os.path.join(parent, file), (a_minute_ago, a_minute_ago))
        if not os.path.isdir(copy):
            os.utime(copy, (a_minute_ago, a_minute_ago))
        self.env.update({variable: folder for variable in path_variables})
        return copy

    def scan(self, scanner, plugin, entry, key):
        """Runs one of Ardour's scanners on PLUGIN, which fills the cache Ardour reads. Returns
        the scanner's output and the KEY attribute of its cache line <ENTRY ...> (None when it
        wrote none)."""
        env = dict(self.env, LD_LIBRARY_PATH=os.path.dirname(scanner))
        result = run([scanner, "-f", "-v", plugin], env, 60)
        output = result.stdout + result.stderr
        for line in output.splitlines():
            if "<%s " % entry in line and ' %s="' % key in line:
                return output, line.split(' %s="' % key, 1)[1].split('"', 1)[0]
        return output, None

    def round_trip(self, ardour_lua, plugin_type, plugin_id, grid, values):
        """Runs the session script on the plug-in of that type (a name of ARDOUR.PluginType)
        and ID with VALUES set, exporting GRID.seconds. Returns its report once it has run to
        its end without an error, restored VALUES exactly and exported clicks on GRID."""
        report = run_session_script([ardour_lua, SCRIPT, self.session, SESSION_NAME, self.export,
                                     plugin_type, plugin_id, PRESET_ID, str(RATE),
                                     str(grid.seconds)] + ["%.9g" % v for v in values], self.env)
        report.check_restored(values)
        check_clicks(self.export_file, grid)
        return report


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


def click_onsets(samples, difference=1, quiet=2000, rise=8.0, gap=5001, silence=1e-12):
    """Frames where a click sets in: the signal's DIFFERENCE (1, the step from one frame to the
    next; 2, its bend) leaps RISE times above every one in the QUIET frames before it. The file's
    first QUIET frames have no quiet stretch before them (the export starts wherever the clock
    stands) and are skipped; so are the click's own swings, up to GAP frames after its onset. A
    sliding maximum keeps it linear."""
    onsets = []
    window = deque()  # (frame, difference) of the frames before, the differences falling
    next_frame = quiet
    for i in range(difference, len(samples)):
        if difference == 1:
            change = abs(samples[i] - samples[i - 1])
        else:
            change = abs(samples[i] - 2.0 * samples[i - 1] + samples[i - 2])
        if i >= next_frame:
            while window and window[0][0] + quiet < i:
                window.popleft()
            before = window[0][1] if window else 0.0
            if change >= silence and change > rise * before:
                onsets.append(i)
                next_frame = i + gap
        while window and window[-1][1] <= change:
            window.pop()
        window.append((i, change))
    return onsets


def check_clicks(path, grid):
    """The exported stereo file is GRID.seconds long and clicks on both channels at once, on
    GRID."""
    rate, channels, data = read_float_wav(path)
    if (rate, channels) != (RATE, 2):
        raise Failure("exported %d Hz, %d channels; expected %d Hz, 2" % (rate, channels, RATE))
    if len(data[0]) != grid.seconds * RATE:
        raise Failure("exported %d frames; expected %d" % (len(data[0]), grid.seconds * RATE))
    onsets = click_onsets(data[0])
    if click_onsets(data[1]) != onsets:
        raise Failure("the two channels click at different frames")
    gaps = [b - a for a, b in zip(onsets, onsets[1:])]
    print("click onsets:", onsets)
    print("gaps:", gaps)
    if len(gaps) < grid.min_gaps or set(gaps) != {grid.long_gap, grid.short_gap} or \
            any(a == b for a, b in zip(gaps, gaps[1:])):
        raise Failure("clicks do not alternate %d and %d frames apart: %s"
                      % (grid.long_gap, grid.short_gap, gaps))
