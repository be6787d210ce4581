// Open menus as a person reads them.

// A menu's items as "title" lines ("✓ title" when checked), "---" for separators and "[header]" for group
// titles.
export function menuLines(menu) {
  return menu.evaluate((element) => {
    const lines = [];
    const walk = (parent) => {
      for (const child of parent.children) {
        if (child.getAttribute('role') === 'separator') lines.push('---');
        else if (child.getAttribute('role') === 'group') {
          if (child.getAttribute('aria-label')) lines.push(`[${child.getAttribute('aria-label')}]`);
          walk(child);
        } else if (child.classList.contains('menuitem')) {
          const title = child.querySelector('.title').firstChild.textContent;
          lines.push(child.getAttribute('aria-checked') === 'true' ? `✓ ${title}` : title);
        }
      }
    };
    walk(element);
    return lines;
  });
}

// What the layout check finds under an open menu is covered by it, as it should be.
export const UNDER_MENU = /^covered: .* under (button\.menuitem|span\.(icon|title|mark|shortcut))/;
