// Text helpers: fonts and colours by the names the app uses, symbol meanings, byte offsets of UTF-8 text.

const TEXT_STYLES = {
  largeTitle: [34, 400], title1: [28, 400], title2: [22, 400], title3: [20, 400], headline: [17, 600],
  subheadline: [15, 400], body: [17, 400], callout: [16, 400], footnote: [13, 400], caption1: [12, 400],
  caption2: [11, 400],
};
const WEIGHTS = { regular: 400, medium: 500, semibold: 600, bold: 700 };
// The families the app measures its texts in, loaded from the app's own files (fonts.css), and the boxes it
// measures the control characters as: drawn in them (kerning and ligatures off, style.css), a text takes exactly
// the room the app gave it. The generic family after them only draws what none of them has, as the app measures
// such a character in the font the machine picks for it.
const SYSTEM = '"DejaVu Sans", "Tarnwick Boxes", sans-serif';
const MONO = '"DejaVu Sans Mono", "Tarnwick Boxes", monospace';

// A line's height for a size: the size and a fifth, rounded up, as the app lays lines out.
export function lineHeight(size) {
  return Math.ceil(size * 1.2 - 1e-9);
}

// "body", "headline", "system 17 regular", "monospaced 12 bold italic", "JetBrains Mono 13 regular scaled".
export function cssFont(description) {
  if (!description) return null;
  let words = description.split(' ');
  let italic = false;
  if (words.at(-1) === 'scaled') words = words.slice(0, -1);
  if (words.at(-1) === 'italic') {
    italic = true;
    words = words.slice(0, -1);
  }
  let size = 17, weight = 400, family = SYSTEM;
  if (words.length >= 3 && WEIGHTS[words.at(-1)] !== undefined && !Number.isNaN(Number(words.at(-2)))) {
    weight = WEIGHTS[words.at(-1)];
    size = Number(words.at(-2));
    const name = words.slice(0, -2).join(' ');
    if (name === 'monospaced') family = MONO;
    else if (name !== 'system' && !TEXT_STYLES[name]) family = `"${name.replace(/"/g, '')}", ${MONO}`;
  } else if (TEXT_STYLES[words[0]]) {
    [size, weight] = TEXT_STYLES[words[0]];
  }
  return `${italic ? 'italic ' : ''}${weight} ${size}px/${lineHeight(size)}px ${family}`;
}

// The system colours as the platform draws them for a person who asks for more contrast, [light, dark], each
// "#rrggbb" with its opacity where it has one; in light, those that would not reach 4.5:1 as text on the page's
// light backgrounds and selected rows are darkened just enough. Colours not listed keep their usual values.
const MORE_CONTRAST = {
  labelColor: [['#000000'], ['#ffffff']],
  secondaryLabelColor: [['#3c3c43', 0.8], ['#ebebf5', 0.8]],
  tertiaryLabelColor: [['#3c3c43', 0.6], ['#ebebf5', 0.6]],
  quaternaryLabelColor: [['#3c3c43', 0.4], ['#ebebf5', 0.4]],
  placeholderTextColor: [['#3c3c43', 0.6], ['#ebebf5', 0.6]],
  separatorColor: [['#3c3c43', 0.5], ['#545458', 0.9]],
  linkColor: [['#0040dd'], ['#409cff']],
  tintColor: [['#0040dd'], ['#409cff']],
  systemBlueColor: [['#0040dd'], ['#409cff']],
  systemRedColor: [['#d10014'], ['#ff6961']],
  systemOrangeColor: [['#bf3100'], ['#ffb340']],
  systemYellowColor: [['#a74b00'], ['#ffd426']],
  systemGreenColor: [['#1f7534'], ['#30db5b']],
  systemMintColor: [['#0b736d'], ['#66d4cf']],
  systemTealColor: [['#007185'], ['#5de6ff']],
  systemCyanColor: [['#006c9d'], ['#70d7ff']],
  systemIndigoColor: [['#3634a3'], ['#7d7aff']],
  systemPurpleColor: [['#8944ab'], ['#da8fff']],
  systemPinkColor: [['#cb0e42'], ['#ff6482']],
  systemBrownColor: [['#7b6243'], ['#b59469']],
  systemGrayColor: [['#67676a'], ['#aeaeb2']],
  systemGray2Color: [['#8e8e93'], ['#7c7c80']],
  systemGray3Color: [['#aeaeb2'], ['#545456']],
  systemGray4Color: [['#bcbcc0'], ['#444446']],
  systemGray5Color: [['#d8d8dc'], ['#363638']],
  systemGray6Color: [['#ebebf0'], ['#242426']],
};
let moreContrast = false;

// Whether colours are drawn for a person who asks for more contrast.
export function useMoreContrast(on) {
  moreContrast = !!on;
}

// Part of the key of anything drawn in colours: it is drawn again when the contrast asked for changes.
export function colorsKey() {
  return moreContrast ? 'more' : '';
}

// A colour as the app encodes it ("labelColor", "#ff0000", "asset:Name", {name, alpha}) in light or dark.
export function cssColor(value, palette, dark) {
  if (value === undefined || value === null) return null;
  const name = typeof value === 'string' ? value : value.name;
  const alpha = typeof value === 'string' ? 1 : value.alpha ?? 1;
  let rgba = null;
  const hex = /^#([0-9a-f]{6})$/i.exec(name);
  if (hex) {
    const n = parseInt(hex[1], 16);
    rgba = [(n >> 16 & 255) / 255, (n >> 8 & 255) / 255, (n & 255) / 255, 1];
  } else if (moreContrast && MORE_CONTRAST[name]) {
    const [code, opacity = 1] = MORE_CONTRAST[name][dark ? 1 : 0];
    const n = parseInt(code.slice(1), 16);
    rgba = [(n >> 16 & 255) / 255, (n >> 8 & 255) / 255, (n & 255) / 255, opacity];
  } else {
    rgba = (dark ? palette.dark : palette.light)?.[name] ?? null;
  }
  if (!rgba) return null;
  const [r, g, b, a] = rgba;
  return `rgba(${Math.round(r * 255)}, ${Math.round(g * 255)}, ${Math.round(b * 255)}, ${+(a * alpha).toFixed(3)})`;
}

// What common symbols mean, as a person using a screen reader hears them.
const SYMBOLS = {
  plus: 'Add', 'plus.circle': 'Add', 'plus.circle.fill': 'Add', minus: 'Remove', 'minus.circle': 'Remove',
  trash: 'Delete', 'trash.fill': 'Delete', xmark: 'Close', 'xmark.circle': 'Close', 'xmark.circle.fill': 'Clear',
  gear: 'Settings', gearshape: 'Settings', 'gearshape.fill': 'Settings', ellipsis: 'More',
  'ellipsis.circle': 'More', 'square.and.arrow.up': 'Share', 'square.and.arrow.down': 'Save',
  magnifyingglass: 'Search', 'line.3.horizontal.decrease.circle': 'Filter',
  'line.3.horizontal.decrease.circle.fill': 'Filter', 'line.3.horizontal.decrease': 'Filter',
  'arrow.up.arrow.down': 'Sort', 'arrow.clockwise': 'Reload', 'arrow.counterclockwise': 'Undo',
  'chevron.left': 'Back', 'chevron.right': 'Forward', 'chevron.up': 'Up', 'chevron.down': 'Down',
  'doc.on.doc': 'Copy', 'doc.on.clipboard': 'Paste', 'doc.text': 'Document', pencil: 'Edit',
  'square.and.pencil': 'Compose', 'paperplane': 'Send', 'paperplane.fill': 'Send', wifi: 'Wi-Fi',
  'info.circle': 'Info', 'questionmark.circle': 'Help', flag: 'Flag', 'flag.fill': 'Flag', star: 'Favorite',
  'sidebar.left': 'Sidebar', 'list.bullet': 'List', 'checkmark': 'Done', 'checkmark.circle': 'Done',
  'play.fill': 'Play', 'pause.fill': 'Pause', 'stop.fill': 'Stop', lock: 'Locked', 'lock.open': 'Unlocked',
  network: 'Network', globe: 'Web', 'text.alignleft': 'Text', terminal: 'Console', 'folder': 'Folder',
  'arrow.up.doc': 'Export', 'tray.and.arrow.down': 'Import', 'bolt.horizontal': 'Connections',
  archivebox: 'Archive', 'wrench.adjustable': 'Tools',
};

// What a symbol means when it is one whose meaning is known (none for shapes such as a circle).
export function symbolKnownMeaning(image) {
  if (!image) return null;
  return SYMBOLS[image.replace(/^(symbol|asset):/, '')] ?? null;
}

export function symbolMeaning(image) {
  if (!image) return null;
  const name = image.replace(/^(symbol|asset):/, '');
  if (SYMBOLS[name]) return SYMBOLS[name];
  const words = name.replace(/\.(fill|circle|square)$/g, '').split(/[._]/).join(' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}

// A small glyph for a symbol, from what the common Linux fonts draw; the name stays the accessible meaning.
const GLYPHS = {
  plus: '+', minus: '−', trash: '✗', xmark: '✕', gear: '⚙', gearshape: '⚙', ellipsis: '…',
  'square.and.arrow.up': '⇪', magnifyingglass: '⚲', 'arrow.up.arrow.down': '⇅', 'arrow.clockwise': '↻',
  'chevron.left': '‹', 'chevron.right': '›', 'chevron.up': '˄', 'chevron.down': '˅', pencil: '✎', wifi: '≋',
  checkmark: '✓', 'info.circle': 'ℹ', flag: '⚑', star: '☆', 'doc.on.doc': '❐', 'line.3.horizontal.decrease': '≡',
  'sidebar.left': '▥', 'list.bullet': '☰', 'play.fill': '▶', 'pause.fill': '‖', 'stop.fill': '■', globe: '◍',
  'ellipsis.circle': '⋯', 'square.and.pencil': '✎', 'wrench.adjustable': '⚒', macbook: '▭', 'doc.on.clipboard': '▤', archivebox: '▣',
  'arrow.up.forward': '↗', 'xmark.circle': '⊗', 'rectangle.split.3x1': '▥', 'rectangle.bottomhalf.inset.filled': '▄',
  'plus.square.on.square': '⊞', 'phone.fill.arrow.up.right': '✆', 'note.text': '≣', 'lock.slash': '⊘',
  'keyboard.chevron.compact.down': '⌨', 'dot.scope': '◎', 'clock.arrow.circlepath': '↺', bolt: '⚡',
  'arrow.uturn.forward': '↷', 'arrow.uturn.backward': '↶', 'arrow.left.arrow.right': '⇄', 'arrow.counterclockwise': '↺',
  circle: '○', 'circle.fill': '●', 'at.circle.fill': '@', paperplane: '➤',
};

export function symbolGlyph(image) {
  if (!image) return '';
  const name = image.replace(/^(symbol|asset):/, '');
  // Numbered steps: "2.circle.fill" is a white 2 on a dark disc, "2.circle" a 2 in a ring.
  const numbered = /^(\d+)\.circle(\.fill)?$/.exec(name);
  if (numbered && +numbered[1] >= 1 && +numbered[1] <= 10) return String.fromCodePoint((numbered[2] ? 0x2775 : 0x245f) + +numbered[1]);
  return GLYPHS[name] ?? GLYPHS[name.replace(/\.(fill|circle|square)(\.fill)?$/, '')] ?? '◦';
}

// How a symbol's glyph is set off: a filled circled symbol on a disc, an outlined one in a ring (so that a
// filter that is on looks apart from one that is off); none for symbols that have a glyph of their own.
export function symbolShape(image) {
  if (!image) return null;
  const name = image.replace(/^(symbol|asset):/, '');
  if (GLYPHS[name] || /^\d+\.circle/.test(name)) return null;
  if (/\.(circle|square)\.fill$/.test(name)) return 'disc';
  if (/\.(circle|square)$/.test(name)) return 'ring';
  return null;
}

const NOT_ASCII = /[^\x00-\x7f]/;

// For each UTF-8 byte offset in `offsets` (ascending), the index into the JavaScript string.
export function byteOffsetsToIndices(text, offsets) {
  // In ASCII (most bodies) a byte is a character: no need to walk the text.
  if (!NOT_ASCII.test(text)) return offsets.map((offset) => Math.min(offset, text.length));
  const result = [];
  let bytes = 0, index = 0, k = 0;
  while (k < offsets.length) {
    while (k < offsets.length && offsets[k] <= bytes) result[k++] = index;
    if (index >= text.length) break;
    const code = text.codePointAt(index);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    index += code >= 0x10000 ? 2 : 1;
  }
  while (k < offsets.length) result[k++] = text.length;
  return result;
}

export function base64Type(base64) {
  if (base64.startsWith('iVBOR')) return 'image/png';
  if (base64.startsWith('/9j/')) return 'image/jpeg';
  if (base64.startsWith('R0lG')) return 'image/gif';
  if (base64.startsWith('UklGR')) return 'image/webp';
  if (base64.startsWith('PHN2') || base64.startsWith('PD94')) return 'image/svg+xml';
  return 'image/bmp';
}

export function base64Bytes(base64) {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
