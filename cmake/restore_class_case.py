"""Gives window class names in a compiled .res file back the spelling of the
resource script. windres upper-cases them (MSCTLS_UPDOWN32); the class is
found either way, but the template should say what the script says.

restore_class_case.py RES CLASS [CLASS ...]"""

import sys

path, classes = sys.argv[1], sys.argv[2:]
with open(path, "rb") as f:
    data = f.read()
for name in classes:
    data = data.replace(name.upper().encode("utf-16-le") + b"\0\0", name.encode("utf-16-le") + b"\0\0")
with open(path, "wb") as f:
    f.write(data)
