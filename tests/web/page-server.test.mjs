// The page's server (web/serve.py) as a browser meets it, without a browser: its own address opens the
// game, no folder is listed (the build folder holds object files and CMake's state), and a file with a
// precompressed copy crosses the wire compressed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

/** A build folder as the web build leaves it: the page, its code beside a .gz, CMake's folders. */
function buildFolder() {
  const folder = mkdtempSync(join(tmpdir(), 'zintar-page-'));
  writeFileSync(join(folder, 'zintar.html'), '<!doctype html><title>Zintar</title>');
  writeFileSync(join(folder, 'zintar.js'), 'let game;');
  writeFileSync(join(folder, 'zintar.js.gz'), gzipSync('let game;'));
  mkdirSync(join(folder, 'CMakeFiles/zintar.dir'), { recursive: true });
  writeFileSync(join(folder, 'CMakeFiles/zintar.dir/main.o'), 'object');
  return folder;
}

test('the server opens the game at its own address and lists no folder', async () => {
  const folder = buildFolder();
  const server = await serve(root, folder);
  try {
    const base = new URL(server.url);
    assert.equal(base.pathname, '/', 'the server names its own address');
    const redirects = [
      ['/', '/zintar.html'],
      ['/?offline', '/zintar.html?offline'],
      ['/?server=127.0.0.1:27016', '/zintar.html?server=127.0.0.1:27016'],
    ];
    for (const [path, location] of redirects) {
      const answer = await fetch(new URL(path, base), { redirect: 'manual' });
      assert.equal(answer.status, 302, path);
      assert.equal(answer.headers.get('location'), location, path);
    }
    const page = await fetch(base);
    assert.equal(page.status, 200);
    assert.match(await page.text(), /<title>Zintar<\/title>/, 'following the address gives the page');

    for (const path of ['/CMakeFiles/', '/CMakeFiles', '/CMakeFiles/zintar.dir/', '/CMakeFiles/?C=M;O=D']) {
      const answer = await fetch(new URL(path, base));
      assert.equal(answer.status, 404, `${path} is not listed`);
      assert.doesNotMatch(await answer.text(), /zintar\.dir|main\.o/, `${path} names nothing inside`);
    }

    const code = await fetch(new URL('/zintar.js', base), { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(code.headers.get('content-encoding'), 'gzip');
    assert.equal(await code.text(), 'let game;', 'the compressed copy unpacks to the file');
  } finally {
    server.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});
