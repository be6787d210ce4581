"""Reads a binary property list with Python's plistlib and writes it again in XML and in binary form.

usage: plist_peer.py IN.plist OUT.xml OUT.bplist
"""
import plistlib
import sys

with open(sys.argv[1], "rb") as f:
    value = plistlib.load(f)
with open(sys.argv[2], "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_XML, sort_keys=False)
with open(sys.argv[3], "wb") as f:
    plistlib.dump(value, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
