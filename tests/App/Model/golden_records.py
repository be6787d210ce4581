"""Golden records for the app's traffic model, written and read back with the standard library's plistlib.

    golden_records.py write DIR   writes every fixture as DIR/<name>.plist (binary property lists)
    golden_records.py check DIR   compares every DIR/<name>.out.plist (the app's re-encoding) with the form
                                  the app must write, and prints one line per difference
"""
import datetime
import plistlib
import sys
from pathlib import Path

NULL = "$null"  # how the platform's coder writes an explicit null

U1 = "6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B"
U2 = "A1B2C3D4-E5F6-4789-9ABC-DEF012345678"
U3 = "0A0B0C0D-1111-4222-8333-444455556666"
T0 = datetime.datetime(2024, 3, 1, 12, 30, 15)
T1 = datetime.datetime(2024, 3, 1, 12, 30, 16)

target = {"host": "api.example.com", "port": 443, "isSSL": True}
headers = [{"name": "Host", "value": "api.example.com"}, {"name": "Accept", "value": "*/*"},
           {"name": "accept", "value": "text/html"}]
metrics_full = {
    "requestStartDate": T0, "requestEndDate": T0, "responseStartDate": T1, "responseEndDate": T1,
    "countOfRequestBodyBytesSent": 0, "countOfResponseBodyBytesReceived": 17,
    "localAddress": "127.0.0.1", "localPort": 51000, "remoteAddress": "93.184.216.34", "remotePort": 443,
    "networkProtocolName": "http/1.1", "responseInterval": 0.25,
}
metrics_counts = {"countOfRequestBodyBytesSent": 5, "countOfResponseBodyBytesReceived": 0}
request = {"uri": "/search?q=1", "method": "GET", "version": "1.1", "headers": headers,
           "body": {"none": {}}, "family": NULL}
request_with_body = {"uri": "/submit", "method": "POST", "version": "1.0", "headers": [],
                     "body": {"data": {"_0": b"a=1&b=2", "_1": "form", "_2": 7}}, "family": "form"}
response = {"status": 200, "version": "2.0", "headers": [{"name": "Content-Type", "value": "application/json"}],
            "body": {"data": {"_0": b'{"ok":true}\n\x00\xff', "_1": "json", "_2": 14}}, "family": "json"}
response_file = {"status": 404, "version": "1.1", "headers": [],
                 "body": {"file": {"_0": U3, "_1": "other", "_2": 3000000}}}
transaction = {"request": request, "response": response, "target": target, "metrics": metrics_full}
transaction_pending = {"request": request_with_body, "response": NULL, "target": target, "metrics": metrics_counts}
ws_metrics_open = {"localAddress": "127.0.0.1", "localPort": 51001, "openDate": T0}
ws_metrics_closed = {"localAddress": "127.0.0.1", "localPort": 51001, "remoteAddress": "10.0.0.2",
                     "remotePort": 80, "openDate": T0, "closeDate": T1}
ws_entry_1 = {"uuid": U1, "number": 1,
              "message": {"direction": {"outgoing": {}}, "data": b"hello", "contentLength": 5, "date": T0}}
ws_entry_2 = {"uuid": U2, "number": 2,
              "message": {"direction": {"incoming": {}}, "data": b"\xff\xfe", "contentLength": 2, "date": T1},
              "flag": "green", "notes": "binary\nreply"}
log_item = {"uuid": U1, "level": 2, "event": 57, "date": T0, "address": "example.com"}
log_item_bare = {"uuid": U2, "level": 0, "event": 0, "date": T1}

# name: (what the tunnel or an older document holds, what the app writes back)
ROUND_TRIPS = {
    "request": (request, request),
    "request_with_body": (request_with_body, request_with_body),
    "response": (response, response),
    "response_file": (response_file, response_file),
    "target": (target, target),
    "metrics_full": (metrics_full, metrics_full),
    "metrics_counts": (metrics_counts, metrics_counts),
    "transaction": (transaction, transaction),
    "transaction_pending": (transaction_pending, transaction_pending),
    # Older documents kept the target inside the request; it moves to the top level.
    "transaction_legacy_target": (
        {"request": dict(request, target=target), "metrics": metrics_counts},
        {"request": request, "response": NULL, "target": target, "metrics": metrics_counts}),
    # A target in both places: the top-level one wins, the inner one is dropped.
    "transaction_both_targets": (
        {"request": dict(request, target=dict(target, host="inner.example")), "response": NULL,
         "target": target, "metrics": metrics_counts},
        {"request": request, "response": NULL, "target": target, "metrics": metrics_counts}),
    # A response without family written as an explicit null reads as no family and is written without one.
    "response_null_family": (dict(response_file, family=NULL), response_file),
    "entry": ({"uuid": U2, "number": 7, "transaction": transaction, "flag": "red", "notes": "line 1\r\nline 2"},
              {"uuid": U2, "number": 7, "transaction": transaction, "flag": "red", "notes": "line 1\r\nline 2"}),
    "entry_unknown_flag": ({"uuid": U2, "number": 8, "transaction": transaction_pending, "flag": "pink"},
                           {"uuid": U2, "number": 8, "transaction": transaction_pending, "flag": "orange"}),
    "log_item": (log_item, log_item),
    "log_item_bare": (log_item_bare, log_item_bare),
    "host_resolution": ({"host": "", "resolution": "", "isEnabled": False},
                        {"host": "", "resolution": "", "isEnabled": False}),
    "ws_channel": ({"uuid": U3, "number": 3, "target": target, "uri": "/socket", "metrics": ws_metrics_closed,
                    "entries": [U1, ws_entry_1, U2, ws_entry_2]},
                   {"uuid": U3, "number": 3, "target": target, "uri": "/socket", "metrics": ws_metrics_closed,
                    "entries": [U1, ws_entry_1, U2, ws_entry_2]}),
    "ws_channel_entry": ({"target": target, "uri": "/socket", "metrics": ws_metrics_open, "entry": ws_entry_2},
                         {"target": target, "uri": "/socket", "metrics": ws_metrics_open, "entry": ws_entry_2}),
    "events": ([
        {"request": {"_0": {"uuid": U1, "target": target, "request": request, "metrics": metrics_full}}},
        {"response": {"_0": {"uuid": U1, "response": response, "metrics": metrics_full}}},
        {"websocketOpen": {"_0": {"channelUUID": U3, "target": target, "uri": "/socket",
                                  "metrics": ws_metrics_open}}},
        {"websocketMessage": {"_0": {"channelUUID": U3, "direction": {"incoming": {}}, "data": b"hi",
                                     "date": T1}}},
        {"websocketClose": {"_0": {"channelUUID": U3, "date": T1}}},
        {"log": {"_0": {"item": log_item}}},
    ], None),
}
ROUND_TRIPS["events"] = (ROUND_TRIPS["events"][0], ROUND_TRIPS["events"][0])

good_log = {"log": {"_0": {"item": log_item}}}
# Records the app must refuse, each with the failure's description where the format fixes it.
FAILURES = {
    "body_two_cases": {"none": {}, "data": {"_0": b"x", "_1": "text", "_2": 1}},
    "body_no_case": {"nothing": {}},
    "body_empty": {},
    "body_data_without_family": {"data": {"_0": b"x", "_2": 1}},
    "direction_two_cases": {"incoming": {}, "outgoing": {}},
    "transaction_without_target": {"request": request, "metrics": metrics_counts},
    "log_item_level_3": dict(log_item, level=3),
    "log_item_event_63": dict(log_item, event=63),
    "request_family_pink": dict(request, family="pink"),
    "ws_channel_odd_entries": {"uuid": U3, "number": 3, "target": target, "uri": "/socket",
                               "metrics": ws_metrics_open, "entries": [U1, ws_entry_1, U2]},
}

# A poll reply in which the second and fourth elements are malformed: the others must survive.
POLL_REPLY = [
    {"request": {"_0": {"uuid": U1, "target": target, "request": request, "metrics": metrics_counts}}},
    {"request": {"_0": {"uuid": U2, "target": target, "request": request, "metrics": metrics_counts}},
     "log": {"_0": {"item": log_item}}},
    dict(good_log, extra={"ignored": True}),
    {"log": {"_0": {"item": dict(log_item, event=63)}}},
    {"response": {"_0": {"uuid": U1, "response": response, "metrics": metrics_counts}, "_1": "ignored"}},
    {"Log": {"_0": {"item": log_item}}},
]


def write(directory):
    for name, (stored, _) in ROUND_TRIPS.items():
        (directory / f"{name}.plist").write_bytes(plistlib.dumps(stored, fmt=plistlib.FMT_BINARY))
    for name, stored in FAILURES.items():
        (directory / f"fail_{name}.plist").write_bytes(plistlib.dumps(stored, fmt=plistlib.FMT_BINARY))
    (directory / "poll_reply.plist").write_bytes(plistlib.dumps(POLL_REPLY, fmt=plistlib.FMT_BINARY))


def differences(path, expected, actual):
    if type(expected) is not type(actual):
        yield f"{path}: expected {type(expected).__name__} {expected!r}, found {type(actual).__name__} {actual!r}"
    elif isinstance(expected, dict):
        for key in expected.keys() - actual.keys():
            yield f"{path}: missing key {key!r}"
        for key in actual.keys() - expected.keys():
            yield f"{path}: unexpected key {key!r}"
        for key in expected.keys() & actual.keys():
            yield from differences(f"{path}.{key}", expected[key], actual[key])
    elif isinstance(expected, list):
        if len(expected) != len(actual):
            yield f"{path}: expected {len(expected)} elements, found {len(actual)}"
        for i, (e, a) in enumerate(zip(expected, actual)):
            yield from differences(f"{path}[{i}]", e, a)
    elif expected != actual:
        yield f"{path}: expected {expected!r}, found {actual!r}"


def check(directory):
    problems = []
    for name, (_, written) in ROUND_TRIPS.items():
        path = directory / f"{name}.out.plist"
        if not path.exists():
            problems.append(f"{name}: no output")
            continue
        data = path.read_bytes()
        if not data.startswith(b"bplist00"):
            problems.append(f"{name}: not a binary property list")
        problems.extend(differences(name, written, plistlib.loads(data)))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    mode, directory = sys.argv[1], Path(sys.argv[2])
    if mode == "write":
        write(directory)
    else:
        sys.exit(check(directory))
