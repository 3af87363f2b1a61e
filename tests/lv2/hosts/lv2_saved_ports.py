"""The LV2 plug-in's controls as Ardour saves them in a session file: one Port element per control
input, by symbol, under the LV2 processor."""

import xml.etree.ElementTree as ElementTree

from host_test import Failure


def check_saved_ports(session_file, symbols, wanted):
    """The session file holds WANTED, one value per control, by the SYMBOLS in the same order."""
    root = ElementTree.parse(session_file).getroot()
    saved = {}
    for processor in root.iter("Processor"):
        if processor.get("type") == "lv2":
            for port in processor.iter("Port"):
                saved[port.get("symbol")] = float(port.get("value"))
    print("saved ports:", saved)
    if saved != dict(zip(symbols, wanted)):
        raise Failure("the saved session holds %s" % saved)
