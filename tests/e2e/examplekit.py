"""The worked example kit of README.md, assembled in a folder: examples/kit (SETUP.INI), the
MSI package built from examples/exampletool/ExampleTool.wxs with wixl, and SETUP.EXE. Shared
by scripts/demo.py and the end-to-end test of the example."""

import os
import shutil
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(ROOT, "examples")
# What the package installs under Program Files, and its size.
INSTALLED_FILE = ("Example Tool", "tool.txt")
INSTALLED_SIZE = 76
# The package's fixed product code, which CheckPath names, its version, and the registry value
# it writes (in the 32-bit view: it is a 32-bit package).
PRODUCT_CODE = "{3F1C2B7E-5A94-4D0B-8E62-91C7A4F0D3B8}"
PRODUCT_VERSION = "1.0.0"
REGISTRY_KEY = "HKLM\\Software\\Orvanex\\Example Tool"
REGISTRY_VALUE = "Version"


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


def uninstall(environment):
    """Removes the package from the environment's prefix, if it is installed there (msiexec
    answers an error for a package that is not, which is ignored)."""
    subprocess.run([environment.loader, "msiexec", "/x", PRODUCT_CODE, "/qn"], env=environment.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
