// Match and replace: the rule list opened from the history's bar (the switch row, the empty state, the footer),
// rules added through the "Add Rule" prompt, the rule editor with its match, flag and actions, the local response
// and request edit editors, rules reordered by dragging, and what the rules do to real traffic: curl through the
// app's proxy to a Python origin, answered locally, edited on the way, dropped, and flagged in the history.
// Finally "Use Rules Saved in Project" switches to the project's own, empty list.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { checkLayout, dragOnto, driverCannot, layoutProblems, once, shot, until } from './support.js';
import { PROXY_PORT, appWithDocument, curl } from './tarnwick.js';
import { holds } from './lib/page.js';
import { startEchoOrigin } from './lib/origin.js';
import { readSettings } from './lib/plist.js';
import { switchProxyOn } from './lib/proxy.js';

const FOOTER = 'Enable rules to match them to proxied HTTP traffic. Only the first matching rule in this list will be used. Drag and drop rules to reorder them.';

describe('match and replace', () => {
  let run, home, app, origin, browser, page;
  // What the footer of the rule list showed, line by line, and whether each line fitted its box.
  let footer = null;
  // What the layout check found on the action editors, by screen.
  const actionEditorProblems = {};

  before(async () => {
    run = await appWithDocument('tarnwick-rewrites-', { origins: { origin: () => startEchoOrigin('origin') } });
    ({ home, app, browser, page, origins: { origin } } = run);
  });

  after(() => run?.stop());

  const historyBar = () => page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Toggle Messages' }) });
  // The rows of the rule list, top to bottom, as their title and detail texts.
  const ruleRows = () => page.getByRole('dialog', { name: 'Match and Replace' }).evaluate((dialog) => [...dialog.querySelectorAll('.cell[data-section="1"]')]
    .filter((row) => row.checkVisibility())
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((row) => [...row.querySelectorAll('.label')].map((l) => l.textContent).filter(Boolean).join(' | ')));
  // The proxy on, switched by the first test that needs it.
  const proxyOn = once(() => switchProxyOn(page, historyBar()));
  const through = (path, extra = []) => curl(['-i', '-x', `http://127.0.0.1:${PROXY_PORT}`, ...extra, `http://127.0.0.1:${origin.port}${path}`]);
  // The titles of the rules stored in the settings, in order.
  const storedTitles = () => (readSettings(home.dir).rewrites ?? []).map((rule) => rule.title);

  async function waitForStored(titles) {
    const end = Date.now() + 5000;
    while (JSON.stringify(storedTitles()) !== JSON.stringify(titles) && Date.now() < end) await new Promise((done) => setTimeout(done, 100));
    assert.deepEqual(storedTitles(), titles);
  }

  async function openList() {
    await historyBar().getByRole('button', { name: 'Match and Replace' }).click();
    await page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
  }

  async function addRule(title) {
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.getByRole('button', { name: 'Add' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Rule' });
    await prompt.waitFor();
    const field = prompt.getByRole('textbox');
    const ok = prompt.getByRole('button', { name: 'OK' });
    assert.equal(await field.getAttribute('placeholder'), 'Title');
    assert.equal(await ok.isDisabled(), true, 'OK waits for a title');
    await typeInto(field, title);
    await holds(page, (text) => [...document.querySelectorAll('[role=alertdialog] button')].find((b) => b.textContent.trim() === 'OK')?.disabled === false, title);
    await ok.click();
    await prompt.waitFor({ state: 'detached' });
    await list.getByRole('checkbox', { name: new RegExp(title) }).waitFor();
  }

  // Types into a prompt's field once the field has the keyboard (a click into a prompt still settling may land
  // elsewhere).
  async function typeInto(field, text) {
    const name = await field.getAttribute('aria-label');
    for (let attempt = 0; ; attempt++) {
      await field.click();
      try {
        await holds(page, (label) => document.activeElement?.getAttribute('aria-label') === label, name, 2000);
        break;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
    await field.pressSequentially(text);
    await holds(page, ([label, value]) => document.activeElement?.getAttribute('aria-label') === label && document.activeElement.value === value, [name, text]);
  }

  async function addHeader(screen, name, value) {
    await screen.locator('.cell[data-row]').filter({ hasText: 'Add Header' }).click();
    const prompt = page.getByRole('alertdialog', { name: 'Add Header' });
    await prompt.waitFor();
    await typeInto(prompt.getByRole('textbox', { name: 'Name' }), name);
    await typeInto(prompt.getByRole('textbox', { name: 'Value' }), value);
    await prompt.getByRole('button', { name: 'OK' }).click();
    await prompt.waitFor({ state: 'detached' });
    await screen.locator('.cell:visible').filter({ has: page.getByText(name, { exact: true }) }).first().waitFor();
  }

  // A text field of the rule editor (and its action editors) is taken when its editing ends: Return ends it.
  // `shown` is what the field shows then.
  async function enter(field, text, shown = text) {
    await field.click();
    await field.press('Control+a');
    await field.pressSequentially(text);
    await field.press('Enter');
    const label = await field.getAttribute('aria-label');
    await holds(page, ([name, value]) => [...document.querySelectorAll('[role=dialog] input')].some((e) => e.getAttribute('aria-label') === name && e.value === value), [label, shown]);
  }

  // Back from a rule's editor to the list.
  async function backToList(title) {
    await page.getByRole('dialog', { name: title }).getByRole('button', { name: 'Match and Replace' }).click();
    await page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('switch', { name: 'Use Rules Saved in Project' }).waitFor();
  }

  // Opens a rule's editor by its detail button, from the list.
  async function openRule(title) {
    // The detail button stands beside its rule's check box, which describes it.
    await page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('button', { name: 'More Info', description: new RegExp(title) }).click();
    await page.getByRole('dialog', { name: title }).getByRole('switch', { name: 'Enable' }).waitFor();
    return page.getByRole('dialog', { name: title });
  }

  const actionRow = (editor, section, title) => editor.locator(`.cell[data-section="${section}"]`).filter({ has: page.getByText(title, { exact: true }) });

  test('an empty list: the switch row, and the empty state below it', async () => {
    await openList();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    assert.equal(await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).isChecked(), false);
    const title = list.getByText('No match and replace rules', { exact: true });
    await title.waitFor();
    await list.getByText('Add new rules to match to specific proxied traffic and replace message contents.', { exact: true }).waitFor();
    const row = await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).boundingBox();
    const empty = await title.boundingBox();
    assert.ok(empty.y >= row.y + row.height, `the empty state (${JSON.stringify(empty)}) lies below the switch row (${JSON.stringify(row)})`);
    assert.equal(await list.getByText('Rules', { exact: true }).count(), 0);
    await checkLayout(page, 'rewrites-empty');
  });

  test('Add Rule: OK once a title is typed; new rules stand at the top, disabled, matching everything', async () => {
    await addRule('Tag requests');
    await addRule('Answer locally');
    assert.deepEqual(await ruleRows(), ['Answer locally | http(s)://*', 'Tag requests | http(s)://*']);
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await list.getByText('Rules', { exact: true }).waitFor();
    // Disabled rules show an empty circle.
    const images = await page.evaluate(() => [...document.querySelectorAll('[role=dialog] .cell[data-section="1"] .imageview')].map((e) => e.dataset.image ?? e.querySelector('[data-image]')?.dataset.image));
    assert.ok(images.every((image) => /circle$/.test(image ?? '') && !/checkmark/.test(image)), JSON.stringify(images));
    await waitForStored(['Answer locally', 'Tag requests']);
    footer = await page.evaluate(() => {
      const label = [...document.querySelectorAll('[role=dialog] .label')].find((e) => e.textContent.startsWith('Enable rules'));
      return label && [...label.querySelectorAll('.line')].map((line) => ({ text: line.textContent, fits: line.scrollWidth <= line.clientWidth + 1 }));
    });
    assert.equal(footer.map((line) => line.text).join('').replace(/\s+/g, ' ').trim(), FOOTER);
    await checkLayout(page, 'rewrites-two-rules');
  });

  test('the footer shows whole, "Drag and drop rules to reorder them." included', () => {
    assert.ok(footer, 'the footer is shown');
    for (const line of footer) assert.ok(line.fits, `"${line.text}" is cut`);
  });

  // Rules can be dragged; a sideways move still shows the row's actions, in a browser that starts the drag before
  // it reports any move (Firefox) too.
  test('a rule moved sideways shows its actions rather than starting a drag', async () => {
    const rule = page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('checkbox', { name: /Tag requests/ });
    const box = await rule.boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width * 0.15, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.45, y, { steps: 8 });
    await page.mouse.up();
    const actions = page.getByRole('group', { name: 'Row actions' });
    await actions.waitFor();
    assert.deepEqual(await actions.getByRole('button').allTextContents(), ['Rename']);
    await page.keyboard.press('Escape');
    await actions.waitFor({ state: 'detached' });
    assert.deepEqual(await ruleRows(), ['Answer locally | http(s)://*', 'Tag requests | http(s)://*']);
  });

  test('the rule editor and the local response editor: a matching request is answered by the proxy', async (t) => {
    const editor = await openRule('Answer locally');
    // Five sections while the request is forwarded.
    for (const header of ['Match', 'Set Flag', 'Request Action', 'Response Action']) await editor.getByText(header, { exact: true }).waitFor();
    await editor.getByText('Limit matched requests using the options above. Messages must match all selections.', { exact: true }).waitFor();
    await checkLayout(page, 'rewrites-rule-editor');
    await editor.getByRole('switch', { name: 'Enable' }).click();
    // The proxy matches the pattern against the Host header, port included; the history, which flags what a rule
    // matched, against the target's host alone: "127.0.0.1*" is the same host for both.
    await enter(editor.getByRole('textbox', { name: 'Host' }), '127.0.0.1*');
    // A URI without its leading "/" gets one.
    await enter(editor.getByRole('textbox', { name: 'URI' }), 'local', '/local');
    await editor.getByRole('button', { name: 'Method' }).click();
    await page.getByRole('menu').getByText('GET', { exact: true }).click();
    await until(page, () => [...document.querySelectorAll('[role=dialog] button[aria-label^=Method]')].some((b) => b.textContent.includes('GET')));
    // Respond: the response action's section goes.
    await actionRow(editor, 3, 'Respond').click();
    await editor.getByText('Response Action', { exact: true }).waitFor({ state: 'detached' });

    await editor.getByRole('button', { name: 'More Info', description: /^Respond/ }).click();
    const respond = page.getByRole('dialog', { name: 'Respond' });
    await respond.getByText('Set response status code.', { exact: true }).waitFor();
    await enter(respond.getByRole('textbox', { name: 'Status' }), '203');
    await addHeader(respond, 'X-Local', 'yes');
    const body = respond.locator('textarea');
    await body.click();
    await body.pressSequentially('answered by the rule');
    // A tap outside the body ends its editing, which takes it.
    await respond.getByText('Set response status code.', { exact: true }).click();
    // Looked at here, judged by a test of its own below.
    await shot(page, 'rewrites-respond');
    actionEditorProblems.Respond = await layoutProblems(page);
    await respond.getByRole('button', { name: 'Answer locally' }).click();
    await backToList('Answer locally');
    assert.deepEqual(await ruleRows(), ['Answer locally | http(s)://127.0.0.1*/local', 'Tag requests | http(s)://*']);

    // Real traffic: the proxy answers /local itself, the origin never sees it; other paths pass.
    await page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('button', { name: 'Close' }).click();
    await proxyOn();
    const answer = await through('/local');
    assert.match(answer, /^HTTP\/1\.[01] 203 /);
    assert.match(answer, /\r\nX-Local: yes\r\n/i);
    assert.match(answer, /\r\n\r\nanswered by the rule$/);
    assert.equal(origin.served('/local').length, 0);
    assert.match(await through('/other'), /\r\n\r\norigin: \d+\nGET \/other\n/);
  });

  test('Set Flag and Edit Request: the origin sees the added headers in their order, the history flags the exchange', async (t) => {
    await proxyOn();
    await openList();
    const editor = await openRule('Tag requests');
    await editor.getByRole('switch', { name: 'Enable' }).click();
    await enter(editor.getByRole('textbox', { name: 'Host' }), '127.0.0.1*');
    await enter(editor.getByRole('textbox', { name: 'URI' }), '/tagged');
    await editor.getByRole('button', { name: 'Red' }).click();
    await until(page, () => [...document.querySelectorAll('[role=dialog] button[aria-label=Red]')].some((b) => b.getAttribute('aria-pressed') === 'true'));
    await actionRow(editor, 3, 'Edit').click();
    await editor.getByRole('button', { name: 'More Info', description: /^Edit Edit request/ }).click();
    const edit = page.getByRole('dialog', { name: 'Edit Request' });
    await edit.getByText('Add new and replace existing header values. Set to an empty value to remove a header.', { exact: true }).waitFor();
    await addHeader(edit, 'X-Rule', 'tagged');
    await addHeader(edit, 'X-Second', '2');
    await shot(page, 'rewrites-edit-request');
    actionEditorProblems['Edit Request'] = await layoutProblems(page);
    // X-Second dragged by its reorder handle above X-Rule.
    const handle = edit.locator('.cell:visible').filter({ has: page.getByText('X-Second', { exact: true }) }).locator('.reorder');
    const above = await edit.locator('.cell:visible').filter({ has: page.getByText('X-Rule', { exact: true }) }).boundingBox();
    const box = await handle.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, above.y + above.height / 2, { steps: 8 });
    await page.mouse.up();
    await until(page, () => {
      const rows = [...document.querySelectorAll('[role=dialog] .cell')].filter((r) => /^X-(Rule|Second)/.test(r.textContent.replace(/^[^X]*/, '')));
      const tops = rows.map((r) => [r.textContent.includes('X-Second') ? 'second' : 'rule', r.getBoundingClientRect().top]).sort((a, b) => a[1] - b[1]);
      return tops.length === 2 && tops[0][0] === 'second';
    });
    await edit.getByRole('button', { name: 'Tag requests' }).click();
    await backToList('Tag requests');
    assert.deepEqual(await ruleRows(), ['Answer locally | http(s)://127.0.0.1*/local', 'Tag requests | http(s)://127.0.0.1*/tagged']);
    await page.getByRole('dialog', { name: 'Match and Replace' }).getByRole('button', { name: 'Close' }).click();

    await through('/tagged');
    const [tagged] = origin.served('/tagged');
    assert.ok(tagged, 'the origin served /tagged');
    const added = tagged.headers.filter(([name]) => /^X-(Rule|Second)$/i.test(name));
    assert.deepEqual(added, [['X-Second', '2'], ['X-Rule', 'tagged']]);
    // The history: the matched exchange carries the rule's red flag, the one the rule did not match none.
    const table = page.getByRole('grid').filter({ has: page.getByRole('button', { name: 'Host', exact: true }) });
    const row = table.getByRole('row', { name: /\/tagged/ });
    await row.waitFor();
    // The Flag column's mark of a row, and its colour.
    const flagOf = (path) => table.getByRole('row', { name: new RegExp(path) }).first().evaluate((e) => {
      const label = [...e.querySelectorAll('.column .label')].find((l) => l.textContent === '●');
      return { text: label?.textContent ?? '', color: label ? getComputedStyle(label).color : '' };
    });
    assert.deepEqual(await flagOf('/tagged'), { text: '●', color: 'rgb(255, 59, 48)' });
    assert.equal((await flagOf('/other')).text, '');
    await checkLayout(page, 'rewrites-flagged-history');
  });

  test('the action editors lay their sections out without overlaps', () => {
    assert.deepEqual(actionEditorProblems, { Respond: [], 'Edit Request': [] });
  });

  test('rules reordered by dragging: the first matching rule of the list is the one used', async (t) => {
    if (driverCannot(t, ['firefox'], 'deliver a drop of a dragged row')) return;
    await proxyOn();
    await openList();
    await addRule('Drop everything');
    const editor = await openRule('Drop everything');
    await editor.getByRole('switch', { name: 'Enable' }).click();
    await enter(editor.getByRole('textbox', { name: 'Host' }), '127.0.0.1*');
    await actionRow(editor, 3, 'Drop').click();
    await editor.getByText('Response Action', { exact: true }).waitFor({ state: 'detached' });
    await backToList('Drop everything');
    assert.deepEqual((await ruleRows()).map((row) => row.split(' | ')[0]), ['Drop everything', 'Answer locally', 'Tag requests']);
    await waitForStored(['Drop everything', 'Answer locally', 'Tag requests']);
    // The new first rule takes every request to the origin: dropped.
    await assert.rejects(through('/local'));

    // Dragged below the others, it is used only when none of them matches.
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    await dragOnto(page, list.getByRole('checkbox', { name: /Drop everything/ }), list.getByRole('checkbox', { name: /Tag requests/ }));
    await waitForStored(['Answer locally', 'Tag requests', 'Drop everything']);
    assert.deepEqual((await ruleRows()).map((row) => row.split(' | ')[0]), ['Answer locally', 'Tag requests', 'Drop everything']);
    await checkLayout(page, 'rewrites-reordered');
    assert.match(await through('/local'), /\r\n\r\nanswered by the rule$/);
    await assert.rejects(through('/elsewhere'));
  });

  test('"Use Rules Saved in Project" shows the project\'s own list; the empty state stays clear of the switch', async (t) => {
    await proxyOn();
    const list = page.getByRole('dialog', { name: 'Match and Replace' });
    // The list as the test before left it, else opened (that test is left out where rows cannot be dropped).
    if (!(await list.count())) await openList();
    const own = (await ruleRows()).map((r) => r.split(' | ')[0]);
    assert.ok(own.length > 0, 'the settings have rules of their own');
    await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).click();
    const title = list.getByText('No match and replace rules', { exact: true });
    await title.waitFor();
    const row = await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).boundingBox();
    const empty = await title.boundingBox();
    assert.ok(empty.y >= row.y + row.height, `the empty state (${JSON.stringify(empty)}) lies below the switch row (${JSON.stringify(row)})`);
    assert.deepEqual(await ruleRows(), []);
    await checkLayout(page, 'rewrites-project-rules');
    assert.equal(readSettings(home.dir).rewritesUseProject, true);
    // The project has no rules: traffic passes untouched.
    assert.match(await through('/local'), /\r\n\r\norigin: \d+\nGET \/local\n/);
    // Back to the rules of the settings, unchanged.
    await list.getByRole('switch', { name: 'Use Rules Saved in Project' }).click();
    await list.getByRole('checkbox', { name: /Answer locally/ }).waitFor();
    assert.deepEqual((await ruleRows()).map((r) => r.split(' | ')[0]), own);
    assert.equal(readSettings(home.dir).rewritesUseProject, false);
    await list.getByRole('button', { name: 'Close' }).click();
    await list.waitFor({ state: 'detached' });
    assert.deepEqual(page.problems, []);
  });
});
