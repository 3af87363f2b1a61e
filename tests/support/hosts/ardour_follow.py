"""Follow host in Ardour 7, headless, as every format's test drives it.

The session script ardour_follow.lua makes a session at a fractional tempo and a meter other than
4/4, puts the plug-in on a track with Follow host on, exports the range from the session start
at two sets of values (on-grid clicks, then the accents in full), saves and reloads. What is
checked comes from the exported sound alone: every click's first frame against the session's
grid, the loudest clicks against its bar lines, and the file's first frame against the stopped
pre-roll before it.
"""

import os

from ardour_session import PRESET_ID, RATE, as_float32, read_float_wav, run_session_script
from ardour_session import click_onsets as session_click_onsets
from host_test import Failure

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "ardour_follow.lua")
SESSION_NAME = "tockwhirl3-follow"


def run_follow_session(home, ardour_lua, plugin_type, plugin_id, seconds, tempo, meter,
                       grid_values, accent_values):
    """Runs the follow session script in HOME (an ArdourHome); returns its report once it has run
    to its end without an error and restored ACCENT_VALUES, the last values set."""
    command = [ardour_lua, SCRIPT, home.session, SESSION_NAME, home.export, plugin_type,
               plugin_id, PRESET_ID, str(RATE), str(seconds), repr(tempo), str(meter[0]),
               str(meter[1]), str(len(grid_values))]
    command += ["%.9g" % v for v in list(grid_values) + list(accent_values)]
    report = run_session_script(command, home.env)
    restored = report.values("restored")
    print("restored after reload:", restored)
    if restored != [as_float32(v) for v in accent_values]:
        raise Failure("Ardour restored %s; expected %s" % (restored, list(accent_values)))
    return report


def session_file(home):
    return os.path.join(home.session, SESSION_NAME + ".ardour")


def held_tempo(report):
    """The tempo (quarter notes per minute) and meter as Ardour holds them."""
    tempo, note = report.fields("tempo")[0]
    if int(note) != 4:
        raise Failure("Ardour's tempo counts %s notes, not quarters" % note)
    numerator, denominator = report.fields("meter")[0]
    return float(tempo), (int(numerator), int(denominator))


def click_onsets(samples):
    """Frames where a click sets in: the bend of the wave (its second difference) leaps far above
    every bend in the 500 frames before it. A click rings on into the next pulse as a slow, smooth
    wave whose bends are tiny, and a new click bends it at once, however softly it starts. After
    an onset the click's own swings are passed over."""
    return session_click_onsets(samples, difference=2, quiet=500, gap=5000)


def grid_of(tempo, meter, tuple_value, frames):
    """(exact frame, is a bar line) of every pulse of the session's grid from its start: pulse j
    of each bar at j pulse lengths after its bar line, the last cut by the next bar line."""
    bar = meter[0] * 4.0 / meter[1]
    pulse = 1.0 / max(tuple_value * 0.25, 0.125)
    frames_per_quarter = 60.0 / tempo * RATE
    grid = []
    line = 0.0
    while True:
        j = 0
        while j * pulse < bar - 1e-9:
            frame = (line + j * pulse) * frames_per_quarter
            if frame >= frames - 3:
                return grid
            grid.append((frame, j == 0))
            j += 1
        line += bar


def read_export(path, seconds):
    rate, channels, data = read_float_wav(path)
    if (rate, channels) != (RATE, 2) or len(data[0]) != seconds * RATE:
        raise Failure("exported %d Hz, %d channels, %d frames; expected %d Hz, 2, %d"
                      % (rate, channels, len(data[0]), RATE, seconds * RATE))
    return data


def check_on_grid(path, seconds, tempo, meter, tuple_value, tempo_heard=None):
    """Every click of the export begins on the first frame after its pulse's exact frame, within
    one frame, both channels alike, and no click sounds off the grid. Returns the errors.

    A format that carries the tempo in fewer bits than Ardour holds it (LV2's 32-bit float,
    TEMPO_HEARD) places the pulses by that tempo: over the export the grid it hears drifts from
    the session's by the difference, which is allowed beyond the frame."""
    left, right = read_export(path, seconds)
    onsets = click_onsets(left)
    if click_onsets(right) != onsets:
        raise Failure("the two channels click at different frames")
    # The detector needs quiet frames before a click: the first click, on the bar line at the
    # start, is the first frame of the file that carries sound.
    first = [i for i in range(4) if abs(left[i]) > 1e-12]
    if first and (not onsets or onsets[0] > 4):
        onsets = first[:1] + onsets
    grid = grid_of(tempo, meter, tuple_value, len(left))
    errors = []
    unmatched = list(onsets)
    for frame, _ in grid:
        near = [o for o in unmatched if abs(o - frame) <= 2.0]
        if not near:
            raise Failure("no click for the pulse at frame %.3f; clicks near it: %s"
                          % (frame, [o for o in onsets if abs(o - frame) < 50000]))
        errors.append(near[0] - frame)
        unmatched.remove(near[0])
    if unmatched:
        raise Failure("clicks off the session's grid at frames %s" % unmatched[:10])
    heard = tempo if tempo_heard is None else tempo_heard
    drift = abs(tempo - heard) / tempo * len(left)
    print("%d clicks on the grid; onset minus exact frame %.3f .. %.3f; the tempo as the plug-in"
          " hears it drifts %.3f frames over the export" % (len(errors), min(errors), max(errors),
                                                            drift))
    if min(errors) <= -drift - 1e-6 or max(errors) > 1.0 + drift + 1e-6:
        raise Failure("clicks lie more than a frame from the grid: %.3f .. %.3f"
                      % (min(errors), max(errors)))
    return errors


def check_accents(path, seconds, tempo, meter, tuple_value):
    """With the accents in full, every bar line's click is as loud as the loudest (within 2 %),
    and the bar's other clicks are softer."""
    left, _ = read_export(path, seconds)
    first = [i for i in range(4) if abs(left[i]) > 1e-12]
    onsets = first[:1] + click_onsets(left)
    peaks = []
    for k, onset in enumerate(onsets):
        end = onsets[k + 1] if k + 1 < len(onsets) else len(left)
        peaks.append(max(abs(s) for s in left[onset:end]))
    loudest = max(peaks)
    bar_lines = [frame for frame, line in grid_of(tempo, meter, tuple_value, len(left)) if line]
    on_lines = [p for o, p in zip(onsets, peaks) if any(abs(o - b) <= 1.5 for b in bar_lines)]
    others = [p for o, p in zip(onsets, peaks) if not any(abs(o - b) <= 1.5 for b in bar_lines)]
    print("accents: %d bar-line clicks at %.4f..%.4f, %d others at %.4f..%.4f"
          % (len(on_lines), min(on_lines), max(on_lines), len(others), min(others), max(others)))
    if len(on_lines) < len(bar_lines) - 1 or min(on_lines) < 0.98 * loudest:
        raise Failure("the bar lines' clicks are not the loudest: %s" % on_lines[:10])
    if min(others) >= 0.9 * loudest:
        raise Failure("no click is softer than the bar lines': %s" % others[:10])


def check_silent_preroll(path):
    """Ardour renders two seconds stopped before the range, which the file leaves out. A click
    begun then would still ring at the file's first frame: it starts from silence (the output
    stage's noise, far below 1e-12), and the bar line's click begins on the frame after."""
    left, right = read_export(path, len(read_float_wav(path)[2][0]) // RATE)
    print("first frames:", left[:4])
    if max(abs(left[0]), abs(right[0])) > 1e-12:
        raise Failure("the export starts with sound %g: the stopped pre-roll clicked" % left[0])


def check_follow_exports(home, report, seconds, tempo, meter, tuple_value, float_tempo=False):
    """The session held at TEMPO and METER, as set, and its two exports: the on-grid one's clicks
    on the session's grid after a silent pre-roll, the accented one's bar lines the loudest. A
    format that carries the tempo as a 32-bit float (FLOAT_TEMPO) places its pulses by that
    tempo."""
    held, held_meter = held_tempo(report)
    print("session tempo %.12g, meter %d/%d" % (held, held_meter[0], held_meter[1]))
    if held_meter != meter or abs(held - tempo) > 1e-6:
        raise Failure("Ardour holds %s at %s" % (held_meter, held))
    grid = os.path.join(home.export, "grid.wav")
    heard = as_float32(held) if float_tempo else None
    check_on_grid(grid, seconds, held, held_meter, tuple_value, tempo_heard=heard)
    check_silent_preroll(grid)
    check_accents(os.path.join(home.export, "accents.wav"), seconds, held, held_meter,
                  tuple_value)
