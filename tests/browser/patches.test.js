// Patches against the gallery (webui-demo --screen gallery): every kind of node the page draws, drawn first in
// one state, then changed by the app in every property at once (the window's "Change Everything" key command,
// Ctrl-Shift-E, pressed as a person would while an alert is open over a sheet over the screen), then changed
// back. The page must show each new value, drop what was removed, and after the change back look exactly as it
// did at first. What the page shows is read from its elements: texts, roles, names, states and styles.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { join } from 'node:path';
import { BUILD, Program, checkLayout, launchBrowser, openPage, settle } from './support.js';

const DEMO = join(BUILD, 'tests', 'Platform', 'WebUI', 'webui-demo');

const RED = 'rgb(255, 59, 48)';
const GREEN = 'rgb(52, 199, 89)';
const ORANGE = 'rgb(255, 149, 0)';
const WHITE = 'rgb(255, 255, 255)';

// Runs in the page: what it shows of each node the gallery changes, found by the identities noted at first.
function observe(ids) {
  const byNode = (name) => document.querySelector(`.stage [data-node="${ids[name]}"]`);
  const shown = (e) => {
    if (!e || !e.isConnected || e.closest('[hidden]')) return false;
    const r = e.getBoundingClientRect();
    return getComputedStyle(e).display !== 'none' && r.width > 0 && r.height > 0;
  };
  const css = (e) => getComputedStyle(e);
  const name = (e) => e.getAttribute('aria-label') ?? (e.querySelector(':scope > .content > .title') ?? e).innerText.trim();
  const runs = (e) => [...e.querySelectorAll('span')].filter((s) => !s.children.length && s.textContent)
    .map((s) => [s.textContent, css(s).color, css(s).fontWeight]);
  const font = (e) => `${css(e).fontWeight} ${css(e).fontSize} ${/Mono/.test(css(e).fontFamily) ? 'mono' : 'sans'}`;

  const swatch = byNode('swatch');
  const status = byNode('status');
  const detail = byNode('detail');
  const image = byNode('image');
  const send = byNode('send');
  const options = byNode('options');
  const capture = byNode('capture');
  const count = byNode('count');
  const retries = byNode('retries');
  const host = byNode('host').querySelector('input');
  const password = byNode('password').querySelector('input');
  const search = byNode('search');
  const table = byNode('table');
  const list = byNode('list');
  const alert = document.querySelector('.stage [role=alertdialog]');
  const sheet = byNode('sheet');
  const notes = byNode('notes');
  const code = byNode('code');
  const navbar = byNode('navigationBar');
  const toolbar = byNode('toolbar');
  const tabbar = byNode('tabBar');
  const item = (id) => byNode(id);
  const barItems = (bar) => [...bar.querySelectorAll('.baritem')].filter((b) => shown(b) && !b.classList.contains('more'))
    .map((b) => ({ name: name(b), disabled: b.disabled, pressed: b.getAttribute('aria-pressed'), weight: css(b).fontWeight }));
  // The table's rows of data (a section's header is a row of the grid too, with no data-row).
  // A row's accessory: in the row, or (a form row's detail button) beside it.
  const accessoryOf = (r) => r.querySelector('.accessory') ?? (r.nextElementSibling?.matches('.accessory') ? r.nextElementSibling : document.createElement('span'));
  const rowsOf = (grid) => [...grid.querySelectorAll('.cell[data-row]')].filter(shown).sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((r) => ({
      text: [...r.querySelectorAll('.config .part.label')].map((l) => l.innerText).join(' | '),
      image: r.querySelector('.config .glyph')?.dataset.image ?? null,
      selected: r.classList.contains('selected'),
      accessory: [...accessoryOf(r).querySelectorAll('*')].map((a) => a.getAttribute('aria-label') ?? a.textContent).join(' ')
        || accessoryOf(r).getAttribute('aria-label') || '',
      control: shown(r.querySelector('.editingcontrol')) ? r.querySelector('.editingcontrol').getAttribute('aria-label') : null,
      noSelection: r.classList.contains('noselection'),
    }));
  return {
    view: {
      opacity: css(swatch).opacity, background: css(swatch).backgroundColor,
      border: `${css(swatch).borderTopWidth} ${css(swatch).borderTopStyle} ${css(swatch).borderTopColor}`,
      radius: css(swatch).borderTopLeftRadius, tint: swatch.style.getPropertyValue('--tint'), label: swatch.getAttribute('aria-label'),
      // Named, it is read as an image of what it shows (a name on an element without a role reaches nobody).
      role: swatch.getAttribute('role'),
      hideableShown: shown(byNode('hideable')),
    },
    label: {
      status: status.innerText, statusRuns: runs(status), statusColor: css(status).color, statusFont: font(status),
      statusAlign: css(status).textAlign, statusSingle: status.classList.contains('single'),
      detail: detail.innerText, detailRuns: runs(detail),
    },
    button: {
      sendName: name(send), sendTitle: send.querySelector('.title').innerText, sendRuns: runs(send.querySelector('.title')),
      sendGlyph: send.querySelector('.glyph').dataset.image, sendDisabled: send.disabled, sendPressed: send.getAttribute('aria-pressed'),
      optionsName: name(options), optionsLook: options.dataset.look, optionsBase: options.style.getPropertyValue('--base'),
      optionsColor: css(options).color, optionsMenu: options.getAttribute('aria-haspopup'),
    },
    // A switch is never disabled, only aria-disabled (it keeps the focus while it cannot be used).
    toggle: { on: capture.checked, disabled: capture.getAttribute('aria-disabled') === 'true' },
    stepper: {
      value: count.getAttribute('aria-valuenow'), decrement: count.querySelector('[aria-label=Decrement]').disabled,
      increment: count.querySelector('[aria-label=Increment]').disabled,
      retries: [retries.querySelector('[aria-label=Decrement]').disabled, retries.querySelector('[aria-label=Increment]').disabled],
    },
    textField: {
      value: host.value, placeholder: host.placeholder, name: host.getAttribute('aria-label'), disabled: host.disabled,
      font: font(host), color: css(host).color, passwordType: password.type,
    },
    searchBar: { placeholder: search.querySelector('input').placeholder, value: search.querySelector('input').value },
    image: { name: image.getAttribute('aria-label'), glyph: image.querySelector('.glyph')?.dataset.image ?? null, color: css(image).color },
    spinner: { shown: shown(byNode('spinner')), name: byNode('spinner').getAttribute('aria-label') },
    table: {
      rowCount: rowsOf(table).length, editing: table.classList.contains('editing'), rows: rowsOf(table),
      headings: [...table.querySelectorAll('.label')].filter((l) => shown(l) && !l.closest('.cell[data-row]')).map((l) => l.innerText),
    },
    list: {
      items: [...list.querySelectorAll('[role=treeitem], [role=option]')].filter(shown).sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
        .map((o) => ({ name: o.innerText.trim(), selected: o.getAttribute('aria-selected'), expanded: o.getAttribute('aria-expanded') })),
    },
    barItems: {
      title: navbar.querySelector('.navtitle').innerText, navigation: barItems(navbar), toolbar: barItems(toolbar),
    },
    tabs: {
      tabs: [...tabbar.querySelectorAll('[role=tab]')].map((t) => ({
        title: [...t.children].filter((c) => !c.classList.contains('glyph') && !c.classList.contains('badge')).map((c) => c.textContent).join(''),
        badge: t.querySelector('.badge')?.textContent ?? null, selected: t.getAttribute('aria-selected'),
      })),
    },
    alert: {
      title: alert.querySelector('.alerttitle').innerText, message: shown(alert.querySelector('.alertmessage')) ? alert.querySelector('.alertmessage').innerText : null,
      name: alert.getAttribute('aria-label') ?? alert.querySelector('.alerttitle').innerText,
      actions: [...alert.querySelectorAll('.alertaction')].map((b) => `${b.textContent}${b.disabled ? ' (disabled)' : ''}`),
      field: alert.querySelector('input').value,
    },
    sheet: {
      grabber: shown(sheet.querySelector('.grabber')), height: Math.round(sheet.getBoundingClientRect().height),
      title: sheet.querySelector('.navtitle')?.innerText ?? null,
    },
    textView: {
      notesEditable: !!notes.querySelector('textarea'),
      notes: notes.querySelector('textarea')?.value ?? notes.querySelector('.textdisplay').innerText,
      notesFont: font(notes.querySelector('textarea') ?? notes.querySelector('.textdisplay')),
      notesColor: css(notes.querySelector('textarea') ?? notes.querySelector('.textdisplay')).color,
      code: code.innerText, codeRuns: runs(code), codeFont: font(code.querySelector('.textdisplay')),
    },
  };
}

// Each kind's part of what `observe` reads, as the change must leave it.
const CHANGED = {
  view: {
    opacity: '0.5', background: RED, border: `2px solid ${GREEN}`, radius: '8px', tint: 'rgba(175, 82, 222, 1)',
    label: 'Changed Swatch', role: 'img', hideableShown: false,
  },
  label: {
    status: 'Busy now', statusRuns: [['Busy', RED, '400'], [' now', ORANGE, '700']], statusColor: ORANGE, statusFont: '400 22px sans',
    statusAlign: 'right', statusSingle: false, detail: 'Plain detail', detailRuns: [],
  },
  button: {
    sendName: 'Send Again', sendTitle: 'Send Again', sendRuns: [['Send Again', RED, '400']], sendGlyph: 'symbol:arrow.clockwise',
    sendDisabled: true, sendPressed: 'true', optionsName: 'More Options', optionsLook: 'filled', optionsBase: 'rgba(52, 199, 89, 1)',
    optionsColor: WHITE, optionsMenu: 'menu',
  },
  toggle: { on: true, disabled: true },
  stepper: { value: '5', decrement: true, increment: false, retries: [true, true] },
  textField: { value: 'beta.test', placeholder: 'Server', name: 'Server', disabled: true, font: '400 13px mono', color: RED, passwordType: 'password' },
  searchBar: { placeholder: 'Find', value: 'beta' },
  image: { name: 'Flag', glyph: 'symbol:flag.fill', color: ORANGE },
  spinner: { shown: false, name: 'Hosts Loaded' },
  table: {
    rowCount: 4, editing: true,
    rows: [
      { text: 'alpha.example | Blocked', image: 'symbol:lock', selected: false, accessory: 'More Info', control: 'Delete', noSelection: false },
      { text: 'beta.test | Added later', image: null, selected: false, accessory: '', control: 'Insert', noSelection: true },
      { text: 'gamma.test', image: null, selected: true, accessory: '', control: 'Delete', noSelection: false },
      { text: 'Rule One', image: null, selected: false, accessory: '', control: 'Delete', noSelection: false },
    ],
    headings: ['Servers', 'Rules'],
  },
  list: {
    items: [
      { name: 'Tools\n›', selected: 'true', expanded: 'false' },
      { name: 'Sessions', selected: 'false', expanded: null },
    ],
  },
  barItems: {
    title: 'Everything Changed',
    // In the order drawn, left to right (the trailing items are listed from the bar's end: Flag is the last).
    navigation: [
      { name: 'Reload', disabled: false, pressed: 'true', weight: '600' },
      { name: 'Added', disabled: false, pressed: null, weight: '400' },
      { name: 'Flag', disabled: true, pressed: null, weight: '400' },
    ],
    toolbar: [
      { name: 'Export All', disabled: false, pressed: null, weight: '400' },
      { name: 'Delete', disabled: false, pressed: null, weight: '400' },
    ],
  },
  tabs: {
    tabs: [
      { title: 'Everything', badge: null, selected: 'true' },
      { title: 'Other', badge: 'New', selected: 'false' },
    ],
  },
  alert: { title: 'Rename Item', message: null, name: 'Rename Item', actions: ['Cancel', 'Rename (disabled)'], field: 'Final' },
  sheet: { grabber: false, height: 400, title: 'Details' },
  textView: {
    notesEditable: true, notes: 'gamma delta', notesFont: '400 13px mono', notesColor: RED,
    code: 'POST /submit', codeRuns: [['POST', GREEN, '400'], [' /submit', 'rgb(0, 0, 0)', '700']], codeFont: '400 17px sans',
  },
};

// What the page still gets wrong, by kind: the properties left out of the checks after the change and after the
// change back, each checked on its own as a known defect of the page (the todo tests).
const KNOWN = { spinner: ['shown', 'name'], sheet: ['grabber'], textView: ['codeFont'] };
const KNOWN_BACK = { spinner: ['name'], textField: ['color'], textView: ['notes'] };
// What the change leaves as it was (read beside what it changes).
const KEPT = { view: ['role'], sheet: ['title'], stepper: ['increment'] };
const without = (object, keys = []) => Object.fromEntries(Object.entries(object).filter(([key]) => !keys.includes(key)));

describe('a patch carries every property that changed, for every node kind', () => {
  let demo, browser, page, ids, first, changed, back;
  const look = () => page.evaluate(observe, ids);
  const change = async (times) => {
    await page.keyboard.press('Control+Shift+E');
    await demo.event(`changed ${times}`);
    await settle(page);
  };

  before(async () => {
    demo = await Program.start(DEMO, ['--screen', 'gallery']);
    browser = await launchBrowser();
    page = await openPage(browser, demo.url, { width: 1280, height: 800 });
    await page.getByRole('button', { name: 'Show Sheet' }).click();
    await demo.event('sheet');
    await page.getByRole('dialog', { name: 'Details' }).getByRole('button', { name: 'Show Alert' }).click();
    await demo.event('alert');
    await page.getByRole('alertdialog', { name: 'Rename' }).waitFor();
    await page.frameLocator('iframe[title="Web page"]').getByText('First page').waitFor();
    await settle(page);
    // The nodes by their identities, found by what they show at first.
    ids = await page.evaluate(() => {
      const node = ([e, what]) => {
        if (!e) throw new Error(`not on the page: ${what}`);
        return Number(e.closest('[data-node]').dataset.node);
      };
      const stage = document.querySelector('.stage');
      const label = (text) => [[...stage.querySelectorAll('.label')].find((l) => l.innerText.trim() === text), text];
      const nameOf = (e) => e.getAttribute('aria-label') ?? (e.querySelector(':scope > .content > .title') ?? e).innerText.trim();
      const named = (selector, name) => [[...stage.querySelectorAll(selector)].find((e) => nameOf(e) === name), `${selector} ${name}`];
      const one = (selector) => [stage.querySelector(selector), selector];
      return {
        swatch: node(named('.view', 'Swatch')), hideable: node(label('Hidden Later')), status: node(label('Idle')),
        detail: node(label('Green detail')), image: node(named('.imageview', 'Favorite')), spinner: node(one('.spinner')),
        send: node(named('button.button', 'Send')), options: node(named('button.button', 'Options')),
        capture: node(named('[role=switch]', 'Capture')), count: node(named('.stepper', 'Count')), retries: node(named('.stepper', 'Retries')),
        host: node(named('input', 'Host')), password: node(named('input', 'Password')), search: node(one('[role=search]')),
        table: node(named('.table', 'Hosts')), list: node(named('[role=tree]', 'Tools')),
        sheet: node(named('[role=dialog]', 'Details')), notes: node(named('.textdisplay', 'Notes')), code: node(named('.textdisplay', 'Request')),
        navigationBar: node(named('[role=navigation]', 'Gallery')), toolbar: node(one('[role=toolbar]')), tabBar: node(one('[role=tablist]')),
      };
    });
    first = await look();
    await change(1);
    changed = await look();
  });

  after(async () => {
    await browser?.close();
    await demo?.stop();
  });

  for (const [kind, title] of Object.entries({
    view: 'a view: hidden, alpha, background colour, tint, border, corner radius, accessibility label',
    label: 'a label: text, attributed text, colour, font, alignment, number of lines',
    button: 'a button: title, attributed title, image, enabled, selected, configuration style and colours, menu',
    toggle: 'a switch: on, enabled',
    stepper: 'a stepper: value, bounds, enabled',
    textField: 'a text field: text, placeholder, enabled, secure entry, font, colour',
    searchBar: 'a search bar: placeholder, text',
    image: 'an image view: image, tint',
    table: 'a table: rows, editing, selection, accessories, editing controls, selection style, contents, headers and footers',
    list: 'a list: items, selection, outline disclosure',
    barItems: 'bar button items (title, image, enabled, hidden, selected, style), the navigation bar\'s title and items, the toolbar\'s items',
    tabs: 'tab bar items: title, badge',
    alert: 'an alert: title, message, an action\'s enabled state, a field\'s text',
    sheet: 'a sheet: its detent',
    textView: 'text views: text, editable, font, colour, runs',
  })) {
    test(`after the change, ${title}`, () => {
      assert.deepEqual(without(changed[kind], KNOWN[kind]), without(CHANGED[kind], KNOWN[kind]));
      // The change is one: the first state differed in each of these.
      for (const [key, value] of Object.entries(without(CHANGED[kind], [...(KNOWN[kind] ?? []), ...(KEPT[kind] ?? [])]))) {
        assert.notDeepEqual(first[kind][key], value, `${kind}.${key} was already so before the change`);
      }
    });
  }

  test('after the change, a web view shows its new content', async () => {
    const frame = page.frameLocator('iframe[title="Web page"]');
    await frame.getByText('Second page').waitFor();
    assert.equal(await frame.getByText('First page').count(), 0);
  });

  test('after the change, a text field with a clear button shows one', async () => {
    const field = page.locator(`.fieldbox[data-node="${ids.host}"]`);
    const box = await field.boundingBox();
    const clear = page.getByRole('button', { name: /clear/i });
    assert.ok(await clear.count() > 0, 'no clear button');
    const near = await clear.first().boundingBox();
    assert.ok(near.x >= box.x && near.x + near.width <= box.x + box.width + 30);
  });

  test('after the change, an activity indicator that stopped is hidden', () => {
    assert.equal(changed.spinner.shown, false);
  });

  test('after the change, an activity indicator is named by its new accessibility label', () => {
    assert.equal(changed.spinner.name, CHANGED.spinner.name);
  });

  test('after the change, a sheet whose detents drop to one loses its height handle', () => {
    assert.equal(changed.sheet.grabber, false);
  });

  test('after the change, a read-only text view draws in its font\'s family', () => {
    assert.equal(changed.textView.codeFont, CHANGED.textView.codeFont);
  });

  test('after the change, the page passes the layout check', async () => {
    await checkLayout(page, 'patches-changed');
  });

  describe('changed back', () => {
    before(async () => {
      await change(2);
      back = await look();
    });

    for (const kind of Object.keys(CHANGED)) {
      test(`${kind} shows its first state again`, () => {
        assert.deepEqual(without(back[kind], KNOWN_BACK[kind]), without(first[kind], KNOWN_BACK[kind]));
      });
    }

    test('a web view shows its first content again', async () => {
      const frame = page.frameLocator('iframe[title="Web page"]');
      await frame.getByText('First page').waitFor();
      assert.equal(await frame.getByText('Second page').count(), 0);
    });

    test('a text field whose colour was removed shows the default colour', () => {
      assert.equal(back.textField.color, first.textField.color);
    });

    test('a text view made read-only again shows its text', () => {
      assert.equal(back.textView.notes, first.textView.notes);
    });
  });

  test('the app selects another tab and back', async () => {
    await page.keyboard.press('Control+Shift+J');
    await demo.event('tab 1');
    await settle(page);
    const tabs = page.getByRole('tablist');
    assert.match(await tabs.getByRole('tab', { selected: true }).innerText(), /Other/);
    await page.getByRole('navigation', { name: 'Other' }).waitFor();
    await page.keyboard.press('Control+Shift+J');
    await demo.event('tab 0');
    await settle(page);
    assert.match(await tabs.getByRole('tab', { selected: true }).innerText(), /Gallery/);
    await page.getByRole('navigation', { name: 'Gallery' }).waitFor();
  });

  test('a menu the app gave a button opens with its items', async () => {
    await page.getByRole('alertdialog').getByRole('button', { name: 'Cancel' }).click();
    await demo.event('alert Cancel');
    await page.getByRole('alertdialog').waitFor({ state: 'detached' });
    await page.mouse.click(60, 500);
    await page.getByRole('dialog', { name: 'Details' }).waitFor({ state: 'detached' });
    await change(3);
    const options = page.getByRole('button', { name: 'More Options' });
    assert.equal(await options.getAttribute('aria-haspopup'), 'menu');
    await options.click();
    await page.getByRole('menuitem', { name: 'Second' }).click();
    await demo.event('menu Second');
    assert.deepEqual(page.problems, []);
  });
});
