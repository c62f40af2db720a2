"""Prints where, relative to the install prefix given as the argument, this interpreter reads
extension modules from: Debian's own interpreter reads <prefix>/lib/python3.X/dist-packages for
the prefix /usr/local (its posix_local scheme), any other one <prefix>/lib/python3.X/site-packages."""
import os
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
if prefix == "/usr/local" and "posix_local" in sysconfig.get_scheme_names():
    base = "/usr"
    path = sysconfig.get_path("platlib", "posix_local", {"platbase": base, "base": base})
    base = prefix
else:
    base = prefix
    path = sysconfig.get_path("platlib", "posix_prefix", {"platbase": base, "base": base})
print(os.path.relpath(path, base))
