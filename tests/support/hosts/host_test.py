"""What every test that drives a third-party host program shares: a failure that says what went
wrong, programs run under a time limit, and a main that ends a failure with its message."""

import subprocess
import sys


class Failure(Exception):
    pass


def run(command, env, timeout):
    """Runs COMMAND to its end and returns its result, its output as text."""
    try:
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not finish within %d s" % (command[0], timeout))


def run_main(main):
    """Runs MAIN; a Failure ends the program with "FAIL: <message>" and exit status 1."""
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
