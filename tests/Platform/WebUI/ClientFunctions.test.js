// The page's functions that need no browser, under node's test runner: lines a label breaks into, the runs of a
// highlighted text as the app packs them, the pieces a highlighted text is cut into, UTF-8 byte offsets as
// indices into the page's strings, and fonts by the names the app uses.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { splitLines } from '../../../Platform/WebUI/client/shared.js';
import { codePieces, decodeRuns } from '../../../Platform/WebUI/client/code.js';
import { byteOffsetsToIndices, cssFont } from '../../../Platform/WebUI/client/text.js';

test('a label breaks where the app measured and at its own line breaks, never at a break out of order or range', () => {
  const cases = [
    // [text, breaks, lines]
    ['', undefined, ['']],
    ['one line', null, ['one line']],
    ['wrapped text', [8], ['wrapped ', 'text']],
    ['a\nb', [], ['a', 'b']],
    ['a\r\nb', [], ['a', 'b']],
    ['a\n\nb', [], ['a', '', 'b']],
    // A line break where the app also broke the line makes one break, not an empty line.
    ['first\nsecond', [6], ['first', 'second']],
    // Breaks that go backwards, repeat or lie past the end are left out.
    ['abcdef', [4, 2, 4, 99], ['abcd', 'ef']],
  ];
  for (const [text, breaks, lines] of cases) {
    const ranges = splitLines(text, breaks);
    assert.deepEqual(ranges.map(([from, to]) => text.slice(from, to)), lines, JSON.stringify([text, breaks]));
    for (const [from, to] of ranges) assert.ok(0 <= from && from <= to && to <= text.length, `${from}..${to} within ${JSON.stringify(text)}`);
  }
});

test('runs packed as base-36 triples read back with their looks; other forms pass or read as none', () => {
  const looks = [{ color: 'plain' }, { color: 'keyword', bold: true }, { color: 'string', italic: true }];
  assert.deepEqual(decodeRuns('0,5,1,5,a,2,z,10,0', looks), [
    { start: 0, end: 5, color: 'keyword', bold: true, italic: undefined },
    { start: 5, end: 10, color: 'string', bold: undefined, italic: true },
    { start: 35, end: 36, color: 'plain', bold: undefined, italic: undefined },
  ]);
  // A look the table lacks draws plainly instead of failing.
  assert.deepEqual(decodeRuns('0,1,7', looks), [{ start: 0, end: 1, color: undefined, bold: undefined, italic: undefined }]);
  assert.deepEqual(decodeRuns('', looks), []);
  assert.equal(decodeRuns(null, looks), null);
  assert.equal(decodeRuns(undefined, looks), null);
  const already = [{ start: 0, end: 1 }];
  assert.equal(decodeRuns(already, looks), already);
});

test('UTF-8 byte offsets become string indices, past multi-byte characters and surrogate pairs', () => {
  // "a" is 1 byte, "é" 2, "😀" 4 (two UTF-16 units), "b" 1.
  const text = 'aé😀b';
  assert.deepEqual(byteOffsetsToIndices(text, [0, 1, 3, 7, 8]), [0, 1, 2, 4, 5]);
  // An offset inside a character goes to the character after it; one past the end to the end.
  assert.deepEqual(byteOffsetsToIndices(text, [2, 4, 99]), [2, 4, 5]);
  assert.deepEqual(byteOffsetsToIndices('plain ascii', [0, 6, 50]), [0, 6, 11]);
  assert.deepEqual(byteOffsetsToIndices('', [0, 3]), [0, 0]);
});

test('a highlighted text is cut into pieces that cover it once, in order, runs clipped where they overlap', () => {
  const pieces = (text, runs, source = null) => codePieces(text, runs, source).map(([from, to, run]) => [text.slice(from, to), run?.color ?? null]);
  assert.deepEqual(pieces('let x = "é";', [{ start: 0, end: 3, color: 'keyword' }, { start: 8, end: 12, color: 'string' }]),
    [['let', 'keyword'], [' x = ', null], ['"é"', 'string'], [';', null]]);
  // A run that starts inside the one before it starts where that one ends; an empty or reversed run adds nothing.
  assert.deepEqual(pieces('abcdef', [{ start: 0, end: 4, color: 'one' }, { start: 2, end: 5, color: 'two' }, { start: 5, end: 5, color: 'none' }]),
    [['abcd', 'one'], ['e', 'two'], ['f', null]]);
  assert.deepEqual(pieces('no runs', null), [['no runs', null]]);
  assert.deepEqual(pieces('', []), []);
  // Runs over a source the page shows differently (here with each line break doubled) land on the page's text.
  const source = { source: 'a\nbc', toPage: (index) => index + (index > 1 ? 1 : 0) };
  assert.deepEqual(pieces('a\n\nbc', [{ start: 2, end: 4, color: 'name' }], source), [['a\n\n', null], ['bc', 'name']]);
  // Whatever the runs, the pieces cover the text once.
  const text = 'x'.repeat(40);
  const runs = [{ start: 3, end: 9 }, { start: 7, end: 12 }, { start: 20, end: 18 }, { start: 30, end: 80 }];
  const cut = codePieces(text, runs, null);
  assert.equal(cut.map(([from, to]) => text.slice(from, to)).join(''), text);
  for (let i = 1; i < cut.length; i++) assert.equal(cut[i][0], cut[i - 1][1]);
});

test('fonts by the names the app uses, the control characters\' boxes before the generic family, with line heights as the app lays lines out', () => {
  const cases = [
    ['body', '400 17px/21px "DejaVu Sans", "Tarnwick Boxes", sans-serif'],
    ['headline', '600 17px/21px "DejaVu Sans", "Tarnwick Boxes", sans-serif'],
    ['caption2', '400 11px/14px "DejaVu Sans", "Tarnwick Boxes", sans-serif'],
    ['system 13 semibold', '600 13px/16px "DejaVu Sans", "Tarnwick Boxes", sans-serif'],
    ['monospaced 12 bold italic', 'italic 700 12px/15px "DejaVu Sans Mono", "Tarnwick Boxes", monospace'],
    // 10 × 1.2 is 12 in decimal but a hair over it in binary: still 12.
    ['monospaced 10 regular', '400 10px/12px "DejaVu Sans Mono", "Tarnwick Boxes", monospace'],
    ['JetBrains Mono 13 regular scaled', '400 13px/16px "JetBrains Mono", "DejaVu Sans Mono", "Tarnwick Boxes", monospace'],
    // A family's name cannot close its quotes and add to the rule.
    ['Odd"Name 12 medium', '500 12px/15px "OddName", "DejaVu Sans Mono", "Tarnwick Boxes", monospace'],
    // What is not a known style nor "name size weight" takes the body's size.
    ['unknown', '400 17px/21px "DejaVu Sans", "Tarnwick Boxes", sans-serif'],
  ];
  for (const [name, css] of cases) assert.equal(cssFont(name), css, name);
  assert.equal(cssFont(''), null);
  assert.equal(cssFont(undefined), null);
});
