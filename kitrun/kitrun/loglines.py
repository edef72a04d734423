"""The lines of SETUP.EXE's run log, as patterns: what the end-to-end tests, kitcheck's agreement
test and kitrun look for in a log.

Each line is written as SETUP.EXE's catalogue of lines (launch/runlogcatalogue.cpp) renders it,
each value as {text}, {number}, {hex} or {exitcode}; a native unit test (runlogcatalogue_test)
holds the lines below against that catalogue, name by name and in order, so a line changed in
the code and not here (or the other way round) fails it.

    CHECK_PATH_FOUND(0, "C:\\\\a.exe", -1)   # the exact line
    CHECK_PATH_FOUND.match(line)            # a match whose groups are the values, or None
    CHECK_PATH_FOUND.prefix                 # "Check path [", the fixed text before any value
    MAIN_EXIT.text                          # "Main exit", a line without values
"""

import re

_FIELD = re.compile(r"\{(text|number|hex|exitcode)\}")
_FIELD_PATTERNS = {
    "text": r"(.*)",
    "number": r"(-?\d+)",
    "hex": r"([0-9a-f]+)",
    "exitcode": r"(\d+ \(0x[0-9A-F]{8}\))",
}


def exit_code_text(code):
    """An exit code as SETUP.EXE writes it: "3010 (0x00000BC2)"."""
    return "%u (0x%08X)" % (code, code)


def _value_text(kind, value):
    if isinstance(value, str):
        return value
    if kind == "hex":
        return "%x" % value
    if kind == "exitcode":
        return exit_code_text(value)
    return "%d" % value


class Line:
    """One line of the run log, with its values as fields."""

    def __init__(self, template):
        self.template = template
        self.fields = _FIELD.findall(template)
        self.parts = _FIELD.split(template)[::2]  # the fixed texts around the fields
        self.prefix = self.parts[0]
        self.regex = re.compile("".join(
            re.escape(part) + (_FIELD_PATTERNS[kind] if i < len(self.fields) else "")
            for i, (part, kind) in enumerate(zip(self.parts, self.fields + [None]))))

    def __call__(self, *values):
        if len(values) != len(self.fields):
            raise TypeError("%s takes %d values" % (self.template, len(self.fields)))
        text = self.parts[0]
        for kind, value, part in zip(self.fields, values, self.parts[1:]):
            text += _value_text(kind, value) + part
        return text

    @property
    def text(self):
        """The line itself, for a line without values."""
        return self()

    def match(self, line):
        """The match of a whole line (its groups are the values), or None."""
        return self.regex.fullmatch(line)

    def find(self, log):
        """The matches of every line of the log (LF line ends) that is this line, in order."""
        return [m for m in (self.match(line) for line in log.split("\n")) if m]

    def __repr__(self):
        return "Line(%r)" % self.template


def block(*lines):
    """The lines as a log holds them, each followed by its line end (LF)."""
    return "".join(line + "\n" for line in lines)


def lines_of(log, *kinds):
    """The log's lines (LF line ends) that are one of the given lines, in order."""
    return [line for line in log.split("\n") if any(kind.match(line) for kind in kinds)]


def same_lines(actual, expected, context=""):
    """Fails, naming the first index at which the two lists of lines differ and both lines there
    (or where the shorter one ends), when they are not equal; `context` (a log) follows."""
    actual, expected = list(actual), list(expected)
    if actual == expected:
        return
    index = next((i for i, (a, e) in enumerate(zip(actual, expected)) if a != e),
                 min(len(actual), len(expected)))
    shown = lambda lines: repr(lines[index]) if index < len(lines) else "(ends here)"
    raise AssertionError("lines first differ at index %d:\n  actual[%d]   = %s\n  expected[%d] = %s"
                         "\n%s" % (index, index, shown(actual), index, shown(expected), context))


def starts_as(line, *kinds):
    """Whether the line starts as one of the given lines does (before its first value)."""
    return any(line.startswith(kind.prefix) for kind in kinds)


# The banner, before the lines of the guide's table.
BANNER_RULE = Line("**********************")
BANNER_TITLE = Line("Win32 Launch Utility")
BANNER_VERSION = Line("Version : Aug 21 2007 ({text}). Run date : {text}")
BANNER_COPYRIGHT = Line("Copyright (c) 2007 Orvanex Software. All rights reserved.")
COMMAND_LINE = Line("Command line : {text}")
SEAL_BOX_NOT_SHOWN = Line("Message box could not be shown")

# The guide's table of lines, in its order.
LOG_OF_KIT_IN_TEMP = Line("Run log of the kit in {text}, which cannot be written")
KIT_FOLDER_NO_ANSI_NAME = Line("The kit folder has no name in the ANSI code page")
KIT_SEAL_BROKEN = Line("Kit seal broken: {text}. Nothing launched")
SYSTEM_LIBRARY_NOT_LOADED = Line("System library {text} could not be loaded")
AGENT_NOT_STARTED = Line("Error creating Agent window. Unable to start Agent!")
AGENT_MESSAGE = Line("Message 0x{hex} received in main window")
AGENT_LOOP_STARTED = Line("Starting main window message loop...")
OPERATING_SYSTEM = Line("Operating system : {text}. Checking for target command")
LIMITED_ADMINISTRATOR = Line("Limited administrator token. Checking Windows NT - Privileged")
RESTARTING_ELEVATED = Line("Restarting with administrator rights")
ELEVATED_RUN_ENDED = Line("Elevated run ended, exit code : {exitcode}")
ELEVATION_DECLINED = Line("Elevation declined. Going on as Windows NT - Non-Privileged")
ELEVATION_FAILED = Line("Elevation failed (error {number}). Going on as Windows NT - Non-Privileged")
NO_COMMAND = Line("No command or message specified for {text}. Nothing to do")
COMMAND = Line("Command : {text}")
MESSAGE_TITLE = Line("Message Title : <{text}>")
MESSAGE_TEXT = Line("Message Text : <{text}>")
CHECK_PATH_FOUND = Line("Check path [{number}] found : {text} ({number}). Package already installed")
CHECK_PATH_FAILED = Line("Check path [{number}] failed test : {text} ({number})")
CHECK_PATH_MALFORMED = Line("Check path [{number}] malformed : {text}")
DISK_SPACE_MALFORMED = Line("Disk space check [{number}] malformed : {text}")
CHECK_PATH_VERSION_BELOW = Line("Check path [{number}] version on the machine : {text} (below {text})")
PACKAGE_NOT_INSTALLED = Line("Package is not already installed")
PACKAGE_INSTALLED = Line("Package is already installed. Nothing to do")
DISK_SPACE_OK = Line("Disk space check [{number}] OK : {text}, {number}MB")
DISK_SPACE_FAILED = Line("Disk space check [{number}] failed : {text}, {number}MB")
DISK_SPACE_COMPLETED = Line("Disk space check completed successfully")
INSUFFICIENT_SPACE = Line("Insufficient disk space to proceed with installation")
BOX_NOT_SHOWN_QUIET = Line("Message box not shown (/Q) : {text} : {text}")
BOX_NO_DESKTOP = Line("Message box could not be shown (no visible desktop). Nothing launched")
BOX_FAILED = Line("Message box could not be shown. Nothing launched")
LAUNCHING = Line("Launching command line : {text}")
LAUNCH_FAILED = Line("Application launch failed (status = {number}). Check Kit command line and target executable")
LAUNCH_NO_MEMORY = Line("Application launch error - Unable to allocate memory")
LAUNCH_NOT_EXPANDED = Line("Application launch error - Unable to expand the command line. Nothing launched")
LAUNCH_TOO_LONG = Line("Application launch error - Expanded command line needs {number} bytes, more than the limit of 32767. Nothing launched")
WAITING = Line("Waiting...")
COMMAND_EXIT_CODE = Line("Command exit code : {exitcode}")
WAIT_MESSAGE = Line("Message (code {number}) received in launch wait")
AGENT_LOOP_MESSAGE = Line("Main message loop : ")
REBOOT_REQUEST = Line("** Reboot request received **")
END_SESSION = Line("EndSession message received")
END_SESSION_CANCEL = Line("EndSession Cancel message received")
WM_CLOSE = Line("WM_CLOSE message received")
WM_DESTROY = Line("WM_DESTROY message received")
UNREGISTERING_CLASS = Line("Unregistering class")
AGENT_THREAD_RETURNING = Line("CreateMyWindow returning")
MAIN_EXIT = Line("Main exit")

# Why a check entry is malformed: the text of CHECK_PATH_MALFORMED and DISK_SPACE_MALFORMED.
MALFORMED_NO_VERSION = Line("no version after >=")
MALFORMED_VERSION_PARTS = Line("a version has at most four parts")
MALFORMED_VERSION_PART_ABOVE = Line("version part {text} is above 65535")
MALFORMED_VERSION_FORM = Line("a version is written as 1 to 4 numbers separated by dots (1.2.3.4)")
MALFORMED_NUMBER_AFTER = Line("a number after {text} is not read: write ;>=V for a minimum version")
MALFORMED_NO_PRODUCT_CODE = Line("no product code after \\MSI:")
MALFORMED_NO_REGISTRY_PATH = Line("no registry path after the prefix")
MALFORMED_NO_REGISTRY_ROOT = Line("'{text}' is no registry root: write HKLM, HKCU, HKCR or HKU (or its long name)")
MALFORMED_NO_KEY_AFTER_ROOT = Line("no key after the root: write ROOT\\Key\\Name for a value or ROOT\\Key\\ for a key")
MALFORMED_NO_KEY_BEFORE_VALUE = Line("no key before value {text}: write ROOT\\Key\\Name for a value or ROOT\\Key\\ for a key")
MALFORMED_EMPTY_NAME = Line("an empty name between backslashes")
MALFORMED_PRODUCT_CODE_FORM = Line("a product code is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (hexadecimal digits)")
MALFORMED_AFTER_PRODUCT_CODE = Line("text after the product code's closing brace")
MALFORMED_KEY_HAS_NO_VERSION = Line("a key (ending in a backslash) has no value to compare with a version")

# The reasons of a broken seal in KIT_SEAL_BROKEN: SETUP.EXE's own, after its file name...
SEAL_PROGRAM_CORRUPT = " has a corrupt seal"
SEAL_PROGRAM_UNKNOWN_VERSION = " has a seal of an unknown version"
# ...and a kit file's, after its name and a space.
SEAL_CHANGED_SIZE = "changed size"
SEAL_CHANGED_CONTENT = "changed content"
SEAL_MISSING = "missing"
SEAL_NOT_NAMED = "not named by the seal"
SEAL_UNREADABLE = "cannot be read"
