// Property lists (binary or XML) read with Python's plistlib, as JSON: data that holds a property list of its
// own (as the settings store rules and columns) is read too, other data becomes {"data": base64}; dates become
// ISO text.

import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const READ = `
import base64, datetime, json, plistlib, sys

def plain(value):
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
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

with open(sys.argv[1], "rb") as f:
    print(json.dumps(plain(plistlib.load(f))))
`;

export function readPlist(path) {
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', READ, path], { encoding: 'utf8' }));
}

// The app's settings (the shared suite under the scratch home's configuration folder), or {} before any was
// written.
export function readSettings(home) {
  const folder = join(home, '.config', 'tarnwick');
  if (!existsSync(folder)) return {};
  const merged = {};
  for (const name of readdirSync(folder).filter((file) => file.endsWith('.plist'))) Object.assign(merged, readPlist(join(folder, name)));
  return merged;
}
