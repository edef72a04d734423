"""kitrun's harness: runs the real SETUP.EXE under Wine in fresh kit folders. kitrun and the
end-to-end tests (tests/e2e, which import it as `harness`) both run kits through it.

One private Wine prefix and one Xvfb display serve a whole test run; every test gets a new kit
folder holding SETUP.EXE, its own INI file and, after the run, its log. The test programs (the
child, the box closer, the session-message sender) live in a folder of their own and are started
by their full path: in the kit folder they would load any DLL planted there themselves.
Wine answers as another Windows version for an executable name registered under
HKCU\\Software\\Wine\\AppDefaults, so `Kit.set_version` renames the kit's executable instead of
changing the prefix, and tests of different versions can run side by side; kitrun sets the
version for its whole prefix instead (`WineEnvironment.windows_version_keys`), since renaming a
sealed SETUP.EXE would make it read another INI file.

A prefix takes Wine a long while to make (wineboot, over a gigabyte of files). kitrun therefore
starts its tries from a copy of a pristine prefix kept in its cache (`WineEnvironment.start` with
a template, kitrun/kitrun/prefixcache.py); the copy is the try's own, so nothing a kit installs
reaches the template or another try.
"""

import contextlib
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time

from . import loglines

# Executable name for each Windows version Wine is asked to impersonate; None is Wine's default
# (an NT version).
VERSION_NAMES = {
    None: "SETUP.EXE",
    "win95": "SETUP95.EXE",
    "win98": "SETUP98.EXE",
    "winme": "SETUPME.EXE",
    "winxp": "SETUPXP.EXE",
    "win10": "SETUP10.EXE",
}

# The environment variable that tells the test child in which folder to write its record.
RECORD_FOLDER = "LAUNCH_E2E_KIT"

CURRENT_VERSION = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion"

# The INI section of every operating-system category (a native unit test, runlogcatalogue_test,
# holds them against SETUP.EXE's table of sections).
SECTIONS = ("Windows NT - Privileged", "Windows NT - Non-Privileged", "Windows 98",
            "Windows 95", "Unrecognized")
# The category Wine's own NT versions give: its user may open the service manager.
NT = SECTIONS[0]
# The agent thread's closing lines: they may come anywhere after the agent window is closed,
# also between "Main exit" and the empty line after it (a line end of its own).
AGENT_CLOSING = (loglines.UNREGISTERING_CLASS.text, loglines.AGENT_THREAD_RETURNING.text)

# Loaders: the `wine` wrapper starts the 32-bit loader first (through qemu where the kernel cannot
# run i386 code) and hands a 64-bit program over only then; 64-bit programs are started with the
# 64-bit loader directly.
WINE = "wine"
WINE64 = "/usr/lib/wine/wine64"

# The Xvfb screen, and Wine's virtual desktop on it where one is used.
SCREEN_SIZE = "1024x768"


def section(name, **keys):
    """The text of one INI section with the keys in the order given."""
    return "[%s]\n%s\n" % (name, "".join("%s=%s\n" % item for item in keys.items()))


def all_sections(**keys):
    """The same keys in every category's section, so a test holds whatever Wine answers."""
    return "".join(section(name, **keys) for name in SECTIONS)


class WineEnvironment:
    """A private Wine prefix with a warm wineserver, and an Xvfb display. `loader` starts every
    Windows program of the run (WINE64 for the programs of a 64-bit build); `arch` is the
    prefix's kind: "win64" (a 64-bit Windows, where 32-bit programs run under WOW64) or "win32"
    (a 32-bit Windows)."""

    def __init__(self, build_dir, keep=False, loader=WINE, program_folders=(), arch="win64",
                 root=None, display=None):
        self.build_dir = os.path.abspath(build_dir)
        # Where the Windows programs of the harness are looked for: the build's own folders (the
        # field test's programs, the end-to-end tests' own, kitrun's starter), then those given
        # (an installed kitrun's data folder).
        self.program_folders = [os.path.join(self.build_dir, "fieldtest"),
                                os.path.join(self.build_dir, "tests", "e2e"),
                                os.path.join(self.build_dir, "kitrun")] + list(program_folders)
        self.loader = loader
        # The environment's own folder (a new temporary one unless given) and its X display (an
        # Xvfb server of its own unless another environment's display is given to share).
        self.root = root or tempfile.mkdtemp(prefix="launch-e2e-")
        self.prefix = os.path.join(self.root, "prefix")
        self.kits = os.path.join(self.root, "kits")
        os.makedirs(self.kits)
        self.programs = os.path.join(self.root, "programs")
        os.makedirs(self.programs)
        self._programs_lock = threading.Lock()
        self._box_locks = {}
        self._drive_letters = set()
        self.keep = keep
        self._temp_folder = None
        self.xvfb = None
        self.display = display
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "WINEARCH": arch,
        })
        self.env.pop("DISPLAY", None)
        if display:
            self.env["DISPLAY"] = display

    def start_display(self):
        """Starts the environment's Xvfb display, unless it has one."""
        if self.display is None:
            self._start_xvfb()
            self.env["DISPLAY"] = self.display

    def start(self, template=None):
        """Makes the prefix and starts its session. With `template` (a pristine prefix made by an
        earlier environment and no longer in use), the prefix is a copy of it instead of a new
        one: the versions registered in it and every setting it holds come with the copy."""
        self.start_display()
        if template:
            copy_prefix(template, self.prefix)
        else:
            os.makedirs(self.prefix)
        # A persistent wineserver, started before anything else, keeps every start fast. The
        # session's own programs (services, devices) start with wineboot and keep its output
        # descriptors: they get none of ours.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)
        subprocess.run([self.loader, "wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        if not template:
            self._register_versions()

    def stop_server(self):
        """Ends the prefix's wineserver and with it every program of the prefix; the server
        writes the registry to the prefix's files as it ends."""
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def _start_xvfb(self):
        # The server picks a free display number itself and writes it to the pipe once it takes
        # connections. Choosing a number here by looking for its lock file races with every
        # other environment started at the same moment: the loser's server ends at once while
        # the winner's socket makes the loser believe it has a display, and when the winner
        # stops its server, the loser's Wine programs end with it.
        reader, writer = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", SCREEN_SIZE + "x24", "-nolisten",
                 "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writer,))
            os.close(writer)
            writer = None
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([reader], [], [], 0.5)
                if ready:
                    chunk = os.read(reader, 16)
                    if not chunk:
                        break
                    number += chunk
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)
        if number.strip().isdigit() and self.xvfb.poll() is None:
            self.display = ":" + number.strip().decode()
            return
        if self.xvfb.poll() is None:
            self.xvfb.kill()
            self.xvfb.wait()
        raise RuntimeError("no Xvfb display could be started")

    def _register_versions(self):
        self.import_registry("versions", {
            "HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\" + name: {"Version": version}
            for version, name in VERSION_NAMES.items() if version})

    def import_registry(self, name, keys):
        """Writes the REG_SZ values {key: {name: data}} into the prefix's registry with one run
        of regedit (each run of a Wine program takes seconds); `name` names the .reg file."""
        lines = ["REGEDIT4", ""]
        for key, values in keys.items():
            lines.append("[%s]" % key)
            lines += ['"%s"="%s"' % item for item in values.items()]
            lines.append("")
        reg = os.path.join(self.root, name + ".reg")
        with open(reg, "w", newline="\r\n") as out:
            out.write("\n".join(lines) + "\n")
        subprocess.run([self.loader, "regedit", "/S", self.windows_path(reg)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    @staticmethod
    def windows_version_keys(version):
        """The registry value that makes Wine answer as the given Windows version ('win95',
        'win98', 'winme', 'winxp', 'win10'...) to every program of the prefix."""
        return {"HKEY_CURRENT_USER\\Software\\Wine": {"Version": version}}

    @staticmethod
    def virtual_desktop_keys():
        """The registry values that make every program of the prefix show its windows on Wine's
        virtual desktop, of the display's size: Wine then draws each window's frame and title
        bar itself, as no window manager runs on the Xvfb display to draw them."""
        return {"HKEY_CURRENT_USER\\Software\\Wine\\Explorer": {"Desktop": "Default"},
                "HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops": {"Default": SCREEN_SIZE}}

    def stop(self):
        # Stop only our own wineserver (the one of our prefix) and our own display.
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def reg(self, *arguments):
        """Runs Wine's reg tool; answers what it printed."""
        result = subprocess.run([self.loader, "reg"] + list(arguments), env=self.env,
                                capture_output=True, text=True, timeout=120)
        return result.stdout

    def registry_value(self, key, name, view):
        """A REG_SZ value of the registry view ('/reg:32' or '/reg:64'), or None."""
        for line in self.reg("query", key, "/v", name, view).splitlines():
            if line.strip().startswith(name + "    REG_SZ"):
                return line.split("REG_SZ", 1)[1].strip()
        return None

    @contextlib.contextmanager
    def registry_values(self, key, changes):
        """Sets the REG_SZ values [(name, view, data)] of a key for the duration of a `with`
        block and puts the old ones back. The values are the whole prefix's: only a test that
        runs alone may change them."""
        saved = [(name, view, self.registry_value(key, name, view)) for name, view, _ in changes]
        try:
            for name, view, data in changes:
                self.reg("add", key, "/v", name, "/d", data, "/f", view)
            yield
        finally:
            for name, view, data in saved:
                if data is not None:
                    self.reg("add", key, "/v", name, "/d", data, "/f", view)

    def shell_program_files_missing(self, folder):
        """For a `with` block: both shell methods of the Program Files lookup fail (the 32-bit
        registry view names a missing folder), and a 32-bit process's ProgramFiles variable is
        `folder` (a Windows path; Wine takes it from the 64-bit view's "ProgramFilesDir (x86)")."""
        return self.registry_values(CURRENT_VERSION, [
            ("ProgramFilesDir", "/reg:32", "Q:\\NoSuchFolder"),
            ("ProgramFilesDir (x86)", "/reg:32", "Q:\\NoSuchFolder"),
            ("ProgramFilesDir (x86)", "/reg:64", folder)])

    def temp_folder(self):
        """The host path of the user's temporary folder in the prefix, as GetTempPath gives it
        to a program of the prefix (asked once)."""
        with self._programs_lock:
            if self._temp_folder is None:
                windows = subprocess.run([self.loader, "cmd", "/c", "echo", "%TEMP%"], env=self.env,
                                         capture_output=True, text=True, timeout=120).stdout.strip()
                self._temp_folder = subprocess.run(
                    ["winepath", "-u", windows], env=self.env, capture_output=True, text=True,
                    timeout=120).stdout.strip()
                assert os.path.isdir(self._temp_folder), (windows, self._temp_folder)
        return self._temp_folder

    def program_files(self):
        """The host folder that the build's SETUP.EXE knows as the Program Files folder: in
        this 64-bit prefix, "Program Files (x86)" for a 32-bit program, "Program Files" for a
        64-bit one."""
        exe = os.path.join(self.build_dir, "launch", "SETUP.EXE")
        name = "Program Files" if pe_machine(exe) == "amd64" else "Program Files (x86)"
        return os.path.join(self.prefix, "drive_c", name)

    @staticmethod
    def windows_path(path):
        """The Windows name of a host path, through Wine's Z: drive."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def program(self, name):
        """The host path of a program of the harness (a test program of tests/e2e, kitrun's
        starter) in the programs folder, copied there from the first program folder that holds
        it on first use."""
        path = os.path.join(self.programs, name)
        with self._programs_lock:
            if not os.path.exists(path):
                for folder in self.program_folders:
                    if os.path.exists(os.path.join(folder, name)):
                        shutil.copy(os.path.join(folder, name), path)
                        break
                else:
                    raise FileNotFoundError("%s is in none of %s" % (name, ", ".join(self.program_folders)))
        return path

    def program_windows_path(self, name):
        return self.windows_path(self.program(name))

    @contextlib.contextmanager
    def tmpfs_drive(self, megabytes):
        """For a `with` block: a new drive of the prefix that the test controls, an empty tmpfs
        of `megabytes` MB (an empty tmpfs has exactly its size free, and takes no memory until
        something is written to it); answers its drive ("M:") and its host folder. The tests run
        as root, who may mount. The drive and the mount are undone when the block ends, however
        it ends."""
        devices = os.path.join(self.prefix, "dosdevices")
        with self._programs_lock:
            letter = next(letter for letter in "mnopqrstuvwxy" if letter not in self._drive_letters
                          and not os.path.lexists(os.path.join(devices, letter + ":")))
            self._drive_letters.add(letter)
        folder = os.path.join(self.root, "drive-" + letter)
        link = os.path.join(devices, letter + ":")
        mounted = False
        try:
            os.makedirs(folder)
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % megabytes, "tmpfs", folder], check=True)
            mounted = True
            os.symlink(folder, link)
            yield letter.upper() + ":", folder
        finally:
            if os.path.lexists(link):
                os.remove(link)
            if mounted and subprocess.run(["umount", folder]).returncode != 0:
                subprocess.run(["umount", "-l", folder], check=True)  # a Wine process still holds it
            if os.path.isdir(folder):
                os.rmdir(folder)
            with self._programs_lock:
                self._drive_letters.discard(letter)

    def box_lock(self, title):
        """The lock of a message box title: the box closer finds a box by its title in the whole
        prefix, so two runs that show boxes of one title at once could close each other's.
        Windows compares window titles without regard to letter case, so "Orvanex - setup.exe"
        and "Orvanex - SETUP.EXE" are one title here."""
        with self._programs_lock:
            return self._box_locks.setdefault(title.lower(), threading.Lock())

    def new_kit(self, name, utility=True):
        folder = os.path.join(self.kits, name)
        os.makedirs(folder)
        return Kit(self, folder, utility)


class Result:
    def __init__(self, returncode, log_bytes, elapsed, output):
        self.returncode = returncode
        self.log_bytes = log_bytes
        self.log = log_bytes.decode("latin-1").replace("\r\n", "\n")
        self.elapsed = elapsed
        self.output = output

    def lines(self):
        return self.log.split("\n")


class Kit:
    """A fresh kit folder: SETUP.EXE (under the name of the Windows version asked for) and
    whatever INI and lookup files the test writes. With `utility` false the folder is left as
    it is (a kit that brings its own utility)."""

    def __init__(self, environment, folder, utility=True):
        self.environment = environment
        self.folder = folder
        self.exe_name = VERSION_NAMES[None]
        if utility:
            build = environment.build_dir
            shutil.copy(os.path.join(build, "launch", "SETUP.EXE"), os.path.join(folder, self.exe_name))

    # ----- the kit's files

    @property
    def base_name(self):
        return self.exe_name.rsplit(".", 1)[0]

    def set_version(self, version):
        """Makes Wine answer as the given Windows version ('win95', 'win98', 'winme', 'winxp',
        'win10'); call it before writing the INI file."""
        new_name = VERSION_NAMES[version]
        os.rename(self.path(self.exe_name), self.path(new_name))
        self.exe_name = new_name

    def path(self, name=""):
        return os.path.join(self.folder, name)

    def windows_path(self, name=""):
        return self.environment.windows_path(self.path(name))

    def write(self, name, data):
        """Writes a file into the kit; text gets CR LF line ends, bytes are written as given."""
        if isinstance(data, str):
            data = data.replace("\r\n", "\n").replace("\n", "\r\n").encode("latin-1")
        with open(self.path(name), "wb") as out:
            out.write(data)

    def write_ini(self, text):
        self.write(self.base_name + ".INI", text)

    def log_path(self):
        return self.path(self.base_name + ".TXT")

    def read(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except (FileNotFoundError, IsADirectoryError):
            return None

    # ----- the test child

    def add_program(self, name):
        """Copies a test program into the kit folder, as a kit's own program would lie there."""
        shutil.copy(self.environment.program(name), self.path(name))

    def child_command(self, record="child.txt", sleep_ms=0, exit_code=0, env=(), program=None,
                      load=None, touch=(), hold=()):
        """A Command= value that runs the test child by its full path in the programs folder
        (or `program` as given); it writes what it saw into `record` in the kit folder (and,
        with `load`, loads that library by its bare name; with `touch`, tries to write, rename
        and delete those files of the kit, "." the kit folder, and records how each went; with
        `hold`, keeps those files of the kit open for writing until it exits)."""
        program = program or self.environment.program_windows_path("CHILD.EXE")
        command = "%s record=%s sleep=%d exit=%d" % (program, record, sleep_ms, exit_code)
        if env:
            command += " env=" + ",".join(env)
        if load:
            command += " load=" + load
        if touch:
            command += " touch=" + ",".join(touch)
        if hold:
            command += " hold=" + ",".join(hold)
        return command

    def child_record(self, record="child.txt"):
        """What the child recorded, as a dict; None when the child never ran."""
        data = self.read(record)
        if data is None:
            return None
        values = {}
        for line in data.decode("latin-1").splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return values

    # ----- running the utility

    def run(self, args="/D", timeout=60, display=True, env=None, close_box=None, wine_args=None):
        """Runs the kit's executable under Wine and waits for it. `close_box` names a message
        box title that a helper closes as soon as it appears (recorded in closebox.txt); runs
        with boxes of one title take turns."""
        if close_box is None:
            return self._run(args, timeout, display, env, None, wine_args)
        with self.environment.box_lock(close_box):
            return self._run(args, timeout, display, env, close_box, wine_args)

    def _run(self, args, timeout, display, env, close_box, wine_args):
        run_env = self.run_environment(env)
        if not display:
            run_env.pop("DISPLAY", None)
        helper = None
        if close_box is not None:
            helper = subprocess.Popen(
                [self.environment.loader, self.environment.program("CLOSEBOX.EXE"), close_box, "closebox.txt",
                 str(timeout * 1000)],
                cwd=self.folder, env=run_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        command = [self.environment.loader, self.exe_name] + (wine_args if wine_args is not None else ([args] if args else []))
        started = time.monotonic()
        # Wine's output goes to a file, not a pipe: a Wine service process started during the
        # run (winedevice.exe, for one) inherits the descriptor and keeps a pipe open long after
        # the utility has exited, so reading a pipe to its end could wait for it.
        with open(self._output_path(), "w+b") as output:
            process = subprocess.Popen(command, cwd=self.folder, env=run_env, stdout=output,
                                       stderr=subprocess.STDOUT, start_new_session=True)
            try:
                process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                log = (self.read(self.base_name + ".TXT") or b"").decode("latin-1")
                raise AssertionError("%s did not end within %d s; its log so far:\n%s"
                                     % (self.exe_name, timeout, log))
            finally:
                if helper:
                    try:
                        helper.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        helper.kill()
            output.seek(0)
            text = output.read()
        elapsed = time.monotonic() - started
        log = self.read(self.base_name + ".TXT") or b""
        return Result(process.returncode, log, elapsed, text.decode("latin-1", "replace"))

    def run_environment(self, env=None):
        """The environment of a run: the prefix's, the kit folder for the child's record, and
        `env` on top."""
        run_env = dict(self.environment.env)
        run_env[RECORD_FOLDER] = self.windows_path()
        if env:
            run_env.update(env)
        return run_env

    def start_program(self, name, *arguments):
        """Starts a test program of the programs folder by its full path, in the kit folder,
        without waiting; answers the Popen object (end it with `stop_program`)."""
        with open(self._output_path(), "ab") as output:
            return subprocess.Popen([self.environment.loader, self.environment.program(name)] + list(arguments),
                                    cwd=self.folder, env=self.run_environment(), stdout=output,
                                    stderr=subprocess.STDOUT, start_new_session=True)

    @staticmethod
    def stop_program(process):
        """Ends a program started by `start_program` or `start` (with what it started in its
        session), unless it has ended, and waits for it."""
        if process.poll() is None:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        process.wait()

    def run_program(self, name, *arguments, timeout=60, env=None):
        """Runs a test program of the programs folder by its full path, in the kit folder (where
        its record lands), with `env` on top of the run's environment, and waits for it."""
        return subprocess.run([self.environment.loader, self.environment.program(name)] + list(arguments),
                              cwd=self.folder, env=self.run_environment(env), timeout=timeout,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _output_path(self):
        """A file outside the kit for what Wine prints while running this kit's programs."""
        outputs = os.path.join(self.environment.root, "outputs")
        os.makedirs(outputs, exist_ok=True)
        return os.path.join(outputs, os.path.basename(self.folder) + ".txt")

    def start(self, args="/D", env=None):
        """Starts the kit's executable without waiting; returns the Popen object."""
        run_env = self.run_environment(env)
        with open(self._output_path(), "ab") as output:
            return subprocess.Popen([self.environment.loader, self.exe_name] + ([args] if args else []),
                                    cwd=self.folder, env=run_env, stdout=output,
                                    stderr=subprocess.STDOUT, start_new_session=True)

    def end_session(self):
        """Sends the session-end messages to every top-level window of the prefix."""
        subprocess.run([self.environment.loader, "wineboot", "--end-session"], env=self.environment.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)

    def wait_for_file(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.path(name)):
                return True
            time.sleep(0.05)
        return False

    def wait_for_record(self, key, record="child.txt", timeout=30):
        """Waits until the child's record holds `key` (it is written a line at a time); answers
        the record, or None when the key did not come within the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            values = self.child_record(record)
            if values is not None and key in values:
                return values
            time.sleep(0.05)
        return None

    def wait_for_log(self, text, timeout=30):
        """Waits until the run log holds `text`; answers whether it came within the timeout."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in (self.read(self.base_name + ".TXT") or b"").decode("latin-1").replace("\r\n", "\n"):
                return True
            time.sleep(0.05)
        return False


@contextlib.contextmanager
def read_only_view(folder):
    """For a `with` block: the folder as read-only media show it, through a bind mount
    remounted read-only on a new folder beside it ("<folder>-ro"). The tests run as root, whom
    file modes alone would not stop. The mount is undone when the block ends, however it ends."""
    view = folder + "-ro"
    os.makedirs(view)
    mounted = False
    try:
        subprocess.run(["mount", "--bind", folder, view], check=True)
        mounted = True
        subprocess.run(["mount", "-o", "remount,bind,ro", view], check=True)
        yield view
    finally:
        if mounted and subprocess.run(["umount", view]).returncode != 0:
            subprocess.run(["umount", "-l", view], check=True)  # a Wine process still holds it
        os.rmdir(view)


# Debian's Wine keeps its server's socket in a new temporary folder per prefix, whose name it
# writes into this file of the prefix.
SERVER_FOLDER_FILE = "wineserver"


def copy_prefix(source, target):
    """A copy of a Wine prefix that shares no file with its source: what the copy's programs
    write, in place or not, stays in the copy. Links inside the prefix (its drive letters, the
    user's folders) stay links. Where the file system can share blocks until they are written
    (btrfs, XFS), cp does so. The copy's server gets a socket folder of its own. Copies that
    named their source's would share one folder, in which a server's socket is named by its
    prefix's inode number: a new copy that gets the number of a copy just removed would find
    the socket of that copy's server while it still ends, and its programs would be ended
    with it."""
    subprocess.run(["cp", "-a", "--reflink=auto", "--", source, target], check=True)
    forget_server_folder(target)


def forget_server_folder(prefix):
    """Removes the name of the prefix's server socket folder, where Wine keeps one (Debian's):
    the next server of the prefix makes a folder of its own."""
    with contextlib.suppress(FileNotFoundError):
        os.remove(os.path.join(prefix, SERVER_FOLDER_FILE))


def pe_machine(path):
    """The processor a Windows program is built for, from its PE header: 'x86' or 'amd64'."""
    with open(path, "rb") as f:
        header = f.read(4096)
    pe_offset = struct.unpack_from("<I", header, 0x3C)[0]
    machine = struct.unpack_from("<H", header, pe_offset + 4)[0]
    return {0x14C: "x86", 0x8664: "amd64"}[machine]


def exclusive(test):
    """Marks a test that affects the whole prefix (a session end reaches every window), so
    the runner runs it alone, after the others."""
    test.exclusive = True
    return test
