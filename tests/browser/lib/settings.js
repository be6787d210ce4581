// What the settings tests share: the settings file read back (lib/plist.js), and what a person checks on
// a settings screen (its rows, footers shown whole, form controls at the rows' trailing edge, rows dragged by
// their reorder handles).

import { readSettings } from './plist.js';

export { readSettings, settingsFile } from './plist.js';

// Waits until `check` holds for the settings file (the app writes each change at once, but after the page's
// action reached it); resolves with the settings, or fails with what the file holds.
export async function settingsWhere(home, check, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const settings = await readSettings(home);
    if (check(settings)) return settings;
    if (Date.now() > end) throw new Error(`the settings file never matched ${check}; it holds:\n${JSON.stringify(settings, null, 1)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The records a settings list holds (each stored as data, read as the property list it holds).
export const records = (list) => list ?? [];

// The topmost sheet (the settings stack, or a screen pushed on it).
export const sheet = (page) => page.getByRole('dialog').last();

// The row of the topmost sheet whose title label reads `title` exactly.
export function row(page, title) {
  return sheet(page).locator('.cell[data-row]').filter({ has: page.locator('.label').getByText(title, { exact: true }) });
}

// The title and detail texts of every row of the topmost sheet, in order (["TLS Proxy", "Enabled"], ...).
export function rowTexts(page) {
  return sheet(page).locator('.cell[data-row]').evaluateAll((rows) => rows
    .filter((r) => r.getBoundingClientRect().height > 0)
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((r) => [...r.querySelectorAll('.label')].map((label) => label.textContent).filter(Boolean)));
}

// The section headers and footers of the topmost sheet, top to bottom.
export function sectionTexts(page) {
  return sheet(page).locator('.sectionheader').evaluateAll((views) => views
    .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
    .map((view) => view.textContent));
}

// Pushes the screen of a row of the settings stack and waits for its title.
export async function push(page, rowTitle, screenTitle = rowTitle) {
  await row(page, rowTitle).click();
  await page.getByRole('dialog', { name: screenTitle }).waitFor();
}

// Back to the screen below, by the bar's back button.
export async function back(page, to) {
  await sheet(page).getByRole('navigation').locator('.back').click();
  await page.getByRole('dialog', { name: to }).waitFor();
}

// Section footers and headers that a person cannot read whole: a line cut with "…" or cut off at its side.
export function cutSectionTexts(page) {
  return page.evaluate(() => {
    const cut = [];
    for (const label of document.querySelectorAll('.stage [role=dialog] .sectionheader .label')) {
      if (label.getBoundingClientRect().height < 1) continue;
      for (const line of label.querySelectorAll('.line')) {
        if (line.scrollWidth > line.clientWidth + 0.5) cut.push(`"${line.textContent}" (${line.scrollWidth}px in ${line.clientWidth}px)`);
      }
    }
    return cut;
  });
}

// Switches and text fields of form rows that do not end at their row's trailing margin (the row's leading margin,
// where its title starts, mirrored), and text fields whose text is not aligned to that edge.
export function formControlsOffTheTrailingEdge(page) {
  return page.evaluate(() => {
    const problems = [];
    const sheets = [...document.querySelectorAll('.stage [role=dialog]')];
    const top = sheets.at(-1);
    if (!top) return problems;
    for (const r of top.querySelectorAll('.cell[data-row]')) {
      const box = r.getBoundingClientRect();
      if (box.height < 1) continue;
      const title = [...r.querySelectorAll('.label')].find((label) => label.textContent && label.getBoundingClientRect().width > 0);
      const controls = [...r.querySelectorAll('input.switch, input.textfield')].filter((c) => c.getBoundingClientRect().width > 0);
      if (!title || !controls.length) continue;
      const margin = title.getBoundingClientRect().left - box.left;
      for (const control of controls) {
        const edge = box.right - control.getBoundingClientRect().right;
        const name = control.getAttribute('aria-label');
        if (Math.abs(edge - margin) > 1.5) problems.push(`${name}: ends ${Math.round(edge)}px before the row's end, its margin is ${Math.round(margin)}px`);
        if (control.matches('.textfield') && !['right', 'end'].includes(getComputedStyle(control).textAlign)) {
          problems.push(`${name}: its text "${control.value}" is aligned ${getComputedStyle(control).textAlign}, not to the trailing edge`);
        }
      }
    }
    return problems;
  });
}

// Texts of the topmost sheet's rows that reach beyond their row (cut off by it, or under the next one).
export function textsOutsideTheirRows(page) {
  return page.evaluate(() => {
    const top = [...document.querySelectorAll('.stage [role=dialog]')].pop();
    const outside = [];
    for (const r of top?.querySelectorAll('.cell[data-row]') ?? []) {
      const box = r.getBoundingClientRect();
      if (box.height < 1) continue;
      for (const label of r.querySelectorAll('.label')) {
        const b = label.getBoundingClientRect();
        if (label.textContent && b.height > 0 && (b.top < box.top - 0.5 || b.bottom > box.bottom + 0.5)) outside.push(label.textContent);
      }
    }
    return outside;
  });
}

// Drags a row by its reorder handle onto the row `onto` (a locator), as a person does with the mouse.
export async function dragRow(page, from, onto) {
  const handle = await from.locator('.reorder').boundingBox();
  const target = await onto.boundingBox();
  const x = handle.x + handle.width / 2;
  await page.mouse.move(x, handle.y + handle.height / 2);
  await page.mouse.down();
  await page.mouse.move(x, target.y + target.height / 2, { steps: 8 });
  await page.mouse.up();
}

// The texts of the topmost alert's fields' placeholders, and whether its "OK" is enabled.
export async function alertState(page) {
  const alert = page.getByRole('alertdialog');
  // Its fields may be drawn a moment after the alert itself.
  await alert.getByRole('textbox').first().waitFor();
  return {
    placeholders: await alert.getByRole('textbox').evaluateAll((fields) => fields.map((field) => field.placeholder)),
    ok: await alert.getByRole('button', { name: 'OK' }).isEnabled(),
  };
}
