#!/usr/bin/env python3
"""The release packages that scripts/package made, tried as their users meet them.

- windows_installer: in a fresh Wine prefix, the installer's silent mode installs each set of
  components into its folders, byte for byte the build trees' files, and lists itself in the
  registry's Uninstall key; the VST 3 host harness (vst3_render of both mingw trees) plays the
  installed bundle's modules bit for bit as the build trees' bundles; the uninstaller then removes
  every file, folder and the key, and nothing else. An unknown component changes nothing.
- debian_package: lintian finds no error; its dependencies are installed here; dpkg installs it
  into a throwaway folder (--instdir, with an --admindir of its own: this machine's packages are
  never touched), where lv2ls (LV2_PATH at the installed /usr/lib/lv2) lists the plug-in, Ardour's
  VST 3 scanner finds the installed bundle, the harness plays it bit for bit as the build tree's,
  and the installed tockwhirl3-render renders through the installed VST 2; dpkg -r leaves nothing.
- linux_tarball: install.sh into a temporary HOME puts each bundle into its per-user folder,
  where lv2ls (LV2_PATH unset) finds it; --uninstall takes it away again.

Usage: package_test.py [--release DIR] [--native TREE] [--mingw64 TREE] [--mingw32 TREE] [TEST...]
Defaults: out/release, build/ci, build/mingw64, build/mingw32 (those scripts/package uses).
Prints one line per test and "N passed, N failed"; exit status 1 when any failed.
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LV2_URI = "urn:larkwisper:tockwhirl3"
ARDOUR_VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
UNINSTALLER_COPY = re.compile(r"^users/[^/]+/Temp/~nsu\d*\.tmp(/Un(_\w)?\.exe)?$")
UNINSTALL_KEY = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Tockwhirl3]"


class Failure(Exception):
    pass


def run(command, env=None, timeout=120, check=True, cwd=None):
    result = subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise Failure("%s exited %d\n%s%s" % (" ".join(command), result.returncode,
                                                result.stdout, result.stderr))
    return result


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_under(folder):
    """Every file and folder below FOLDER, as paths relative to it."""
    found = set()
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(top, name), folder))
    return found


def release_file(options, pattern):
    matches = glob.glob(os.path.join(options.release, pattern))
    if len(matches) != 1:
        raise Failure("expected one %s in %s, found %s" % (pattern, options.release, matches))
    return matches[0]


def check_sums(options):
    """SHA256SUMS names every package beside it, with its right sum."""
    run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=options.release)


def same_render(player, installed, built, work, runner=()):
    """The harness's player plays the installed bundle and the build tree's alike, bit for bit."""
    outputs = []
    for name, bundle in (("installed", installed), ("built", built)):
        output = os.path.join(work, "%s-%s.tw3r" % (os.path.basename(player), name))
        run(list(runner) + [player, bundle, output])
        outputs.append(read(output))
    if len(outputs[0]) < 1000:
        raise Failure("%s wrote only %d bytes" % (player, len(outputs[0])))
    if outputs[0] != outputs[1]:
        raise Failure("%s plays %s differently from %s" % (player, installed, built))


# --- Windows ---------------------------------------------------------------------------------------

class WinePrefix:
    """A Wine prefix of its own, made fresh, with its server lingering only a second, so that
    waiting for it waits for every program (the uninstaller runs on from a copy of itself)."""

    def __init__(self, folder):
        self.folder = folder
        self.drive = os.path.join(folder, "drive_c")
        self.server = next(s for s in ("/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver32")
                           if os.access(s, os.X_OK))
        self.env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all", WINESERVER=self.server,
                        WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        run([os.path.join(SOURCE, "scripts", "wine-run"), "--prefix", folder, "--init"], self.env,
            timeout=300)
        self.settle()

    def settle(self):
        subprocess.run([self.server, "-w"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def run(self, program, *arguments):
        """Runs a Windows program with the loader its machine type needs, and waits until Wine
        has nothing left running: Debian's server ends with its last program."""
        with open(program, "rb") as f:
            image = f.read(4096)
        offset = int.from_bytes(image[60:64], "little")
        machine = int.from_bytes(image[offset + 4:offset + 6], "little")
        loader = {0x8664: "/usr/lib/wine/wine64", 0x14C: "/usr/lib/wine/wine"}[machine]
        status = subprocess.run([loader, program] + list(arguments), env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=300).returncode
        self.settle()
        return status

    def host_path(self, windows_path):
        """C:\\A\\B as a path on this machine."""
        if not windows_path.upper().startswith("C:\\"):
            raise Failure("not on drive C: %s" % windows_path)
        return os.path.join(self.drive, *windows_path[3:].split("\\"))

    def registry(self):
        text = ""
        for hive in ("system.reg", "user.reg"):
            with open(os.path.join(self.folder, hive), encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def keys(self):
        return {re.sub(r"\] \d+$", "]", line) for line in self.registry().splitlines()
                if line.startswith("[")}

    def uninstall_values(self):
        """The values of the installer's Uninstall key (64-bit view), or None without it."""
        lines = self.registry().splitlines()
        for i, line in enumerate(lines):
            if line.split(" ")[0] == UNINSTALL_KEY:
                values = {}
                for entry in lines[i + 1:]:
                    if entry.startswith("["):
                        break
                    match = re.match(r'^"([^"]+)"=(?:"(.*)"|dword:([0-9a-f]+))$', entry)
                    if match:
                        text = match.group(2)
                        values[match.group(1)] = (
                            text.replace('\\"', '"').replace("\\\\", "\\") if text is not None
                            else int(match.group(3), 16))
                return values
        return None

    def files(self):
        """Every file and folder on drive C, less the uninstaller's copy of itself in the temporary
        folder (~nsuN.tmp\\Un.exe), which it leaves for Windows to delete at the next start."""
        return {p for p in files_under(self.drive) if not UNINSTALLER_COPY.match(p)}


def windows_sources(options):
    """What each component installs: its files in the Wine prefix (Windows paths, with %64% and
    %32% for the VST 2 folders) and the build tree's file each must equal."""

    def record(tree, name):
        with open(os.path.join(tree, name)) as f:
            return f.read().splitlines()

    sources = {}
    modules = {}
    for tree, arch in ((options.mingw64, "x64"), (options.mingw32, "x86")):
        folder, module = record(tree, "vst3-module-path.txt")
        modules[arch] = (folder.replace("/", "\\"), module)
        sources["vst2-" + arch] = [("%" + arch + "%\\" + os.path.basename(
            record(tree, "deliverable-path.txt")[0]), record(tree, "deliverable-path.txt")[0])]
        if os.path.exists(os.path.join(tree, "clap-module-path.txt")):
            program_files = "C:\\Program Files" if arch == "x64" else "C:\\Program Files (x86)"
            sources["clap" if arch == "x64" else "clap-x86"] = [
                (program_files + "\\Common Files\\CLAP\\Tockwhirl3.clap",
                 record(tree, "clap-module-path.txt")[0])]
    bundle = "C:\\Program Files\\Common Files\\VST3\\Tockwhirl3.vst3\\"
    bundle_x86 = "C:\\Program Files (x86)\\Common Files\\VST3\\Tockwhirl3.vst3\\"
    sources["vst3"] = [(bundle + modules[a][0] + "\\Tockwhirl3.vst3", modules[a][1])
                       for a in ("x64", "x86")]
    sources["vst3-x86"] = [(bundle_x86 + modules["x86"][0] + "\\Tockwhirl3.vst3", modules["x86"][1])]
    return sources


def windows_installer(options, work):
    setup = release_file(options, "Tockwhirl3-*-windows-setup.exe")
    version = re.search(r"Tockwhirl3-(.+)-windows-setup\.exe$", setup).group(1)
    sources = windows_sources(options)
    has_clap = "clap" in sources and "clap-x86" in sources
    every = ["vst3", "vst3-x86", "vst2-x64", "vst2-x86"] + (["clap", "clap-x86"] if has_clap else [])
    default_64 = "C:\\Program Files\\Steinberg\\VstPlugins"
    default_32 = "C:\\Program Files (x86)\\Steinberg\\VstPlugins"
    # Name, command line, the components it installs, the VST 2 folders.
    cases = [
        ("the ticked defaults", ["/S"], ["vst3", "vst2-x64"] + (["clap"] if has_clap else []),
         default_64, default_32),
        ("every component into chosen folders, one of them with spaces",
         ["/S", "/COMPONENTS=" + ",".join(every), "/VST2DIR64=C:\\Audio Plug-ins\\VST 64",
          "/VST2DIR32=C:\\vst32"], every, "C:\\Audio Plug-ins\\VST 64", "C:\\vst32"),
        ("the 32-bit VST 2 alone", ["/S", "/COMPONENTS=vst2-x86", "/VST2DIR32=C:\\OldHost"],
         ["vst2-x86"], default_64, "C:\\OldHost"),
    ]
    wine = WinePrefix(os.path.join(work, "wine"))
    before_files = wine.files()
    before_keys = wine.keys()
    players = {"x64": os.path.join(options.mingw64, "tests", "packaging", "vst3_render.exe"),
               "x86": os.path.join(options.mingw32, "tests", "packaging", "vst3_render.exe")}
    built_renders = {}  # the build trees' bundles play the same in every case
    built_bundles = {"x64": os.path.join(options.mingw64, "Tockwhirl3.vst3"),
                     "x86": os.path.join(options.mingw32, "Tockwhirl3.vst3")}

    def expected(components, dir64, dir32):
        files = {}
        for component in components:
            for windows_path, source in sources[component]:
                path = windows_path.replace("%x64%", dir64).replace("%x86%", dir32)
                files[path] = source
        return files

    for name, arguments, components, dir64, dir32 in cases:
        status = wine.run(setup, *arguments)
        if status != 0:
            raise Failure("%s: the installer exited %d" % (name, status))
        installed = expected(components, dir64, dir32)
        for path, source in installed.items():
            host = wine.host_path(path)
            if not os.path.isfile(host):
                raise Failure("%s: %s is not installed" % (name, path))
            if read(host) != read(source):
                raise Failure("%s: %s differs from %s" % (name, path, source))
        values = wine.uninstall_values()
        if values is None:
            raise Failure("%s: no Uninstall key in the registry's 64-bit view" % name)
        for key, value in (("DisplayName", "Tockwhirl3"), ("DisplayVersion", version),
                           ("Publisher", "larkwisper")):
            if values.get(key) != value:
                raise Failure("%s: the Uninstall key's %s is %r" % (name, key, values.get(key)))
        uninstaller = values.get("UninstallString", "").strip('"')
        if not os.path.isfile(wine.host_path(uninstaller)):
            raise Failure("%s: the uninstaller %s is missing" % (name, uninstaller))
        # Nothing but those files, the folders they need and the uninstaller.
        wanted = {os.path.relpath(wine.host_path(p), wine.drive) for p in installed}
        wanted.add(os.path.relpath(wine.host_path(uninstaller), wine.drive))
        for path in list(wanted):
            while os.path.dirname(path):
                path = os.path.dirname(path)
                wanted.add(path)
        added = wine.files() - before_files
        if added != wanted - before_files:
            raise Failure("%s: the installer added %s, expected %s"
                          % (name, sorted(added), sorted(wanted - before_files)))
        # The host harness plays the installed modules as the build trees' bundles.
        for component, arch, folder in (("vst3", "x64", "C:\\Program Files\\Common Files\\VST3"),
                                        ("vst3", "x86", "C:\\Program Files\\Common Files\\VST3"),
                                        ("vst3-x86", "x86",
                                         "C:\\Program Files (x86)\\Common Files\\VST3")):
            if component not in components:
                continue
            outputs = []
            for bundle in (folder + "\\Tockwhirl3.vst3", built_bundles[arch]):
                if bundle in built_renders:
                    outputs.append(built_renders[bundle])
                    continue
                output = os.path.join(work, "render.tw3r")
                status = wine.run(players[arch], bundle, output)
                if status != 0:
                    raise Failure("%s: vst3_render (%s) exited %d on %s"
                                  % (name, arch, status, bundle))
                outputs.append(read(output))
                os.remove(output)
            built_renders[built_bundles[arch]] = outputs[1]
            if len(outputs[0]) < 1000 or outputs[0] != outputs[1]:
                raise Failure("%s: the %s module in %s does not play as the build tree's"
                              % (name, arch, folder))
        # The uninstaller, as Apps runs it silently.
        status = wine.run(wine.host_path(uninstaller), "/S")
        if status != 0:
            raise Failure("%s: the uninstaller exited %d" % (name, status))
        left = wine.files() - before_files
        if left:
            raise Failure("%s: the uninstaller left %s" % (name, sorted(left)))
        gone = before_files - wine.files()
        if gone:
            raise Failure("%s: the uninstaller removed files it did not install: %s"
                          % (name, sorted(gone)))
        if wine.uninstall_values() is not None or "tockwhirl3" in wine.registry().lower():
            raise Failure("%s: the registry still names Tockwhirl3 after uninstalling" % name)
        if wine.keys() - before_keys:
            raise Failure("%s: registry keys left behind: %s"
                          % (name, sorted(wine.keys() - before_keys)))

    # An earlier installation is replaced whole: installed twice, into two VST 2 folders, then
    # uninstalled once, nothing is left.
    for folder in ("C:\\First", "C:\\Second"):
        if wine.run(setup, "/S", "/COMPONENTS=vst2-x64", "/VST2DIR64=" + folder) != 0:
            raise Failure("installing over an earlier installation failed")
    if os.path.exists(wine.host_path("C:\\First")):
        raise Failure("a second installation left the first one's folder C:\\First")
    values = wine.uninstall_values() or {}
    wine.run(wine.host_path(values.get("UninstallString", "C:\\missing").strip('"')), "/S")
    left = wine.files() - before_files
    if left:
        raise Failure("after two installations and one uninstall, left: %s" % sorted(left))

    # A component it does not know: exit status 2, and nothing installed.
    status = wine.run(setup, "/S", "/COMPONENTS=vst3,vst4")
    if status != 2:
        raise Failure("an unknown component gave exit status %d, not 2" % status)
    if wine.files() - before_files or wine.uninstall_values():
        raise Failure("an unknown component still installed something")


# --- Debian ----------------------------------------------------------------------------------------

def satisfied(dependency):
    """Whether one alternative of a Depends field is installed here at that version."""
    match = re.match(r"^\s*([a-z0-9.+-]+)(?::\w+)?\s*(?:\(\s*([<>=]+)\s*([^)]+)\))?\s*$", dependency)
    if not match:
        raise Failure("cannot read the dependency %r" % dependency)
    name, relation, version = match.groups()
    query = run(["dpkg-query", "-W", "-f", "${Status}\t${Version}\n", name], check=False)
    for line in query.stdout.splitlines():
        status, installed = line.split("\t")
        if status.endswith(" installed") and (
                relation is None or run(["dpkg", "--compare-versions", installed, relation,
                                         version], check=False).returncode == 0):
            return True
    return False


def debian_package(options, work):
    deb = release_file(options, "tockwhirl3_*_amd64.deb")
    lintian = run(["lintian", "--fail-on", "error", deb],
                  check=False)
    if lintian.returncode != 0 or re.search(r"^E: ", lintian.stdout, re.M):
        raise Failure("lintian reports errors:\n%s%s" % (lintian.stdout, lintian.stderr))
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout.strip()
    for dependency in depends.split(","):
        if not any(satisfied(alternative) for alternative in dependency.split("|")):
            raise Failure("the dependency %s is not installed here" % dependency.strip())

    root = os.path.join(work, "root")
    admin = os.path.join(work, "admin")
    os.makedirs(root)
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, folder))
    open(os.path.join(admin, "status"), "w").close()
    # dpkg looks for its helpers (ldconfig, start-stop-daemon) on the PATH even here.
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    # The folder's own package database is empty: the dependencies were checked against this
    # machine's above.
    dpkg = ["dpkg", "--instdir=" + root, "--admindir=" + admin, "--force-not-root",
            "--force-script-chrootless", "--force-depends", "--log=/dev/null"]
    run(dpkg + ["--install", deb], env)

    expected = {
        "usr/lib/lv2/Tockwhirl3.lv2/manifest.ttl", "usr/lib/lv2/Tockwhirl3.lv2/Tockwhirl3.ttl",
        "usr/lib/lv2/Tockwhirl3.lv2/Tockwhirl3.so",
        "usr/lib/vst3/Tockwhirl3.vst3/Contents/x86_64-linux/Tockwhirl3.so",
        "usr/lib/vst/Tockwhirl3.so", "usr/bin/tockwhirl3-render",
        "usr/share/man/man1/tockwhirl3-render.1.gz", "usr/share/doc/tockwhirl3/copyright",
        "usr/share/doc/tockwhirl3/changelog.gz"}
    if os.path.exists(os.path.join(options.native, "clap")):
        expected.add("usr/lib/clap/Tockwhirl3.clap")
    files = {p for p in files_under(root) if os.path.isfile(os.path.join(root, p))}
    if files != expected:
        raise Failure("the package installs %s; expected %s" % (sorted(files), sorted(expected)))

    lv2ls = run(["lv2ls"], dict(env, LV2_PATH=os.path.join(root, "usr/lib/lv2")))
    if LV2_URI not in lv2ls.stdout.split():
        raise Failure("lv2ls does not list %s in the installed /usr/lib/lv2:\n%s"
                      % (LV2_URI, lv2ls.stdout))

    # Ardour's scanner keeps its cache in the user's folders: a home of the test's own.
    home = os.path.join(work, "home")
    os.makedirs(home)
    scanner_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       LD_LIBRARY_PATH=os.path.dirname(ARDOUR_VST3_SCANNER))
    bundle = os.path.join(root, "usr/lib/vst3/Tockwhirl3.vst3")
    scan = run([ARDOUR_VST3_SCANNER, "-f", "-v", bundle], scanner_env)
    output = scan.stdout + scan.stderr
    if "Found Plugin: Tockwhirl3" not in output:
        raise Failure("Ardour's VST 3 scanner does not find the installed bundle:\n" + output)

    same_render(os.path.join(options.native, "tests/packaging/vst3_render"), bundle,
                os.path.join(options.native, "Tockwhirl3.vst3"), work)

    # The installed render tool finds the installed VST 2 beside it (../lib/vst), before any
    # copy in the user's folders.
    click = os.path.join(work, "click.wav")
    tool_env = {k: v for k, v in env.items() if k != "VST_PATH"}
    tool_env["HOME"] = home
    run([os.path.join(root, "usr/bin/tockwhirl3-render"), "--bars", "1", click], tool_env)
    if not os.path.isfile(click) or os.path.getsize(click) < 1000:
        raise Failure("the installed tockwhirl3-render wrote no sound file")
    with gzip.open(os.path.join(root, "usr/share/man/man1/tockwhirl3-render.1.gz"), "rt") as f:
        page = f.read()
    if not re.search(r"^\.TH TOCKWHIRL3-RENDER ", page, re.M) or "\\-\\-tempo" not in page:
        raise Failure("the man page is not tockwhirl3-render's --help")

    run(dpkg + ["--remove", "tockwhirl3"], env)
    left = files_under(root)
    if left:
        raise Failure("dpkg -r left %s" % sorted(left))
    status = run(["dpkg-query", "--admindir=" + admin, "-W", "-f", "${db:Status-Abbrev}",
                  "tockwhirl3"], check=False).stdout.strip()
    if status not in ("", "un", "rc"):
        raise Failure("after dpkg -r the package's status is %r" % status)


# --- The tarball -----------------------------------------------------------------------------------

def linux_tarball(options, work):
    archive = release_file(options, "Tockwhirl3-*-linux-x86_64.tar.gz")
    top = os.path.basename(archive)[:-len(".tar.gz")]
    with tarfile.open(archive) as tar:
        names = tar.getnames()
        if any(not (n == top or n.startswith(top + "/")) for n in names):
            raise Failure("the tarball does not unpack into %s/" % top)
        script = tar.getmember(top + "/install.sh")
        if not script.mode & 0o111:
            raise Failure("install.sh is not executable in the tarball")
        tar.extractall(work)
    folder = os.path.join(work, top)
    home = os.path.join(work, "home")
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if k not in ("LV2_PATH", "VST3_PATH", "VST_PATH")}
    env["HOME"] = home
    places = {"LV2": ".lv2/Tockwhirl3.lv2", "VST 3": ".vst3/Tockwhirl3.vst3",
              "VST 2": ".vst/Tockwhirl3.so"}
    if os.path.exists(os.path.join(folder, "clap")):
        places["CLAP"] = ".clap/Tockwhirl3.clap"

    listed_before = LV2_URI in run(["lv2ls"], env).stdout.split()
    installed = run([os.path.join(folder, "install.sh")], env, cwd="/")
    for kind, place in places.items():
        target = os.path.join(home, place)
        if not re.search(r"^%s:\s+%s$" % (re.escape(kind), re.escape(target)), installed.stdout,
                         re.M):
            raise Failure("install.sh did not say where the %s went:\n%s" % (kind, installed.stdout))
        source = os.path.join(folder, {"LV2": "lv2", "VST 3": "vst3", "VST 2": "vst",
                                       "CLAP": "clap"}[kind], os.path.basename(place))
        for path in [""] + (sorted(files_under(source)) if os.path.isdir(source) else []):
            a, b = os.path.join(source, path), os.path.join(target, path)
            if os.path.isfile(a) and (not os.path.isfile(b) or read(a) != read(b)):
                raise Failure("install.sh did not copy %s to %s" % (a, b))
    lv2ls = run(["lv2ls"], env)
    if LV2_URI not in lv2ls.stdout.split():
        raise Failure("lv2ls with LV2_PATH unset does not find the plug-in in ~/.lv2")
    info = run(["lv2info", LV2_URI], env)
    bundle_line = re.search(r"^\s*Bundle:\s*(\S+)", info.stdout, re.M)
    if not bundle_line or home not in bundle_line.group(1):
        raise Failure("lv2info reads the plug-in from %s, not from the temporary HOME%s"
                      % (bundle_line.group(1) if bundle_line else "nowhere",
                         " (another copy is installed on this machine)" if listed_before else ""))
    # Installing again replaces the copy; --uninstall takes it away and nothing else.
    run([os.path.join(folder, "install.sh")], env)
    run([os.path.join(folder, "install.sh"), "--uninstall"], env)
    left = {p for p in files_under(home) if os.path.isfile(os.path.join(home, p))}
    if left:
        raise Failure("install.sh --uninstall left %s" % sorted(left))
    if not listed_before and LV2_URI in run(["lv2ls"], env).stdout.split():
        raise Failure("lv2ls still finds the plug-in after install.sh --uninstall")


TESTS = {"windows_installer": windows_installer, "debian_package": debian_package,
         "linux_tarball": linux_tarball}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--release", default="out/release")
    parser.add_argument("--native", default="build/ci")
    parser.add_argument("--mingw64", default="build/mingw64")
    parser.add_argument("--mingw32", default="build/mingw32")
    parser.add_argument("tests", nargs="*", metavar="TEST", help=", ".join(TESTS))
    options = parser.parse_args()
    for name in options.tests:
        if name not in TESTS:
            parser.error("no test %s; the tests: %s" % (name, ", ".join(TESTS)))
    for name in ("release", "native", "mingw64", "mingw32"):
        setattr(options, name, os.path.abspath(os.path.join(SOURCE, getattr(options, name))))
    chosen = options.tests or list(TESTS)
    if "windows_installer" in chosen and not glob.glob(
            os.path.join(options.release, "*-windows-setup.exe")):
        raise SystemExit("package_test: no Windows installer in %s (scripts/package makes it)"
                         % options.release)
    passed = failed = 0
    try:
        check_sums(options)
        print("package.sums: passed")
        passed += 1
    except Failure as failure:
        print("package.sums: FAILED\n  %s" % str(failure).replace("\n", "\n  "))
        failed += 1
    for name in chosen:
        work = tempfile.mkdtemp(prefix="tw3-%s." % name)
        try:
            TESTS[name](options, work)
            print("package.%s: passed" % name)
            passed += 1
        except (Failure, subprocess.TimeoutExpired, OSError) as failure:
            print("package.%s: FAILED\n  %s" % (name, str(failure).replace("\n", "\n  ")))
            failed += 1
        finally:
            shutil.rmtree(work, ignore_errors=True)
        sys.stdout.flush()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
