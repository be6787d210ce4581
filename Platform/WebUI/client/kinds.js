// The node kinds the page draws, each kind's create, update and layout together, gathered from their
// families: plain views, text, buttons and controls, bars, tables and their cells.

import { BAR_KINDS } from './kinds-bars.js';
import { CELL_KINDS } from './kinds-cells.js';
import { CONTROL_KINDS } from './kinds-controls.js';
import { TABLE_KINDS } from './kinds-tables.js';
import { TEXT_KINDS } from './kinds-text.js';
import { VIEW_KINDS } from './kinds-views.js';

// The kinds of node the page draws, each with how it is made (create), kept up to date (update) and
// how it lays out its children (layout). A kind without one of them takes the plain view's.
export const KINDS = { ...VIEW_KINDS, ...TEXT_KINDS, ...CONTROL_KINDS, ...BAR_KINDS, ...TABLE_KINDS, ...CELL_KINDS };

// The part `what` (create, update or layout) of a kind, or the plain view's.
export function kindPart(kind, what) {
  return KINDS[kind]?.[what] ?? KINDS.View[what];
}
