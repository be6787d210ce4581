// Notifications the app posts ("notification"): a banner at the top right of the page with the title and body,
// which goes away after a few seconds (not while the pointer or the focus is on it), when its close button is
// pressed, or when it is clicked; a click tells the app ("notificationClicked"), which comes forward. Where the
// person allowed it in the browser, the browser's own notification shows too while the page is not in front,
// and a click on it brings the page forward. The browser is asked once, when the app asks for permission to
// notify ("notificationPermission"); a refusal is told on the page. Banners never take the focus: a screen
// reader hears them through the page's live region, and they move to another corner of the page rather than
// cover the control that has the focus.

const SHOWN_FOR = 6000;
const CORNERS = ['top-right', 'bottom-right', 'top-left', 'bottom-left'];
const MOST = 3;
const REFUSED = 'The browser does not allow notifications from Tarnwick, so they show only on this page. Allow notifications for this page in the browser to see them when the page is not in front.';

export class Notifications {
  constructor(app) {
    this.app = app;
    this.asked = false;
    this.region = document.createElement('div');
    this.region.className = 'banners';
    document.body.append(this.region);
    document.addEventListener('focusin', () => this.keepClearOfFocus());
    addEventListener('resize', () => this.keepClearOfFocus());
  }

  // The banners stand in the first corner (top right, bottom right, top left, bottom left) where they leave the
  // focused control uncovered, else where they cover the least of it.
  keepClearOfFocus() {
    const focused = document.activeElement;
    if (!this.region.children.length || !focused || focused === document.body || this.region.contains(focused)) return;
    const target = focused.getBoundingClientRect();
    let best = null;
    for (const corner of CORNERS) {
      this.region.dataset.corner = corner;
      const box = this.region.getBoundingClientRect();
      const w = Math.min(box.right, target.right) - Math.max(box.left, target.left);
      const h = Math.min(box.bottom, target.bottom) - Math.max(box.top, target.top);
      const covered = w > 0 && h > 0 ? w * h : 0;
      if (!best || covered < best.covered) best = { corner, covered };
      if (covered === 0) break;
    }
    this.region.dataset.corner = best.corner;
  }

  show({ id, title, body }) {
    const banner = document.createElement('div');
    banner.className = 'banner';
    banner.setAttribute('role', 'group');
    banner.setAttribute('aria-label', title || 'Notification');
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'bannerbody';
    const heading = document.createElement('strong');
    heading.className = 'bannertitle';
    heading.textContent = title;
    const text = document.createElement('span');
    text.className = 'bannertext';
    text.textContent = body;
    open.append(heading, text);
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'bannerclose';
    close.setAttribute('aria-label', 'Dismiss');
    close.title = 'Dismiss';
    close.textContent = '×';
    banner.append(open, close);

    // Where the focus was before it entered the banner: it goes back there when the banner goes away. While
    // the pointer or the focus is on the banner it stays.
    let before = null, hovered = false, focused = false, timer = null;
    const wait = () => {
      clearTimeout(timer);
      if (!hovered && !focused) timer = setTimeout(remove, SHOWN_FOR);
    };
    banner.addEventListener('focusin', (event) => {
      if (!banner.contains(event.relatedTarget)) before = event.relatedTarget;
      focused = true;
      wait();
    });
    banner.addEventListener('focusout', (event) => {
      focused = banner.contains(event.relatedTarget);
      wait();
    });
    banner.addEventListener('pointerenter', () => { hovered = true; wait(); });
    banner.addEventListener('pointerleave', () => { hovered = false; wait(); });
    let system = null;
    const remove = () => {
      clearTimeout(timer);
      if (!banner.isConnected) return;
      const hadFocus = banner.contains(document.activeElement);
      banner.remove();
      if (hadFocus && before?.isConnected) before.focus();
    };
    const clicked = () => {
      remove();
      system?.close();
      window.focus();
      this.app.send({ type: 'notificationClicked', id });
    };
    open.addEventListener('click', clicked);
    close.addEventListener('click', () => {
      remove();
      system?.close();
    });
    wait();
    this.region.prepend(banner);
    while (this.region.children.length > MOST) this.region.lastElementChild.remove();
    this.keepClearOfFocus();
    this.app.announcer.say(body ? `${title}: ${body}` : title);
    system = this.showInBrowser(id, title, body, clicked);
  }

  // The browser's own notification, while the person is not on the page and allowed it.
  showInBrowser(id, title, body, clicked) {
    if (!('Notification' in window) || Notification.permission !== 'granted') return null;
    if (document.visibilityState === 'visible' && document.hasFocus()) return null;
    try {
      const shown = new Notification(title, { body, tag: id });
      shown.addEventListener('click', () => {
        shown.close();
        clicked();
      });
      return shown;
    } catch {
      return null;
    }
  }

  // The app asks for permission to notify: the browser is asked too, once. Until it grants them, notifications
  // show only on the page, and the page says so at once: a browser may leave its question open without ever
  // answering (Firefox does when no prompt is shown, and never says "denied"). A grant takes the notice away.
  async ask() {
    if (this.asked || !('Notification' in window)) return;
    this.asked = true;
    if (Notification.permission === 'granted') return;
    let question = null;
    if (Notification.permission === 'default') {
      try {
        question = Promise.resolve(Notification.requestPermission()).catch(() => 'denied');
      } catch {
        question = null;
      }
    }
    this.app.showNotice(REFUSED, { lasting: true });
    const answer = question ? await question : Notification.permission;
    if (answer !== 'granted') this.app.showNotice(REFUSED, { lasting: true });
    else if (this.app.notice.textContent === REFUSED) this.app.notice.textContent = '';
  }
}
