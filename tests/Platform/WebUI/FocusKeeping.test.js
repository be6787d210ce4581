// Where the keyboard goes (focus.js) under the page's stand-in: Tab and Shift+Tab go round the controls of the
// topmost modal presentation only, and the focus is never lost: when a drawing takes away the element that has
// it, it moves by one rule (the same node drawn anew, a pushed screen's first control, the control now drawn
// where it was, the next stop after it, the one before it), and what was taken away goes once it has moved.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clock, document, h } from './standin.js';
import { Focus } from '../../../Platform/WebUI/client/focus.js';
import { holding, takeAway } from '../../../Platform/WebUI/client/takeaway.js';

// A window of two layers: the screen below and a modal sheet over it (the input floor at 1), each a row of
// buttons 100 points apart; the sheet's second button is disabled and a fourth one hidden.
function windowWithSheet() {
  const button = (node, left, attributes = {}) => {
    const e = h('button', { 'data-node': node, ...attributes });
    e.rect = { left, top: 0, width: 80, height: 30 };
    return e;
  };
  const below = h('div', { 'data-node': 1 }, button(2, 0), button(3, 100));
  const screen = h('div', { 'data-node': 11, 'data-screen': '' }, button(12, 0), button(13, 100, { disabled: '' }), button(14, 200), button(15, 300, { hidden: '' }), button(16, 400));
  const sheet = h('div', { class: 'presented', role: 'dialog', 'data-node': 10 }, screen);
  const window = h('div', { class: 'window', 'data-floor': 1 }, below, sheet);
  const stage = h('div', { class: 'stage' }, window);
  const menubar = h('div', { class: 'menubar' });
  for (const old of [...document.body.children]) old.remove();
  document.body.append(stage, menubar);
  below.inert = true;
  const app = { stage, menubar, popups: { closeAll() {} }, renderer: { entries: new Map() }, holding: true };
  const focus = new Focus(app);
  focus.top = sheet;
  return { focus, stage, window, sheet, screen, below, byNode: (n) => stage.querySelector(`[data-node="${n}"]`) };
}

const tab = (focus, shiftKey = false) => focus.tab({ shiftKey, preventDefault() {} });
const node = () => document.activeElement?.dataset.node;

test('Tab and Shift+Tab go round the modal sheet\'s usable controls only', () => {
  const { focus, byNode } = windowWithSheet();
  byNode(12).focus();
  const forwards = [];
  for (let i = 0; i < 4; i++) {
    tab(focus);
    forwards.push(node());
  }
  assert.deepEqual(forwards, ['14', '16', '12', '14']);
  const backwards = [];
  for (let i = 0; i < 4; i++) {
    tab(focus, true);
    backwards.push(node());
  }
  assert.deepEqual(backwards, ['12', '16', '14', '12']);
});

test('the focus taken away by a drawing moves by the rule, and what was taken away goes after it has moved', () => {
  const cases = [
    // [what had the focus, what the drawing does, where the focus goes]
    ['14', 'drawn anew', '14'],
    ['14', 'another drawn in its place', '20'],
    ['14', 'gone', '16'],
    ['16', 'gone', '14'],
    ['14', 'screen pushed', '31'],
  ];
  for (const [from, drawing, to] of cases) {
    const { focus, byNode, screen, sheet } = windowWithSheet();
    const had = byNode(from);
    had.focus();
    clock.advance(50);
    focus.beforeDraw();
    const gone = drawing === 'screen pushed' ? screen : had;
    takeAway(gone, 'remove', () => gone.remove());
    if (drawing === 'drawn anew') {
      const again = h('button', { 'data-node': from });
      again.rect = { left: 600, top: 0, width: 80, height: 30 };
      screen.append(again);
    } else if (drawing === 'another drawn in its place') {
      const other = h('button', { 'data-node': 20 });
      other.rect = { ...had.rect };
      screen.append(other);
    } else if (drawing === 'screen pushed') {
      const pushed = h('div', { 'data-node': 30, 'data-screen': '' }, h('button', { 'data-node': 31 }), h('button', { 'data-node': 32 }));
      sheet.append(pushed);
    }
    focus.drawn([]);
    clock.advance(50);
    assert.equal(node(), to, `${drawing}: the focus went to ${node()}`);
    assert.equal(gone.isConnected, true, `${drawing}: taken away before the focus had moved on`);
    for (let i = 0; i < 100 && holding(); i++) clock.advance(20);
    assert.equal(gone.isConnected, false, `${drawing}: never taken away`);
  }
});
