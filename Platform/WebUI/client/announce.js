// What the app says to a person using a screen reader about changes away from where they are reading (the
// proxy's state, exchanges taken in, the filter's count, a response, a result): a polite live region, out of
// sight, that says each announcement once, after what is being read. The region is in the page from the start
// (a region added together with its text is not always read); each announcement is a line of its own added to
// it, so the same words said twice are said twice, and only the latest few lines are kept.

const KEPT = 3;

export class Announcer {
  constructor() {
    this.region = document.createElement('div');
    this.region.className = 'announcements';
    this.region.setAttribute('aria-live', 'polite');
    this.region.setAttribute('aria-relevant', 'additions');
    this.region.setAttribute('aria-atomic', 'false');
    document.body.append(this.region);
  }

  say(text) {
    if (!text) return;
    const line = document.createElement('p');
    line.textContent = text;
    this.region.append(line);
    while (this.region.children.length > KEPT) this.region.firstElementChild.remove();
  }

  // What was said last (for tests and the app's own checks).
  get last() {
    return this.region.lastElementChild?.textContent ?? '';
  }
}
