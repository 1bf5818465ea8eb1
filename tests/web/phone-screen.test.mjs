// The page on a phone's screen: 844x390 CSS pixels at three device pixels each, touch only. The game
// draws at the device's own pixels (a canvas of 2532x1170, not 844x390 scaled up, so its text is
// sharp), takes itself for a touch device (the lobby then shows the thumbs' help and no Quit), and
// plays a match. ?debug adds the diagnostic lines to the console. The screenshots (at 2532x1170) go to ZINTAR_WEB_SHOTS, named phone-*.png.
//
// ZINTAR_WEB_BUILD: the folder with zintar.html (default build-web/src/app).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, tap, unusedPort } from './browser.mjs';
import { meanColour } from './png.mjs';
import { onPage, sleep } from './match-steps.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const shots = process.env.ZINTAR_WEB_SHOTS || `${root}/build-web/shots`;
export const phone = { width: 844, height: 390, deviceScaleFactor: 3 };

// The game's screen canvases lay out 2340x1080 units scaled to the screen (half by width, half by height,
// in log space): a unit is this many CSS pixels on the phone.
const unit = Math.sqrt((phone.width / 2340) * (phone.height / 1080));
const canvasHeight = phone.height / unit;
// The Play button: in the menu's column (860 high, centred 40 below the middle, 120 from the left), at
// three tenths of its height and 420 from the left edge.
const play = { x: 420 * unit, y: (canvasHeight - (canvasHeight / 2 - 40 - 430 + 0.3 * 860)) * unit };
// Confirm on the weapon selection: the frame is 2040x920, centred 30 above the middle; the button sits
// 280 in from its right edge and 75 up from its bottom.
const confirm = {
  x: (2340 / 2 + 1020 - 280) * unit,
  y: (canvasHeight - (canvasHeight / 2 + 30 - 460 + 75)) * unit,
};

test('the page on a phone draws at the device\'s pixels and shows what fits a touch screen',
     { timeout: 240_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const server = await serve(root, build);
  const { browser, page, cdp, log } = await openTouchPage({ viewport: { width: phone.width, height: phone.height },
                                                            deviceScaleFactor: phone.deviceScaleFactor,
                                                            isMobile: true });
  const p = onPage(page, log, shots);
  try {
    await page.goto(`${server.url}?debug&server=127.0.0.1:${await unusedPort()}`);
    await p.waitForLog('launcher: offline mode is ready', 60_000);
    const canvas = await page.evaluate(() => {
      const c = document.querySelector('canvas');
      return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight,
               ratio: devicePixelRatio };
    });
    assert.equal(canvas.ratio, 3);
    assert.equal(canvas.cssWidth, phone.width);
    assert.equal(canvas.width, canvas.cssWidth * canvas.ratio, 'the canvas has the screen\'s own pixels');
    assert.equal(canvas.height, canvas.cssHeight * canvas.ratio);
    assert.ok(p.logged('window 2532x1170 (3 pixels a point)'), 'the game knows its screen');

    await sleep(1500);
    const lobby = await p.shot('phone-1-lobby');
    assert.equal(lobby.width, 2532, 'the screenshot has the device\'s pixels');
    assert.ok(p.logged('input: a touch device'), 'the page takes the phone for what it is');
    assert.ok(p.logged('260 26'), '?debug adds the diagnostic lines');
    // Play is the orange button; Quit's place below it shows the lobby's backdrop, not a button.
    const playBox = { x: Math.round((play.x - 40) * 3), y: Math.round((play.y - 10) * 3), w: 240, h: 60 };
    const [r, g, b] = meanColour(lobby, playBox);
    assert.ok(r > 200 && g > 120 && b < 90, `the Play button is where a thumb expects it (${r},${g},${b})`);

    await tap(cdp, play.x, play.y);
    await p.waitForLog('launcher: joined a room', 20_000);
    await sleep(2500);
    await p.shot('phone-2-weapon-selection');
    await tap(cdp, confirm.x, confirm.y);
    await sleep(2500);
    await p.shot('phone-3-match');
    assert.deepEqual(p.errors(), [], 'the page logs no errors');
  } finally {
    writeFileSync(`${shots}/phone-page.log`, log.join('\n') + '\n');
    await browser.close();
    server.stop();
  }
});
