// Property lists (binary or XML) read with Python's plistlib, as JSON: data that holds a property list of its
// own (as the settings store rules, columns and records) is read as that list, other data becomes
// {"data": base64}; dates become ISO text.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const READ = `
import base64, datetime, json, plistlib, sys

def plain(value):
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, bytes):
        try:
            return plain(plistlib.loads(value))
        except Exception:
            return {"data": base64.b64encode(value).decode()}
    if isinstance(value, datetime.datetime):
        return value.isoformat()
    if isinstance(value, plistlib.UID):
        return {"uid": value.data}
    return value

try:
    with open(sys.argv[1], "rb") as f:
        print(json.dumps(plain(plistlib.load(f))))
except FileNotFoundError:
    print("{}")
`;

// A property-list file (a project's "project.plist", the settings) as JSON; {} when it is missing.
export function readPlist(path) {
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ, path], { encoding: 'utf8' }));
}

// The app's settings file under a scratch home (the shared suite in its configuration folder).
export function settingsFile(home) {
  return join(home, '.config', 'tarnwick', 'group.quillmoor.Tarnwick.plist');
}

// The app's settings, or {} before any was written.
export function readSettings(home) {
  return readPlist(settingsFile(home));
}
