"""Prints the editors of a saved project, read with the standard library's plistlib.

    read_editors.py PACKAGE   one line per editor: id, title, target (host:port:tls, or "-"), messageIndex,
                              whether a draft is stored, then each message's data (UTF-8, escaped)
"""
import plistlib
import sys
from pathlib import Path


def main():
    with open(Path(sys.argv[1]) / "project.plist", "rb") as stored:
        project = plistlib.load(stored)
    for editor in project["editors"]:
        target = editor.get("target")
        target_text = f"{target['host']}:{target['port']}:{target['isSSL']}" if target else "-"
        messages = " | ".join(repr(message["data"].decode()) for message in editor["messages"])
        assert isinstance(editor["timestamp"], int)
        print(f"{editor['id']} {editor['title']!r} {target_text} {editor['messageIndex']} "
              f"{'draft' if 'draft' in editor else 'no draft'} {messages}")


if __name__ == "__main__":
    main()
