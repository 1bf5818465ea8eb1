// Shared by the browser test and the browser benchmark: the page's server on a free loopback port,
// headless Chromium with WebGL 2 on the software rasterizer, and a touch screen on the page.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

/** Chromium from ZINTAR_CHROMIUM, else the first of the usual names on PATH. */
export function chromiumPath() {
  if (process.env.ZINTAR_CHROMIUM) return process.env.ZINTAR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no Chromium on PATH (install chromium, or set ZINTAR_CHROMIUM)');
}

/** A loopback TCP port that nobody listens on (it was free a moment ago). */
export function unusedPort() {
  const probe = createServer();
  return new Promise((resolve, reject) => {
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

/** Serves `folder` with web/serve.py on 127.0.0.1 and a free port; resolves to { url, stop }. */
export function serve(repoRoot, folder) {
  const child = spawn('python3', [`${repoRoot}/web/serve.py`, folder, '--port', '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the page server did not start in 10 s')), 10000);
    child.on('exit', (code) => reject(new Error(`the page server exited (${code})`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      const m = line.match(/^serving (\S+)/);
      if (!m) return;
      clearTimeout(timer);
      resolve({ url: m[1], stop: () => child.kill('SIGTERM') });
    });
  });
}

/**
 * Headless Chromium with a 1280x720 touch page; `screen` changes the page's context (a phone's viewport,
 * deviceScaleFactor, isMobile). Resolves to { browser, page, cdp, log }.
 */
export async function openTouchPage(screen = {}) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, ...screen });
  const page = await context.newPage();
  const log = [];
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push(`pageerror: ${error.message}\n${error.stack}`));
  const cdp = await context.newCDPSession(page);
  return { browser, context, page, cdp, log };
}

/** Touch points in CSS pixels: [{x, y, id}]. An empty list lifts every finger. */
export async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

export async function tap(cdp, x, y, id = 0) {
  await touch(cdp, 'touchStart', [{ x, y, id }]);
  await new Promise((r) => setTimeout(r, 80));
  await touch(cdp, 'touchEnd', []);
}
