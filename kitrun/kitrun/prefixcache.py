"""kitrun's cache of pristine Wine prefixes: one per persona, processor and Wine version, made
once and never run in again. Each try copies one (harness.copy_prefix), so what a kit installs
stays in that try's copy.

    $XDG_CACHE_HOME/kitrun/prefixes/        (default ~/.cache/kitrun/prefixes/)
        <key>/prefix/                       a finished prefix, never changed once in place
        <key>/made.json                     what it was made for, and when
        <key>.lock                          held while <key> is looked for and made
        .making-<key>-XXXX/                 a prefix being made (gone once it is in place)

Several kitrun processes may start at once: the first to take a key's lock makes its prefix,
in a folder of its own that is renamed into place only when the prefix is finished and its
wineserver has ended; the others wait for the lock and find it there. A process killed while
making one leaves a `.making-` folder that the next maker of that key removes.
"""

import fcntl
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

# What goes into a cached prefix beside Wine's own making of it; raised whenever that changes,
# so that prefixes made by an earlier kitrun are not used.
RECIPE = 1


def cache_folder():
    """kitrun's prefixes under $XDG_CACHE_HOME, or ~/.cache where it is not set or is a relative
    path (the desktop convention ignores a relative one)."""
    base = os.environ.get("XDG_CACHE_HOME", "")
    if not os.path.isabs(base):
        base = os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "kitrun", "prefixes")


def wine_version(loader, env):
    """The Wine version the loader reports (`wine-8.0 (Debian 8.0~repack-4)`)."""
    result = subprocess.run([loader, "--version"], env=env, capture_output=True, text=True,
                            timeout=120)
    version = result.stdout.strip()
    if result.returncode != 0 or not version:
        raise OSError("%s --version answered nothing: %s" % (loader, result.stderr.strip()))
    return version


def key_of(persona, machine, version):
    """The folder name of a cached prefix: persona, processor of the programs it runs, Wine
    version and recipe, in characters any file system takes."""
    wine = re.sub(r"[^A-Za-z0-9.+~-]+", "_", version).strip("_")
    return "%s-%s-%s-r%d" % (persona, machine, wine, RECIPE)


def pristine_prefix(key, make, folder=None, about=None):
    """The path of the cached prefix of `key`, made first by `make(path)` when the cache has
    none. `make` must leave a finished prefix at the path it is given, its wineserver ended.
    `about` (a dict) is written beside the prefix as made.json."""
    folder = folder or cache_folder()
    os.makedirs(folder, exist_ok=True)
    entry = os.path.join(folder, key)
    prefix = os.path.join(entry, "prefix")
    with open(os.path.join(folder, key + ".lock"), "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.isdir(prefix):
            return prefix
        # A maker that was killed left its folder; none can be at work now, as we hold the lock.
        for name in os.listdir(folder):
            if name.startswith(".making-%s-" % key):
                shutil.rmtree(os.path.join(folder, name), ignore_errors=True)
        making = tempfile.mkdtemp(prefix=".making-%s-" % key, dir=folder)
        try:
            make(os.path.join(making, "prefix"))
            with open(os.path.join(making, "made.json"), "w") as out:
                json.dump(dict(about or {}, key=key, made=time.strftime("%Y-%m-%d %H:%M:%S")),
                          out, indent=1)
            os.rename(making, entry)
        finally:
            shutil.rmtree(making, ignore_errors=True)
    return prefix
