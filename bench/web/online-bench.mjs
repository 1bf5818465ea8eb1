// The browser member of an online room on this machine: a real zintar-server and a headless desktop
// client (autopilot) from the main build, and the page in headless Chromium as the room's master (it
// runs the nine bots), all on loopback. Every 5 s the page renews its link figures (Module.zintarNet);
// this prints, over the run after the match's first seconds:
//   rtt_ms                    the round trip of the page's clock pings over its WebSocket (median)
//   delay_p50/p95/max_ms      how long stream records took from the server passing them on to the game
//                             reading them (median of the 5 s medians, worst 95th percentile and maximum);
//                             the page reads once a frame, so up to a frame (33 ms) of it is the wait
//                             for the next frame
//   records                   messages of stream records the page read
//   superseded                records the page held back and replaced while its socket was backed up
// plus the desktop client's bytes and round trip. A lossy link is the room server benchmark's business
// (bench/net, WebSocketLossBench): TCP's stalls are the kernel's, the same under the browser.
//
// With --joiner the desktop client makes the room (and runs the bots) and the page joins it: the page
// then reads the records of ten fighters instead of one. With --uplink B the page reaches the server
// through bench/web/narrow-link.py, which carries at most B bytes a second towards the server (a
// crowded uplink narrower than what the master sends): `superseded` then counts the records the page
// replaced while backed up, and rtt_ms/rtt_last_ms show how far behind the server hears it.
//
// usage: node bench/web/online-bench.mjs [--seconds S] [--joiner] [--uplink B]   (after ./run web-test;
// ZINTAR_WEB_BUILD, ZINTAR_SERVER_BINARY and ZINTAR_GAME_BINARY as for the browser tests)
import { spawn } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage, tap } from '../../tests/web/browser.mjs';
import { startRoomServer, startDesktopClient } from '../../tests/web/game-processes.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const serverBinary = process.env.ZINTAR_SERVER_BINARY || `${root}/build/server/zintar-server`;
const gameBinary = process.env.ZINTAR_GAME_BINARY || `${root}/build/src/app/zintar`;
const secondsArg = process.argv.indexOf('--seconds');
const seconds = secondsArg > 0 ? Number(process.argv[secondsArg + 1]) : 60;
if (!(seconds >= 10 && seconds <= 600)) {
  console.error('--seconds: a number of seconds from 10 to 600');
  process.exit(2);
}
const joiner = process.argv.includes('--joiner');
const uplinkArg = process.argv.indexOf('--uplink');
const uplink = uplinkArg > 0 ? Number(process.argv[uplinkArg + 1]) : 0;
if (uplinkArg > 0 && !(uplink >= 50 && uplink <= 1e7)) {
  console.error('--uplink: bytes a second from 50 to 10000000');
  process.exit(2);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? 0;

const roomServer = await startRoomServer(serverBinary);
// The page's way to the server through the narrow link, when asked for.
let proxy = null;
let pagePort = roomServer.wsPort;
if (uplink) {
  proxy = spawn('python3', [`${root}/bench/web/narrow-link.py`, String(roomServer.wsPort), String(uplink),
                            String(seconds + 120)], { stdio: ['pipe', 'pipe', 'inherit'] });
  pagePort = await new Promise((resolve, reject) => {
    proxy.on('exit', () => reject(new Error('the narrow link did not start')));
    createInterface({ input: proxy.stdout }).on('line', (line) => {
      const m = line.match(/^proxy port=(\d+)/);
      if (m) resolve(Number(m[1]));
    });
  });
}
const pages = await serve(root, build);
const { browser, page, cdp } = await openTouchPage();
let desktop = null;
try {
  await page.goto(`${pages.url}?server=127.0.0.1:${pagePort}`);
  await page.waitForFunction(() => (window.zintarLog || []).some((l) => l.includes('connected to the master')),
                             null, { timeout: 60_000 });
  await sleep(1500);
  const startDesktop = () => startDesktopClient(gameBinary, [
    '--server', `127.0.0.1:${roomServer.port}`, '--autopilot', '--seconds', String(seconds + 20),
    '--nickname', 'Desktop']);
  if (joiner) {
    desktop = startDesktop();
    await desktop.waitForLog('launcher: joined a room', 20_000);
  }
  await tap(cdp, 253, 488);  // Play: the page makes the room, or joins the desktop's
  await page.waitForFunction(() => (window.zintarLog || []).some((l) => l.includes('joined a room')), null,
                             { timeout: 20_000 });
  if (!joiner) desktop = startDesktop();
  await sleep(2500);
  await tap(cdp, 440, 320);  // the first gun
  await sleep(400);
  await tap(cdp, 1087, 574);  // Confirm
  if (!joiner) await desktop.waitForLog('get scene index', 20_000);
  // The window that holds the match's start (the arena loading on both sides) is left out.
  await sleep(6000);
  const samples = [];
  let last = await page.evaluate(() => (Module.zintarNet || { at: 0 }).at);
  for (let waited = 0; waited < seconds * 1000; waited += 1000) {
    await sleep(1000);
    const figures = await page.evaluate(() => Module.zintarNet || null);
    if (figures && figures.at !== last && figures.records > 0) samples.push(figures);
    if (figures) last = figures.at;
  }
  const { report } = await desktop.finish(30_000);
  console.log(JSON.stringify({
    page: joiner ? 'joiner' : 'master',
    seconds,
    samples: samples.length,
    uplink_Bps: uplink || null,
    rtt_ms: +median(samples.map((s) => s.roundTripMs)).toFixed(1),
    rtt_last_ms: +(samples.length ? samples[samples.length - 1].roundTripMs : 0).toFixed(1),
    delay_p50_ms: +median(samples.map((s) => s.medianMs)).toFixed(1),
    delay_p95_ms: +Math.max(...samples.map((s) => s.p95Ms)).toFixed(1),
    delay_max_ms: +Math.max(...samples.map((s) => s.maxMs)).toFixed(1),
    records: samples.reduce((n, s) => n + s.records, 0),
    superseded: samples.length ? samples[samples.length - 1].superseded : 0,
    desktop: report && { bytesIn: report.bytesIn, bytesOut: report.bytesOut, rttMs: report.rttMs },
  }));
} finally {
  if (desktop) await desktop.stop();
  await browser.close();
  pages.stop();
  await roomServer.stop();
  if (proxy) proxy.kill();
}
