"""Prints where under PREFIX this Python finds packages: the folder `cmake --install`
puts the batchrect package in.  Usage: install_dir.py PREFIX"""

import os
import site
import sys
import sysconfig

prefix = os.path.abspath(os.path.expanduser(sys.argv[1]))
version = f"python{sys.version_info.major}.{sys.version_info.minor}"
if prefix == os.path.abspath(site.getuserbase()):
    # ~/.local: the user's own site folder
    folder = site.getusersitepackages()
elif prefix == "/usr" and "deb_system" in sysconfig.get_scheme_names():
    folder = sysconfig.get_path("purelib", "deb_system")   # /usr/lib/python3/dist-packages
else:
    found = [p for p in sys.path
             if p.startswith(prefix + os.sep) and p.endswith(("dist-packages", "site-packages"))]
    if found:
        folder = found[0]                                  # /usr/local/lib/python3.X/dist-packages
    else:
        # not searched by this Python: give PYTHONPATH this folder
        folder = os.path.join(prefix, "lib", version, "site-packages")
print(os.path.relpath(folder, prefix))
