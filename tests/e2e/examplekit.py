"""The worked example kit of README, assembled in a folder: examples/kit (SETUP.INI), the
MSI package built from examples/exampletool/ExampleTool.wxs with wixl, and SETUP.EXE. Shared
by scripts/demo.py and the end-to-end test of the example."""

import os
import shutil
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
# What the package installs under Program Files, and its size, which CheckPath names.
INSTALLED_FILE = ("Example Tool", "tool.txt")
INSTALLED_SIZE = 76


def build_msi(target_folder):
    """Builds ExampleTool.msi into target_folder; answers its path."""
    source = os.path.join(EXAMPLES, "exampletool")
    msi = os.path.join(target_folder, "ExampleTool.msi")
    subprocess.run(["wixl", "-o", msi, "ExampleTool.wxs"], cwd=source, check=True,
                   stdout=subprocess.DEVNULL, timeout=120)
    return msi


def assemble(folder, setup_exe):
    """Fills folder (created if needed) with the example kit: SETUP.INI, the MSI package and
    a copy of setup_exe as SETUP.EXE."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(os.path.join(EXAMPLES, "kit")):
        shutil.copy(os.path.join(EXAMPLES, "kit", name), folder)
    build_msi(folder)
    shutil.copy(setup_exe, os.path.join(folder, "SETUP.EXE"))
    return folder
