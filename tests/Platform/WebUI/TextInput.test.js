// Text the person types (input.js) under the page's stand-in: the caret and selection the person made stay
// theirs until the app has an answer newer than them. The app's state as of an action sent before the person's
// last edit or selection (its caret when the box took the focus, a redraw after a commit) never moves them; a
// state that answers a later action (a key command), or a text the app rewrote, places the app's selection.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { TextBox, clock, document, h } from './standin.js';
import { bindTextInput, updateTextInput } from '../../../Platform/WebUI/client/input.js';

// A field (node 7) as the page draws it, the actions it sends, and the app's frames drawn into it.
function field(text) {
  const sent = [];
  const nodes = new Map([[7, { id: 7, props: { text, editing: false } }]]);
  const renderer = {
    app: { acked: 0, seq: 0 },
    typed: new Set(),
    node: (id) => nodes.get(id),
    act(node, what, fields = {}) {
      const seq = ++renderer.app.seq;
      sent.push({ seq, do: what, ...fields });
      return seq;
    },
    color: () => null,
  };
  for (const old of [...document.body.children]) old.remove();
  const box = new TextBox('input', text);
  const elsewhere = h('button');
  document.body.append(box, elsewhere);
  const entry = { el: box };
  bindTextInput(renderer, entry, 7);
  // A frame of the app's: its text, selection and editing, having performed the actions up to `ack`.
  const frame = (props, ack = renderer.app.seq) => {
    renderer.app.acked = ack;
    const node = { id: 7, props: { ...nodes.get(7).props, ...props } };
    nodes.set(7, node);
    updateTextInput(renderer, entry, box, node, {});
  };
  const selection = () => [box.selectionStart, box.selectionEnd];
  return { box, elsewhere, sent, frame, selection, renderer };
}

test('a field filled over as it takes the focus: the app\'s caret from the focus never lands in what is typed', () => {
  const { box, sent, frame, selection } = field('443');
  frame({});
  // The driver's fill: the text selected, the focus given, the new text typed over the selection.
  box.select();
  box.focus();
  const focusSeq = sent.find((a) => a.do === 'focus').seq;
  // The app's answer to the focus alone: editing, its caret at the end.
  frame({ editing: true, selection: [3, 3] }, focusSeq);
  assert.deepEqual(selection(), [0, 3]);
  clock.advance(1);
  // Every action performed, the app's caret still at the end (its own redraw): the person's selection stays.
  frame({ editing: true, selection: [3, 3] });
  assert.deepEqual(selection(), [0, 3]);
  box.typeIn('8000');
  assert.equal(box.value, '8000');
  assert.deepEqual(sent.at(-1), { seq: sent.at(-1).seq, do: 'edit', start: 0, end: 3, text: '8000' });
  // The app took the edit: its text and caret agree with the box.
  frame({ editing: true, text: '8000', selection: [4, 4] });
  assert.equal(box.value, '8000');
  assert.deepEqual(selection(), [4, 4]);
});

test('typed over right after a commit: Shift+Tab back, all selected, and the redraw of the commit comes late', () => {
  const { box, elsewhere, frame, selection, sent, renderer } = field('');
  box.focus();
  frame({ editing: true, selection: [0, 0] });
  box.typeIn('250');
  frame({ editing: true, text: '250', selection: [3, 3] });
  // Tab out: the commit; the frame that ends the editing is still on its way.
  const commit = renderer.act(7, 'blur');
  elsewhere.focus();
  // Back in: the page selects the text of a box Tab goes into.
  box.focus();
  box.select();
  clock.advance(1);
  assert.deepEqual(selection(), [0, 3]);
  // The commit's frames: the editing ended, begun again with the caret at the end, then the app's redraw of the
  // committed value puts its caret at the end again after the selection was told.
  frame({ editing: false, text: '250', selection: undefined }, commit);
  frame({ editing: true, text: '250', selection: [3, 3] }, sent.find((a) => a.do === 'focus' && a.seq > commit)?.seq);
  frame({ editing: true, text: '250', selection: [3, 3] });
  assert.deepEqual(selection(), [0, 3]);
  box.typeIn('12');
  assert.equal(box.value, '12');
});

test('a newer state of the app places its selection: a key command answered, a text the app rewrote', () => {
  const { box, frame, selection, renderer } = field('8000');
  box.focus();
  box.select();
  clock.advance(1);
  frame({ editing: true, selection: [4, 4] });
  assert.deepEqual(selection(), [0, 4]);
  // A key command sent after the selection (Undo, a menu's Select All) and answered: the app's selection.
  renderer.act(0, 'key', { input: 'z' });
  frame({ editing: true, selection: [1, 2] });
  assert.deepEqual(selection(), [1, 2]);
  // The app rewrites what was typed (a thousands separator): its text with its caret.
  box.setSelectionRange(4, 4);
  box.dispatchEvent({ type: 'keyup' });
  box.typeIn('1');
  frame({ editing: true, text: '80,001', selection: [6, 6] });
  assert.equal(box.value, '80,001');
  assert.deepEqual(selection(), [6, 6]);
  // A caret moved by the person and not yet told (a key still held) stays, whatever the app says.
  box.setSelectionRange(2, 2);
  renderer.act(0, 'key', { input: 'z' });
  frame({ editing: true, selection: [6, 6] });
  assert.deepEqual(selection(), [2, 2]);
});
