// SPDX-License-Identifier: MIT
// Each program's conversation in the page's terminal, key by key.
import { after, before, test } from 'node:test';
import { conversations } from './conversations.mjs';
import { converse, startBrowser, withPage } from './browser.mjs';

let chromium;
before(async () => {
  chromium = await startBrowser();
});
after(() => chromium.close());

for (const [name, turns] of Object.entries(conversations)) {
  test(`${name} holds its conversation`, () =>
    withPage(chromium.browser, `conversation-${name}`, {}, (page) =>
      converse(page, chromium.url, name, turns),
    ));
}
