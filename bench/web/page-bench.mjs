// The web build in headless Chromium at 1280x720 on this machine (WebGL 2 on the software rasterizer):
//   load_ms        from navigation to the lobby being ready (the page, its code and its data loaded)
//   download_kB    what crosses the wire for the page's files, gzip-compressed as web/serve.py sends them
//   frame mean/p95 the work of one game frame in a match against nine bots (the time the browser spends
//                  in the game's animation-frame callback, frames the 30 fps cap skips left out)
//
// usage: node bench/web/page-bench.mjs [--seconds S]   (after ./run web-test or web/build.sh + gzip;
// ZINTAR_WEB_BUILD as for the browser test)
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, tap } from '../../tests/web/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const secondsArg = process.argv.indexOf('--seconds');
const seconds = secondsArg > 0 ? Number(process.argv[secondsArg + 1]) : 30;
if (!(seconds > 0 && seconds <= 300)) {
  console.error('--seconds: a number of seconds from 1 to 300');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = await serve(root, build);
const { browser, page, cdp } = await openTouchPage();
let wire = 0;
await cdp.send('Network.enable');
cdp.on('Network.loadingFinished', (e) => (wire += e.encodedDataLength));
try {
  const logged = (text, ms) =>
    page.waitForFunction((t) => (window.zintarLog || []).some((l) => l.includes(t)), text, { timeout: ms });
  const start = Date.now();
  await page.goto(`${server.url}?offline`);
  await logged('launcher: offline mode is ready', 60_000);
  const loadMs = Date.now() - start;
  await sleep(1500);  // the lobby's opening tween
  await tap(cdp, 253, 488);  // Play
  await logged('launcher: joined a room', 20_000);
  await sleep(2500);  // the map loads and the weapon selection opens
  await tap(cdp, 440, 320);  // the first gun
  await sleep(400);
  await tap(cdp, 1087, 574);  // Confirm
  await sleep(2000);
  await page.evaluate(() => {
    window.frameWork = [];
    let began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => window.frameWork.push(performance.now() - began);
  });
  await sleep(seconds * 1000);
  const work = (await page.evaluate(() => window.frameWork)).filter((ms) => ms > 0.5).sort((a, b) => a - b);
  const mean = work.reduce((a, b) => a + b, 0) / work.length;
  const p95 = work[Math.min(work.length - 1, Math.floor(work.length * 0.95))];
  console.log(JSON.stringify({
    load_ms: loadMs,
    download_kB: Math.round(wire / 1024),
    frames: work.length,
    fps: +(work.length / seconds).toFixed(1),
    frame_mean_ms: +mean.toFixed(2),
    frame_p95_ms: +p95.toFixed(2),
  }));
} finally {
  await browser.close();
  server.stop();
}
