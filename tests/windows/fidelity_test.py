#!/usr/bin/env python3
"""Renders one settings schedule through each VST deliverable and compares the samples bit for bit.

    fidelity_test.py --work DIR --native COMMAND_FILE [--windows COMMAND_FILE ...]

Each COMMAND_FILE, written by a build tree, holds the render command of that tree's plug-in, one
argument a line (a Windows tree names its Wine runner first).

The Windows DLLs share one C runtime and must agree with each other in every double-precision
sample. The native plug-in must agree with them too, apart from single samples a few units in the
last place apart where glibc's sine and mingw-w64's differ (see compare).

Single-precision output adds noise seeded from the C runtime's rand, which differs between glibc
and msvcrt; that noise lies below the resolution of a float wherever the click sounds, so there
the float samples must match too, and only the silent frames (click exactly 0) are left out.
"""
import argparse
import math
import os
import struct
import subprocess
import sys
from array import array

MAX_REPORTED = 5
MAX_SINE_ULPS = 4  # two sine evaluations, each one unit off, and a product rounded between
MAX_SINE_RUN = 3  # frames in a row that may differ by chance


class Render:
    def __init__(self, label, path):
        self.label = label
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] != b"TW3R":
            raise ValueError(f"{path}: not a render")
        (self.frames,) = struct.unpack_from("<I", data, 4)
        n = self.frames
        expected = 8 + n * (2 * 8 + 2 * 4)
        if len(data) != expected:
            raise ValueError(f"{path}: {len(data)} bytes, expected {expected}")
        double_bytes = data[8:8 + 16 * n]
        float_bytes = data[8 + 16 * n:]
        self.double_bits = array("Q", double_bytes)   # left then right
        self.doubles = array("d", double_bytes)
        self.float_bits = array("I", float_bytes)     # left then right
        self.floats = array("f", float_bytes)


def render(label, command, work):
    output = os.path.join(work, label + ".raw")
    result = subprocess.run(command + [output], capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        raise RuntimeError(f"{label}: render failed with status {result.returncode}:\n"
                           f"{result.stdout}{result.stderr}")
    return Render(label, output)


def channel_frame(index, frames):
    return ("left" if index < frames else "right"), index % frames


def last_bits_apart(a, b):
    """Two doubles of one sign at most MAX_SINE_ULPS units in the last place apart."""
    return (a ^ b) >> 63 == 0 and abs(a - b) <= MAX_SINE_ULPS


def compare(reference, other, sine_differences):
    """The differences of `other` from `reference`, as text lines; empty when they agree.

    With sine_differences, a double sample may lie a few units in the last place from the
    reference's: the click is sin((sin(phase) * envelope) * 5.0) of a phase and an envelope that
    both builds compute alike, and glibc's and mingw-w64's sines differ in the last bit for about
    one argument in a thousand (each is off the correctly rounded value for some arguments). The
    inner difference, scaled by the outer sine, and the outer one can add up to a few units.
    Nothing feeds the sample back into the engine's state, so such a difference stays alone in
    its frame. A fault in the arithmetic shows as larger differences, as runs of frames, or as
    many frames.
    """
    if other.frames != reference.frames:
        return [f"{other.label}: {other.frames} frames, {reference.label} {reference.frames}"]
    n = reference.frames
    problems = []
    differing = [i for i in range(2 * n) if other.double_bits[i] != reference.double_bits[i]]
    allowed = set()
    if sine_differences:
        allowed = {i for i in differing
                   if last_bits_apart(other.double_bits[i], reference.double_bits[i])}
    faults = [i for i in differing if i not in allowed]
    for i in faults[:MAX_REPORTED]:
        channel, frame = channel_frame(i, n)
        problems.append(f"{other.label}: double {channel} frame {frame}: {other.doubles[i]!r} "
                        f"({other.double_bits[i]:#018x}), {reference.label} "
                        f"{reference.doubles[i]!r} ({reference.double_bits[i]:#018x})")
    if faults:
        problems.append(f"{other.label}: {len(faults)} double samples differ")

    sounding = sum(1 for x in reference.doubles[:n] if x != 0.0)
    if allowed:
        frames = sorted({i % n for i in allowed})
        longest = run = 1
        for previous, frame in zip(frames, frames[1:]):
            run = run + 1 if frame == previous + 1 else 1
            longest = max(longest, run)
        if len(frames) * 100 > sounding:
            problems.append(f"{other.label}: {len(frames)} of {sounding} sounding frames differ "
                            f"in the last bit, more than the sines of two libraries do")
        if longest > MAX_SINE_RUN:
            problems.append(f"{other.label}: {longest} frames in a row differ in the last bit: "
                            f"a difference carried in the state, not one sine's")
        ulps = [abs(other.double_bits[i] - reference.double_bits[i]) for i in allowed]
        print(f"{other.label}: {len(frames)} of {sounding} sounding frames at most {max(ulps)} "
              f"units in the last place from {reference.label} (library sine), longest run "
              f"{longest}")

    # The float path's noise is seeded from rand, so silent frames differ; where the click
    # sounds the noise lies below a float's resolution.
    compared = [i for i in range(2 * n)
                if reference.doubles[i % n] != 0.0
                and other.double_bits[i % n] == reference.double_bits[i % n]]
    floats = [i for i in compared if other.float_bits[i] != reference.float_bits[i]]
    print(f"{other.label}: {len(compared)} sounding float samples compared with {reference.label}")
    for i in floats[:MAX_REPORTED]:
        channel, frame = channel_frame(i, n)
        problems.append(f"{other.label}: float {channel} frame {frame} (click "
                        f"{reference.doubles[i % n]!r}): {other.floats[i]!r} "
                        f"({other.float_bits[i]:#010x}), {reference.label} {reference.floats[i]!r} "
                        f"({reference.float_bits[i]:#010x})")
    if floats:
        problems.append(f"{other.label}: {len(floats)} sounding float samples differ")
    return problems


def unusable(r):
    """What makes a render unfit to compare: values no host may receive, or no click at all."""
    problems = []
    if not all(math.isfinite(x) for x in r.doubles) or not all(math.isfinite(x) for x in r.floats):
        problems.append(f"{r.label}: a sample is not finite")
    if sum(1 for x in r.doubles[:r.frames] if x != 0.0) < r.frames // 10:
        problems.append(f"{r.label}: the click sounds in fewer than a tenth of the frames")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--windows", action="append", default=[])
    args = parser.parse_args()
    if not args.windows:
        parser.error("nothing to compare: name at least one Windows build tree's command file")
    os.makedirs(args.work, exist_ok=True)

    def render_of(path):
        if not os.path.exists(path):
            raise SystemExit(f"{path} is missing: configure and build that tree first "
                             f"(cmake --workflow --preset mingw64, mingw32)")
        with open(path) as f:
            command = [line for line in f.read().splitlines() if line]
        return render(os.path.splitext(os.path.basename(command[-1]))[0], command, args.work)

    native = render_of(args.native)
    windows = [render_of(path) for path in args.windows]
    problems = []
    for r in [native] + windows:
        problems += unusable(r)
    for other in windows[1:]:
        problems += compare(windows[0], other, sine_differences=False)
    problems += compare(windows[0], native, sine_differences=True)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{', '.join(r.label for r in windows)} agree bit for bit in all {native.frames} frames "
          f"of double precision and in every sounding frame of single precision; "
          f"{native.label} agrees with them up to the library sines' last bits")
    return 0


if __name__ == "__main__":
    sys.exit(main())
