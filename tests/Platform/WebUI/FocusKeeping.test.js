// Where the keyboard goes (focus.js) under the page's stand-in: Tab and Shift+Tab go round the controls of the
// topmost modal presentation only, and the focus is never lost: when a drawing takes away the element that has
// it, it moves by one rule (the same node drawn anew, a pushed screen's first control, the control now drawn
// where it was, the next stop after it, the one before it), and what was taken away goes once it has moved.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { clock, document, h } from './standin.js';
import { Focus } from '../../../Platform/WebUI/client/focus.js';
import { syncChildren } from '../../../Platform/WebUI/client/shared.js';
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

// A container's children brought to what a patch wants: the elements that stay keep their places among each
// other, so that the row with the focus (clicked while rows arrive or go) is not moved and keeps the focus without
// being given it again, which would cost the page a layout on every patch; one reordered gets it back.
test('children brought up to date move only what must move, and the focused row keeps its focus', () => {
  const cases = [
    // [children before, the one with the focus, children wanted, moved]
    [['a', 'b', 'c', 'd'], 'c', ['c', 'd', 'e'], []],
    [['c', 'd'], 'c', ['a', 'b', 'c', 'd'], []],
    [['a', 'b', 'c', 'd'], 'b', ['a', 'b', 'x', 'd'], []],
    [['a', 'b', 'c'], 'b', ['b', 'a', 'c'], ['b']],
  ];
  for (const [before, focused, wanted, moved] of cases) {
    for (const old of [...document.body.children]) old.remove();
    const made = new Map();
    const row = (name) => made.get(name) ?? made.set(name, h('button', { id: name })).get(name);
    const container = h('div', {}, ...before.map(row));
    document.body.append(container);
    row(focused).focus();
    const focusings = [];
    document.addEventListener('focusin', (event) => focusings.push(event.target.getAttribute('id')));
    const insertBefore = container.insertBefore.bind(container);
    const movedNow = [];
    container.insertBefore = (child, reference) => {
      if (child.parentElement === container) movedNow.push(child.getAttribute('id'));
      return insertBefore(child, reference);
    };
    syncChildren(container, wanted.map(row), {});
    const label = `${before} to ${wanted}`;
    assert.deepEqual(container.children.map((c) => c.getAttribute('id')), wanted, label);
    assert.deepEqual(movedNow, moved, label);
    assert.equal(document.activeElement, row(focused), label);
    assert.deepEqual(focusings.filter((id) => id === focused), moved.includes(focused) ? [focused] : [], label);
    clock.advance(5000);
  }
});
