"""The end-to-end tests run SETUP.EXE through kitrun's harness (kitrun/kitrun/harness.py), the
one way this project runs a kit under Wine. `import harness` gives that very module."""

import os
import sys

_KITRUN = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                       "kitrun")
if _KITRUN not in sys.path:
    sys.path.insert(0, _KITRUN)

from kitrun import harness as _harness  # noqa: E402

sys.modules[__name__] = _harness
