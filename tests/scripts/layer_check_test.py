#!/usr/bin/env python3
"""The layer check fails on every form of include that goes against the layers' order, and passes
a tree that keeps it. Each case lays a small tree in a scratch folder and runs the check on it.

Usage: layer_check_test.py <layer_check.py>
"""
import os
import subprocess
import sys
import tempfile

checker = sys.argv[1]

# A tree that keeps the order; each case below adds to it.
CLEAN = {
    "src/core/Patch.h": "#include <string>\n",
    "src/dsp/Engine.h": '#include "core/Patch.h"\n',
    "src/app/Controller.h": '#include "dsp/Engine.h"\n#include "Local.h"\n',
    "src/app/Local.h": "",
    "src/ui/support/Look.h": '#include <juce_gui_basics/juce_gui_basics.h>\n#include "app/Controller.h"\n',
    "src/ui/kit/Slider.h": '#include "../support/Look.h"\n',
    "src/ui/frontpanel/Widget.h": '#include <ui/kit/Slider.h>\n',
    "src/ui/shell/Face.h": '#include "ui/frontpanel/Widget.h"\n',
    "src/plugin/Editor.h": '#include "ui/shell/Face.h"\n',
    "tests/ui/Support.h": '#include "ui/support/Look.h"\n',
    "tests/ui/FrontSupport.h": '#include "Support.h"\n#include "ui/frontpanel/Widget.h"\n',
    "tests/ui/kit/SliderTest.cpp": '#include "Support.h"\n#include "ui/kit/Slider.h"\n',
    "tests/ui/shell/FaceTest.cpp": '#include "FrontSupport.h"\n',
    "tests/app/Fixture.h": '#include "app/Controller.h"\n',
    "tests/ui/SpanTest.cpp": '#include "../app/Fixture.h"\n#include "ui/shell/Face.h"\n',
    "bench/Bench.cpp": '#include "plugin/Editor.h"\n',
}

# (name, files added or replaced, a word the report must name)
CASES = [
    ("a layer includes a later layer", {"src/dsp/Bad.h": '#include "app/Controller.h"\n'}, "src/dsp/Bad.h"),
    ("a family includes a later family by a relative path",
     {"src/ui/kit/Bad.h": '#include "../shell/Face.h"\n'}, "src/ui/kit/Bad.h"),
    ("a family includes a later family in angle brackets",
     {"src/ui/kit/Bad.h": "#include <ui/shell/Face.h>\n"}, "src/ui/kit/Bad.h"),
    ("a source at the root of src/ui", {"src/ui/Loose.cpp": '#include "ui/kit/Slider.h"\n'}, "src/ui/Loose.cpp"),
    ("a family's test reaches a later family through a helper at the root of tests/ui",
     {"tests/ui/kit/BadTest.cpp": '#include "FrontSupport.h"\n'}, "tests/ui/kit/BadTest.cpp"),
    ("a layer's test includes a later layer", {"tests/dsp/BadTest.cpp": '#include "app/Controller.h"\n'},
     "tests/dsp/BadTest.cpp"),
    ("a layer without JUCE includes JUCE",
     {"src/app/Bad.h": "#include <juce_core/juce_core.h>\n"}, "src/app/Bad.h"),
    ("a helper included by a test includes a later family",
     {"tests/ui/Deep.h": '#include "FrontSupport.h"\n',
      "tests/ui/kit/DeepTest.cpp": '#include "Deep.h"\n'}, "tests/ui/kit/DeepTest.cpp"),
]


def lay(folder, files):
    for rel, text in files.items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        lay(folder, files)
        done = subprocess.run([sys.executable, checker, folder], capture_output=True, text=True)
        return done.returncode, done.stdout


failures = []
code, out = run(CLEAN)
if code != 0:
    failures.append(f"a clean tree failed:\n{out}")
for name, added, named in CASES:
    code, out = run({**CLEAN, **added})
    if code == 0 or named not in out:
        failures.append(f"{name}: not reported (exit {code}):\n{out}")
for f in failures:
    print("FAIL:", f)
print(f"{len(CASES) + 1 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
