#!/usr/bin/env python3
"""Renders one settings schedule through the Audio Unit of two processors and compares the samples.

    arch_fidelity_test.py --work DIR --reference LABEL COMMAND_FILE --other LABEL COMMAND_FILE

Each COMMAND_FILE, written by a build tree, holds the render command of that tree's Audio Unit
(render_au_schedule), one argument a line; an emulated tree names its emulator first.

A render holds the unit's single-precision output and, beside it, the click in double precision
as that processor's engine computes it from the unit's settings. The clicks must agree under the
rule of the Windows comparison (tests/windows/fidelity_test.py): identical except for single frames
a few units in the last place apart, where the C libraries' sines differ. Wherever the clicks
agree, the unit's samples must agree bit for bit: where the click sounds, and where it is silent
and the output is the 80-bit noise alone, which the x86 unit computes and other processors
reproduce in software.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
import fidelity_test  # noqa: E402  (the comparison rule shared with the Windows deliverables)


def report_sine_figure(reference, other):
    """The figure of the Windows comparison, printed also when no frame differs."""
    n = reference.frames
    frames = {i % n for i in range(2 * n) if other.double_bits[i] != reference.double_bits[i]}
    sounding = sum(1 for x in reference.doubles[:n] if x != 0.0)
    print(f"{other.label}: {len(frames)} of {sounding} sounding frames differ from "
          f"{reference.label} in the double-precision click (library sine)")


def silent_noise_problems(reference, other):
    """The frames where both clicks are the same silence: the noise alone must agree too."""
    n = reference.frames
    silent = [i for i in range(2 * n)
              if reference.doubles[i % n] == 0.0
              and other.double_bits[i % n] == reference.double_bits[i % n]]
    differing = [i for i in silent if other.float_bits[i] != reference.float_bits[i]]
    print(f"{other.label}: {len(silent)} silent float samples (noise alone) compared with "
          f"{reference.label}")
    problems = []
    for i in differing[:fidelity_test.MAX_REPORTED]:
        channel, frame = fidelity_test.channel_frame(i, n)
        problems.append(f"{other.label}: noise {channel} frame {frame}: "
                        f"{other.float_bits[i]:#010x}, {reference.label} "
                        f"{reference.float_bits[i]:#010x}")
    if differing:
        problems.append(f"{other.label}: {len(differing)} silent float samples differ")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", required=True)
    parser.add_argument("--reference", nargs=2, metavar=("LABEL", "COMMAND_FILE"), required=True)
    parser.add_argument("--other", nargs=2, metavar=("LABEL", "COMMAND_FILE"), required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    def render_of(label, path):
        if not os.path.exists(path):
            raise SystemExit(f"{path} is missing: configure and build that tree first "
                             f"(cmake --workflow --preset aarch64)")
        with open(path) as f:
            command = [line for line in f.read().splitlines() if line]
        return fidelity_test.render(label, command, args.work)

    reference = render_of(*args.reference)
    other = render_of(*args.other)
    problems = fidelity_test.unusable(reference) + fidelity_test.unusable(other)
    problems += fidelity_test.compare(reference, other, sine_differences=True)
    report_sine_figure(reference, other)
    problems += silent_noise_problems(reference, other)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{other.label} agrees with {reference.label} in all {reference.frames} frames up to the "
          f"library sines' last bits, and bit for bit in every float sample where the clicks agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
