// The app's proxy switched on from a screen's bar, as a person does the first time: the switch opens the install
// guide, which installs the VPN extension and activates it; closing the guide stops the tunnel it started, so
// the switch is turned on once more and the proxy keeps running.

import { until } from '../support.js';
import { PROXY_PORT, waitForPort } from '../tarnwick.js';

// `bar` is the navigation bar holding the switch named "Proxy".
export async function switchProxyOn(page, bar) {
  const proxy = bar.getByRole('switch', { name: 'Proxy' });
  await proxy.click();
  const install = page.getByRole('dialog', { name: 'Install Proxy' });
  await install.waitFor();
  await install.getByRole('button', { name: /Install VPN Extension/ }).click();
  await install.getByRole('button', { name: /Activate VPN/ }).click();
  await waitForPort(PROXY_PORT);
  await install.getByRole('button', { name: 'Close' }).click();
  await install.waitFor({ state: 'detached' });
  await until(page, () => ![...document.querySelectorAll('[role=switch][aria-label=Proxy]')].some((e) => e.checked));
  await proxy.click();
  await until(page, () => [...document.querySelectorAll('[role=switch][aria-label=Proxy]')].some((e) => e.checked));
  await waitForPort(PROXY_PORT);
}
