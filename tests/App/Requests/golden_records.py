"""Golden editor and test records, written and read back with the standard library's plistlib.

    golden_records.py write DIR   writes every fixture as DIR/<name>.plist (binary property lists)
    golden_records.py check DIR   compares every DIR/<name>.out.plist (the app's re-encoding) with the form
                                  the app must write, and prints one line per difference
"""
import datetime
import plistlib
import sys
from pathlib import Path

U1 = "6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B"
U2 = "A1B2C3D4-E5F6-4789-9ABC-DEF012345678"
U3 = "0A0B0C0D-1111-4222-8333-444455556666"
U4 = "11111111-2222-4333-8444-555555555555"
U5 = "99999999-8888-4777-8666-555555555555"
U6 = "ABCDEF01-2345-4678-89AB-CDEF01234567"
T0 = datetime.datetime(2024, 3, 1, 12, 30, 15)
T1 = datetime.datetime(2025, 1, 31, 0, 0, 0)

target = {"host": "api.example.com", "port": 8443, "isSSL": True}

editor_full = {
    "id": 7, "title": "Editor 7", "target": target,
    "messages": [
        {"data": b"GET / HTTP/1.1\nHost: api.example.com\n"},
        {"data": b"GET /a HTTP/1.1\r\nHost: api.example.com\r\n\r\n",
         "responseData": b"HTTP/1.1 204 NO CONTENT\r\n\r\n", "duration": 0.25},
        {"data": b"POST / HTTP/1.1\r\n\r\nx", "responseData": b"", "duration": 1.0},
    ],
    "messageIndex": 1,
    "draft": {"data": b"GET /b HTTP/1.1\n", "responseData": b"HTTP/1.1 204 NO CONTENT\r\n\r\n", "duration": 0.25},
    "timestamp": 1709296215,
}
editor_bare = {"id": 1, "title": "Editor 1", "messages": [{"data": b"GET / HTTP/1.1\n"}], "messageIndex": 0,
               "timestamp": 0}
# A reader ignores keys it does not know; the writer leaves them out.
editor_extra = dict(editor_bare, note="kept by nobody")
editor_broken = {"id": 9, "title": "Editor 9", "messages": "not a list", "messageIndex": 0, "timestamp": 5}
editors = [editor_full, editor_broken, editor_bare]
sorting = {"key": {"title": {}}, "order": {"descending": {}}}

rule = {"uuid": U3, "isEnabled": True, "part": {"status": {}}, "position": {"equal": {}}, "value": "200"}
numbers_case = {
    "uuid": U4, "isEnabled": True, "item": {"placeholder": {"_0": 2}}, "kind": {"numbers": {}},
    "transformUUID": U5, "isTransformEnabled": False,
    "listOptions": {"items": ["a", "b"]},
    "numbersOptions": {"start": -1.5, "end": 10.0, "step": 0.25, "minFractionDigits": 0, "maxFractionDigits": 2},
    "datesOptions": {"start": T0, "end": T1, "step": 2, "interval": {"month": {}}, "format": "yyyy-MM-dd"},
    "charactersOptions": {"characters": "abc", "minLength": 1, "maxLength": 3},
    "flipOptions": {"kind": {"bit": {}}},
    "fileOptions": {"url": {"relative": "file:///private/var/values.txt"}},
}
dates_case = dict(numbers_case, uuid=U6, item={"all": {}}, kind={"dates": {}}, fileOptions={})
del dates_case["transformUUID"]
request_bare = {"uuid": U5, "title": "Login", "data": b"POST /login HTTP/1.1\r\n\r\nuser=&pass=",
                "placeholders": [[0, 4], [10, 2]]}
request_target = {"uuid": U6, "title": "Home", "target": target, "data": b"GET / HTTP/1.1\r\n\r\n",
                  "placeholders": []}
test_default = {"uuid": U2, "title": "Test", "mode": {"serial": {}}, "testCases": [], "rules": [rule],
                "isRulesEnabled": False, "rulesMatch": {"all": {}}, "isStopEnabled": False,
                "stopResult": {"failed": {}}, "requests": []}
test_full = {"uuid": U4, "title": "Checkout", "mode": {"parallel": {}}, "testCases": [numbers_case, dates_case],
             "rules": [rule], "isRulesEnabled": True, "rulesMatch": {"any": {}}, "isStopEnabled": True,
             "stopResult": {"passed": {}}, "requests": [request_bare, request_target]}
test_group = {"uuid": U1, "title": "Test Series", "isStopEnabled": False, "stopResult": {"failed": {}},
              "tests": [test_default, test_full]}
test_group_broken = {"uuid": U3, "title": "Old", "isStopEnabled": False, "stopResult": {"failed": {}},
                     "tests": [dict(test_default, requests=None)]}
del test_group_broken["tests"][0]["requests"]
test_groups = [test_group_broken, test_group]

FIXTURES = {
    "editor_full": editor_full,
    "editor_bare": editor_bare,
    "editor_extra": editor_extra,
    "editors": editors,
    "sorting": sorting,
    "test_group": test_group,
    "test_groups": test_groups,
}
# What the app must write back where it differs from what was read.
EXPECTED = {"editor_extra": editor_bare}
# Records whose keys the app writes in a fixed order.
ORDERED = {"editor_full", "editor_bare", "editor_extra", "sorting"}


def differences(path, want, got, ordered):
    if type(want) is not type(got):
        return [f"{path}: {type(want).__name__} {want!r} written as {type(got).__name__} {got!r}"]
    if isinstance(want, dict):
        found = []
        if ordered and list(want) != list(got):
            found.append(f"{path}: keys {list(got)} instead of {list(want)}")
        for key in sorted(set(want) | set(got)):
            if key not in got:
                found.append(f"{path}.{key}: missing")
            elif key not in want:
                found.append(f"{path}.{key}: unexpected")
            else:
                found += differences(f"{path}.{key}", want[key], got[key], ordered)
        return found
    if isinstance(want, list):
        if len(want) != len(got):
            return [f"{path}: {len(got)} items instead of {len(want)}"]
        return [d for i, (w, g) in enumerate(zip(want, got)) for d in differences(f"{path}[{i}]", w, g, ordered)]
    return [] if want == got else [f"{path}: {got!r} instead of {want!r}"]


def main():
    mode, folder = sys.argv[1], Path(sys.argv[2])
    if mode == "write":
        for name, value in FIXTURES.items():
            (folder / f"{name}.plist").write_bytes(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))
        return 0
    found = []
    for name in FIXTURES:
        out = folder / f"{name}.out.plist"
        if not out.exists():
            found.append(f"{name}: not written")
            continue
        got = plistlib.loads(out.read_bytes())
        found += differences(name, EXPECTED.get(name, FIXTURES[name]), got, name in ORDERED)
    print("\n".join(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
