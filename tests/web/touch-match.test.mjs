// The web build in headless Chromium, played the way a phone player plays it: a tap on Play, a tap
// on a gun and on Confirm, the fire button held while a second finger drags the look field. The
// screenshots and the page's log must show a running match whose HUD answers: the clock runs, the
// magazine empties, the view turns, and the team scores move as the bots fight. Before that, a reload
// finds the preferences of the first visit in the browser's storage.
//
// ZINTAR_WEB_BUILD: the folder with zintar.html (default build-web/src/app); the screenshots go to
// ZINTAR_WEB_SHOTS (default build-web/shots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, tap, touch } from './browser.mjs';
import { decodePng, meanColour, difference } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const shots = process.env.ZINTAR_WEB_SHOTS || `${root}/build-web/shots`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Places on the 1280x720 page (the game lays its UI out on a 1920x1080 canvas scaled by 2/3).
const at = {
  play: { x: 253, y: 488 },
  firstGun: { x: 440, y: 320 },
  confirm: { x: 1087, y: 574 },
  fire: { x: 1050, y: 453 },
  look: { x: 690, y: 200 },
};
const region = {
  playButton: { x: 100, y: 450, w: 300, h: 70 },
  confirmButton: { x: 980, y: 550, w: 200, h: 45 },
  healthBar: { x: 30, y: 28, w: 60, h: 22 },
  clock: { x: 585, y: 15, w: 110, h: 42 },
  ammo: { x: 985, y: 630, w: 70, h: 50 },
  scores: { x: 332, y: 30, w: 600, h: 45 },  // both team bars and numbers (the clock is not in it)
  view: { x: 300, y: 150, w: 450, h: 150 },
};
const orange = ([r, g, b]) => r > 200 && g > 120 && g < 200 && b < 90;
const green = ([r, g, b]) => g > 180 && r < 120 && b < 120;

test('a match against nine bots, played by touch in the browser', { timeout: 240_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const server = await serve(root, build);
  const { browser, page, cdp, log } = await openTouchPage();
  const shot = async (name) => {
    const png = await page.screenshot();
    writeFileSync(`${shots}/${name}.png`, png);
    return decodePng(png);
  };
  const logged = (text) => log.some((line) => line.includes(text));
  const waitForLog = (text, ms) =>
    page.waitForFunction((t) => (window.zintarLog || []).some((l) => l.includes(t)), text, { timeout: ms });
  try {
    // The preferences (the nickname the first start made up among them) survive a reload.
    const preferences = () => page.evaluate(() => new TextDecoder().decode(FS.readFile('/prefs/prefs.json')));
    await page.goto(server.url);
    await waitForLog('launcher: offline mode is ready', 60_000);
    await sleep(1500);
    const firstVisit = JSON.parse(await preferences()).values;
    assert.ok(firstVisit.Nickname, 'the first start stores a nickname');
    await page.reload();
    await waitForLog('launcher: offline mode is ready', 60_000);
    assert.equal(JSON.parse(await preferences()).values.Nickname, firstVisit.Nickname,
                 'the nickname survives a reload');
    await sleep(1500);
    const lobby = await shot('1-lobby');
    assert.ok(orange(meanColour(lobby, region.playButton)), 'the lobby shows its Play button');

    await tap(cdp, at.play.x, at.play.y);
    await waitForLog('launcher: joined a room', 20_000);
    await sleep(2500);
    const selection = await shot('2-weapon-selection');
    assert.ok(orange(meanColour(selection, region.confirmButton)), 'the weapon selection offers Confirm');

    await tap(cdp, at.firstGun.x, at.firstGun.y);
    await sleep(400);
    await tap(cdp, at.confirm.x, at.confirm.y);
    await sleep(1500);
    const before = await shot('3-match');
    assert.ok(green(meanColour(before, region.healthBar)), 'the HUD shows full health');

    // Fire held by the right thumb, then a second finger drags the look field while it still fires.
    const fire = { ...at.fire, id: 1 };
    await touch(cdp, 'touchStart', [fire]);
    await sleep(1200);
    let look = { ...at.look, id: 2 };
    await touch(cdp, 'touchStart', [fire, look]);
    for (let i = 1; i <= 12; ++i) {
      await sleep(50);
      look = { ...look, x: at.look.x + i * 12, y: at.look.y + i * 3 };
      await touch(cdp, 'touchMove', [fire, look]);
    }
    await touch(cdp, 'touchEnd', [fire]);
    await sleep(300);
    await touch(cdp, 'touchEnd', []);
    await sleep(300);
    const after = await shot('4-after-fire-and-look');
    assert.ok(difference(before, after, region.ammo) > 4, 'the ammunition count answers the fire button');
    assert.ok(difference(before, after, region.view) > 8, 'the view turns with the look drag');
    assert.ok(difference(before, after, region.clock) > 2, 'the match clock runs');

    // The bots fight on: within a minute and a half some team scores.
    let scored = false;
    for (let waited = 0; waited < 90_000 && !scored; waited += 3000) {
      await sleep(3000);
      scored = difference(before, await shot('5-later'), region.scores) > 1.5;
    }
    assert.ok(scored, 'a team score moves as the bots fight');

    const errors = log.filter((line) => line.startsWith('error:') || line.startsWith('pageerror'));
    assert.deepEqual(errors, [], 'the page logs no errors');
    assert.ok(logged('window 1280x720') && logged('WebGL 2'), 'the game draws with WebGL 2');
  } finally {
    writeFileSync(`${shots}/page.log`, log.join('\n') + '\n');
    await browser.close();
    server.stop();
  }
});
