"""This folder holds the library's C++ sources. Python finds it first when it runs in the
repository's root, so it hands the import on to the compiled module varno wherever else the
interpreter's path has it, and says clearly when there is none."""
import importlib.machinery
import importlib.util
import os
import sys

_sources = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_path = [entry for entry in sys.path if os.path.abspath(entry or os.curdir) != _sources]
_spec = importlib.machinery.PathFinder.find_spec(__name__, _path)
if _spec is None or _spec.origin is None or not _spec.origin.endswith(tuple(importlib.machinery.EXTENSION_SUFFIXES)):
    raise ImportError("the varno module is not installed: build it and run cmake --install build, or put "
                      "build/python on PYTHONPATH (this folder holds the C++ sources, not the module)")
_module = importlib.util.module_from_spec(_spec)
sys.modules[__name__] = _module
_spec.loader.exec_module(_module)
