"""Prints the WebSocket history of a saved project, read with the standard library's plistlib.

    read_websocket_history.py PACKAGE   one line per channel ("channel", number, uri, "closed" or "open"), then
                                        one line per message in number order: number, direction, the payload
                                        (UTF-8, escaped), flag and notes ("-" when absent)
"""
import plistlib
import sys
from pathlib import Path


def pairs(alternating):
    return [(alternating[i], alternating[i + 1]) for i in range(0, len(alternating), 2)]


def main():
    with open(Path(sys.argv[1]) / "project.plist", "rb") as stored:
        project = plistlib.load(stored)
    history = project.get("websocketHistory", {"channels": []})
    channels = sorted((channel for _, channel in pairs(history["channels"])), key=lambda c: c["number"])
    for channel in channels:
        state = "closed" if "closeDate" in channel["metrics"] else "open"
        print(f"channel {channel['number']} {channel['uri']} {state}")
        entries = sorted((entry for _, entry in pairs(channel["entries"])), key=lambda e: e["number"])
        for entry in entries:
            message = entry["message"]
            direction = next(iter(message["direction"]))
            payload = message["data"].decode("utf-8", "replace")
            print(f"  #{entry['number']} {direction} {payload!r} {entry.get('flag', '-')} {repr(entry['notes']) if 'notes' in entry else '-'}")


if __name__ == "__main__":
    main()
