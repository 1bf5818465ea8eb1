// The web build on a phone's screen (844x390 CSS pixels at three device pixels each: a 2532x1170 canvas)
// in headless Chromium on this machine (WebGL 2 on the software rasterizer), at several render scales:
//   frame mean/p95   the work of one game frame in a match against nine bots, the GPU's share included:
//                    from the start of the game's animation-frame callback to the end of a one-pixel
//                    read-back after it, which waits for the GPU (frames the 30 fps cap skips left out)
//   fps              game frames per second that the page managed
//
// usage: node bench/web/phone-bench.mjs [--seconds S] [--scales 1,0.67,0.5]   (after ./run web-test or
// web/build.sh; ZINTAR_WEB_BUILD as for the browser test)
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, tap, unusedPort } from '../../tests/web/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const seconds = Number(arg('--seconds', '20'));
const scales = arg('--scales', '1,0.83,0.67,0.5').split(',').map(Number);
if (!(seconds > 0 && seconds <= 300) || !scales.every((s) => s >= 0.4 && s <= 1)) {
  console.error('--seconds: 1 to 300; --scales: numbers from 0.4 to 1, comma-separated');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Where Play and Confirm are on the phone's page (see tests/web/phone-screen.test.mjs).
const unit = Math.sqrt((844 / 2340) * (390 / 1080));
const h = 390 / unit;
const play = { x: 420 * unit, y: (h - (h / 2 - 40 - 430 + 0.3 * 860)) * unit };
const confirm = { x: (2340 / 2 + 1020 - 280) * unit, y: (h - (h / 2 + 30 - 460 + 75)) * unit };

const server = await serve(root, build);
try {
  for (const scale of scales) {
    const { browser, page, cdp } = await openTouchPage({ viewport: { width: 844, height: 390 },
                                                         deviceScaleFactor: 3, isMobile: true });
    try {
      await page.goto(`${server.url}?renderScale=${scale}&server=127.0.0.1:${await unusedPort()}`);
      await page.waitForFunction(() => (window.zintarLog || []).some((l) => l.includes('offline mode is ready')),
                                 null, { timeout: 60_000 });
      await sleep(1500);
      await tap(cdp, play.x, play.y);
      await sleep(3000);
      await tap(cdp, confirm.x, confirm.y);
      await sleep(2000);
      await page.evaluate(() => {
        window.frameWork = [];
        let began = 0;
        Module.preMainLoop = () => { began = performance.now(); };
        const pixel = new Uint8Array(4);
        Module.postMainLoop = () => {
          // Reading a pixel back waits for the GPU to finish the frame (finish() alone does not).
          GLctx.readPixels(0, 0, 1, 1, GLctx.RGBA, GLctx.UNSIGNED_BYTE, pixel);
          window.frameWork.push(performance.now() - began);
        };
      });
      await sleep(seconds * 1000);
      const work = (await page.evaluate(() => window.frameWork)).filter((ms) => ms > 0.5).sort((a, b) => a - b);
      const canvas = await page.evaluate(() => [document.querySelector('canvas').width,
                                                document.querySelector('canvas').height]);
      const mean = work.reduce((a, b) => a + b, 0) / work.length;
      console.log(JSON.stringify({
        canvas: canvas.join('x'),
        render_scale: scale,
        scene: `${Math.round(canvas[0] * scale)}x${Math.round(canvas[1] * scale)}`,
        frames: work.length,
        fps: +(work.length / seconds).toFixed(1),
        frame_mean_ms: +mean.toFixed(2),
        frame_p95_ms: +work[Math.min(work.length - 1, Math.floor(work.length * 0.95))].toFixed(2),
      }));
    } finally {
      await browser.close();
    }
  }
} finally {
  server.stop();
}
