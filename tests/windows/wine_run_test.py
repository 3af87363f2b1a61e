#!/usr/bin/env python3
"""Tests the Wine runner with a probe program of this build tree's architecture.

    wine_run_test.py PROBE.exe RUNNER [RUNNER ARGS...]

The runner must pass arguments and exit status through, and must refuse, with a non-zero status
and a message, to run a program whose Wine loader is missing, instead of reporting a pass.
"""
import os
import subprocess
import sys
import tempfile

LOADERS = {  # the Wine pieces of each architecture, below the root
    "x86-64": ["usr/lib/wine/wine64", "usr/lib/wine/wineserver64",
               "usr/lib/x86_64-linux-gnu/wine/x86_64-windows"],
    "i386": ["usr/lib/wine/wine", "usr/lib/wine/wineserver32",
             "usr/lib/i386-linux-gnu/wine/i386-windows"],
}


def machine_of(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little")
    return {0x8664: "x86-64", 0x014C: "i386"}[int.from_bytes(data[pe + 4:pe + 6], "little")]


def run(command, root=None):
    env = dict(os.environ)
    if root is not None:
        env["TW3_WINE_ROOT"] = root
    return subprocess.run(command, capture_output=True, text=True, env=env, timeout=120)


def main():
    probe, runner = sys.argv[1], sys.argv[2:]
    machine = machine_of(probe)
    other = "i386" if machine == "x86-64" else "x86-64"
    failures = []

    def expect(what, ok, result):
        if not ok:
            failures.append(f"{what}: status {result.returncode}, stdout {result.stdout!r}, "
                            f"stderr {result.stderr!r}")

    for status in (0, 1, 42):
        result = run(runner + [probe, str(status), "two words", "x"])
        lines = result.stdout.replace("\r\n", "\n").splitlines()
        expect(f"exit status {status} and arguments pass through",
               result.returncode == status and lines == [str(status), "two words", "x"], result)
    result = run(runner + [probe, "abort"])
    expect("abort() is a failure", result.returncode == 3, result)

    with tempfile.TemporaryDirectory() as root:
        # A machine with no Wine at all.
        result = run(runner + [probe, "0"], root)
        expect("no Wine: refused", result.returncode == 127 and "missing" in result.stderr, result)
        # A machine with the other architecture's Wine only: the case that would "pass" unrun.
        for piece in LOADERS[other]:
            os.makedirs(os.path.dirname(os.path.join(root, piece)), exist_ok=True)
            os.symlink("/" + piece, os.path.join(root, piece))
        result = run(runner + [probe, "0"], root)
        expect(f"only {other} Wine: refused", result.returncode == 127 and
               "missing" in result.stderr and "0" not in result.stdout.split(), result)

    result = run(runner + [__file__])
    expect("a file that is no Windows program: refused", result.returncode == 126, result)

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"the runner passed the {machine} probe's status and arguments through, and refused "
              f"to run it without its Wine loader")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
