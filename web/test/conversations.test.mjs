// SPDX-License-Identifier: MIT
// Each program's conversation in the page's terminal, key by key, in each
// browser.
import { after, before, describe, test } from 'node:test';
import { conversations } from './conversations.mjs';
import { BROWSERS, converse, startBrowser, withPage } from './browser.mjs';

for (const kind of BROWSERS) {
  describe(kind, () => {
    let session;
    before(async () => {
      session = await startBrowser(kind);
    });
    after(() => session.close());

    for (const [name, turns] of Object.entries(conversations)) {
      test(`${name} holds its conversation`, () =>
        withPage(session, `conversation-${name}`, {}, (page) =>
          converse(page, session.url, name, turns),
        ));
    }
  });
}
