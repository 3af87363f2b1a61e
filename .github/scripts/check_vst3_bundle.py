#!/usr/bin/env python3
"""Loads a built VST 3 bundle as a host does and checks what a host asks of it first, without
Steinberg's SDK: the bundle's layout, the module's entry and exit, the factory and its classes,
and an instance of each class initialised, asked the basic questions and released.

    check_vst3_bundle.py Tockwhirl3.vst3

On macOS the module is Contents/MacOS/<CFBundleExecutable> and is entered with bundleEntry; on
Linux it is Contents/<machine>-linux/<name>.so and is entered with ModuleEntry. Exits 1 with the
first failed check.
"""
import ctypes
import os
import platform
import plistlib
import struct
import sys

AUDIO_MODULE = b"Audio Module Class"
CONTROLLER = b"Component Controller Class"


def uid(l1, l2, l3, l4):
    # Linux and macOS byte order: each of the four words most significant byte first.
    return struct.pack(">4I", l1, l2, l3, l4)


IID_FACTORY2 = uid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB)
IID_COMPONENT = uid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802)
IID_EDIT_CONTROLLER = uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E)
K_RESULT_OK = 0


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok: " + message)


class Interface:
    """A C++ interface pointer: its methods by vtable slot."""

    def __init__(self, pointer):
        self.pointer = ctypes.c_void_p(pointer)
        self.vtable = ctypes.cast(pointer, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]

    def method(self, slot, result, *arguments):
        prototype = ctypes.CFUNCTYPE(result, ctypes.c_void_p, *arguments)
        function = prototype(self.vtable[slot])
        return lambda *values: function(self.pointer, *values)

    def query(self, iid):
        out = ctypes.c_void_p()
        status = self.method(0, ctypes.c_int32, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p))(
            iid, ctypes.byref(out))
        return status, out.value

    def release(self):
        return self.method(2, ctypes.c_uint32)()


def module_of(bundle):
    contents = os.path.join(bundle, "Contents")
    name = os.path.splitext(os.path.basename(bundle.rstrip("/")))[0]
    if platform.system() == "Darwin":
        with open(os.path.join(contents, "Info.plist"), "rb") as f:
            info = plistlib.load(f)
        check(info.get("CFBundlePackageType") == "BNDL", "Info.plist says the bundle is a BNDL")
        executable = info.get("CFBundleExecutable", "")
        check(executable == name, "CFBundleExecutable names the module: " + executable)
        with open(os.path.join(contents, "PkgInfo"), "rb") as f:
            check(f.read() == b"BNDL????", "PkgInfo is BNDL????")
        return os.path.join(contents, "MacOS", executable)
    return os.path.join(contents, platform.machine() + "-linux", name + ".so")


def main():
    if len(sys.argv) != 2:
        fail("usage: check_vst3_bundle.py <bundle.vst3>")
    bundle = sys.argv[1]
    module = module_of(bundle)
    check(os.path.isfile(module), "the module lies at " + os.path.relpath(module, bundle))
    library = ctypes.CDLL(module, mode=getattr(os, "RTLD_LOCAL", 0) | getattr(os, "RTLD_NOW", 2))

    if platform.system() == "Darwin":
        entry, leave = library.bundleEntry, library.bundleExit
    else:
        entry, leave = library.ModuleEntry, library.ModuleExit
    entry.argtypes, entry.restype = [ctypes.c_void_p], ctypes.c_bool
    leave.argtypes, leave.restype = [], ctypes.c_bool
    check(entry(None), "the module's entry says yes")

    library.GetPluginFactory.restype = ctypes.c_void_p
    pointer = library.GetPluginFactory()
    check(bool(pointer), "GetPluginFactory gives a factory")
    factory = Interface(pointer)

    info = ctypes.create_string_buffer(64 + 256 + 128 + 4)
    check(factory.method(3, ctypes.c_int32, ctypes.c_void_p)(info) == K_RESULT_OK,
          "getFactoryInfo answers")
    check(info.raw[:64].split(b"\0")[0] != b"", "the factory names its vendor")

    count = factory.method(4, ctypes.c_int32)()
    check(count >= 1, "countClasses: %d" % count)
    classes = []
    for index in range(count):
        raw = ctypes.create_string_buffer(16 + 4 + 32 + 64)
        check(factory.method(5, ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p)(index, raw)
              == K_RESULT_OK, "getClassInfo(%d) answers" % index)
        cid, category, name = raw.raw[:16], raw.raw[20:52].split(b"\0")[0], raw.raw[52:116]
        print("    class %d: %s %s (%s)" % (index, cid.hex().upper(), name.split(b"\0")[0].decode(),
                                          category.decode()))
        classes.append((cid, category))
    check(any(category == AUDIO_MODULE for _, category in classes), "an audio module class")

    status, second = factory.query(IID_FACTORY2)
    if status == K_RESULT_OK and second:
        factory2 = Interface(second)
        for index in range(count):
            raw = ctypes.create_string_buffer(16 + 4 + 32 + 64 + 4 + 128 + 64 + 64 + 64)
            check(factory2.method(7, ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p)(index, raw)
                  == K_RESULT_OK, "getClassInfo2(%d) answers" % index)
            sdk = raw.raw[16 + 4 + 32 + 64 + 4 + 128 + 64 + 64:].split(b"\0")[0]
            check(sdk.startswith(b"VST 3"), "class %d names its SDK version: %s" % (index, sdk))
        factory2.release()

    for cid, category in classes:
        iid = IID_COMPONENT if category == AUDIO_MODULE else IID_EDIT_CONTROLLER
        out = ctypes.c_void_p()
        status = factory.method(6, ctypes.c_int32, ctypes.c_char_p, ctypes.c_char_p,
                                ctypes.POINTER(ctypes.c_void_p))(cid, iid, ctypes.byref(out))
        check(status == K_RESULT_OK and out.value, "createInstance of " + category.decode())
        instance = Interface(out.value)
        check(instance.method(3, ctypes.c_int32, ctypes.c_void_p)(None) == K_RESULT_OK,
              "initialize without a host context")
        if category == AUDIO_MODULE:
            buses = instance.method(7, ctypes.c_int32, ctypes.c_int32, ctypes.c_int32)
            check(buses(0, 0) == 1 and buses(0, 1) == 1, "one audio input bus and one output bus")
            controller = ctypes.create_string_buffer(16)
            if instance.method(5, ctypes.c_int32, ctypes.c_void_p)(controller) == K_RESULT_OK:
                check(any(controller.raw == c for c, _ in classes),
                      "the controller class it names is in the factory")
        status, controller = instance.query(IID_EDIT_CONTROLLER)
        if status == K_RESULT_OK and controller:
            edit = Interface(controller)
            parameters = edit.method(8, ctypes.c_int32)()
            check(parameters >= 5, "the controller has its parameters: %d" % parameters)
            edit.release()
        check(instance.method(4, ctypes.c_int32)() == K_RESULT_OK, "terminate")
        instance.release()

    factory.release()
    check(leave(), "the module's exit says yes")
    print("VST 3 bundle checks passed: " + bundle)


if __name__ == "__main__":
    main()
