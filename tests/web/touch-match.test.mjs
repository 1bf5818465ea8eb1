// The web build in headless Chromium, played the way a phone player plays it: a tap on Play, a tap
// on a gun and on Confirm, the fire button held while a second finger drags the look field. The
// screenshots and the page's log must show a running match whose HUD answers: the clock runs, the
// magazine empties, the view turns, and the team scores move as the bots fight. The page names a
// room server that nobody listens on, so the game falls back to offline mode first, as a player
// without a connection finds it. Before that, a reload finds the preferences of the first visit in the
// browser's storage.
//
// ZINTAR_WEB_BUILD: the folder with zintar.html (default build-web/src/app); the screenshots go to
// ZINTAR_WEB_SHOTS (default build-web/shots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, unusedPort } from './browser.mjs';
import { difference } from './png.mjs';
import { onPage, playAndFight, region, waitUntil } from './match-steps.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const shots = process.env.ZINTAR_WEB_SHOTS || `${root}/build-web/shots`;

test('a match against nine bots, played by touch in the browser', { timeout: 240_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const server = await serve(root, build);
  const { browser, page, cdp, log } = await openTouchPage();
  const p = onPage(page, log, shots);
  try {
    // The preferences (the nickname the first start made up among them) survive a reload.
    await page.goto(`${server.url}?server=127.0.0.1:${await unusedPort()}`);
    await p.waitForLog('launcher: offline mode is ready', 60_000);
    assert.ok(p.logged('disconnected (connectFailed)'), 'the unreachable server is tried first');
    // The stored file, once the game has written it (not there yet: nothing stored).
    const stored = () => p.preferences().catch(() => ({}));
    const firstVisit = await waitUntil(async () => {
      const values = await stored();
      return values.Nickname && values;
    }, 10_000, 'the first start storing a nickname');
    await page.reload();
    await p.waitForLog('launcher: offline mode is ready', 60_000);
    assert.equal((await p.preferences()).Nickname, firstVisit.Nickname, 'the nickname survives a reload');

    const before = await playAndFight(cdp, p, 'offline');

    // The bots fight on: within a minute and a half some team scores.
    const later = await p.shotShowing('offline-5-later', (s) => difference(before, s, region.scores) > 1.5, 90_000,
                                      'a team score');
    assert.ok(difference(before, later, region.scores) > 1.5, 'a team score moves as the bots fight');

    assert.deepEqual(p.errors(), [], 'the page logs no errors');
    assert.ok(p.logged('window 1280x720') && p.logged('WebGL 2'), 'the game draws with WebGL 2');
  } finally {
    writeFileSync(`${shots}/offline-page.log`, log.join('\n') + '\n');
    await browser.close();
    server.stop();
  }
});
