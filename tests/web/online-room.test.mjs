// A browser member and a desktop member in one room of a real room server: the server (ENet and
// WebSocket on free loopback ports) and a headless desktop client with its autopilot come from the main
// build. The page, told the server's WebSocket port, makes the room by touch (so it is the master and
// runs the bots over its WebSocket) and the desktop client, started then, joins it. The desktop
// client's final scoreboard must list the browser's player, the desktop client must have taken its map
// from the page's room, the desktop fighter's stream records must reach the page, and the browser's HUD
// must answer while online. The desktop client leaves after its --seconds; then the server shuts down
// under the page, which must hear why and go on offline; then the browser is closed.
//
// ZINTAR_WEB_BUILD as for the offline test; ZINTAR_SERVER_BINARY and ZINTAR_GAME_BINARY: the main
// build's zintar-server and zintar (default build/).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage } from './browser.mjs';
import { startRoomServer, startDesktopClient } from './game-processes.mjs';
import { onPage, playAndFight, region } from './match-steps.mjs';
import { difference } from './png.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const shots = process.env.ZINTAR_WEB_SHOTS || `${root}/build-web/shots`;
const serverBinary = process.env.ZINTAR_SERVER_BINARY || `${root}/build/server/zintar-server`;
const gameBinary = process.env.ZINTAR_GAME_BINARY || `${root}/build/src/app/zintar`;
// Long enough for the page to play while the desktop client is in its room; it leaves by itself.
const desktopSeconds = 20;

test('a browser member and a desktop member play in one room', { timeout: 180_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const roomServer = await startRoomServer(serverBinary);
  const pages = await serve(root, build);
  const { browser, page, cdp, log } = await openTouchPage();
  const p = onPage(page, log, shots);
  let desktop = null;
  let serverStatus = null;
  try {
    await page.goto(`${pages.url}?server=127.0.0.1:${roomServer.wsPort}`);
    await p.waitForLog('launcher: connected to the master server', 60_000);
    assert.ok(!p.logged('offline mode'), 'the page is online');
    const nickname = (await p.preferences()).Nickname;
    assert.ok(nickname, 'the page has a nickname');

    const fought = await playAndFight(cdp, p, 'online', () => {
      desktop = startDesktopClient(gameBinary, ['--server', `127.0.0.1:${roomServer.port}`, '--autopilot',
                                                '--seconds', String(desktopSeconds), '--nickname', 'Desktop',
                                                '--seed', '7']);
    });
    await desktop.waitForLog('get scene index', 20_000);
    await desktop.waitForLog('client: in the match of room ', 20_000);
    // The desktop fighter's stream records reach the page (its link figures count them).
    await page.waitForFunction(() => Module.zintarNet && Module.zintarNet.records > 0, null, { timeout: 20_000 });

    const { status, report } = await desktop.finish((desktopSeconds + 30) * 1000);
    writeFileSync(`${shots}/online-desktop.json`, JSON.stringify(report, null, 1) + '\n');
    assert.equal(status, 0, `the desktop client ends well; its log:\n${desktop.log.slice(-30).join('\n')}`);
    assert.ok(report && !report.offline && !report.master,
              `the desktop client played online in the page's room: ${JSON.stringify(report)}`);
    const row = (name) => report.fighters.find((f) => f.nickname === name && f.type === 'player');
    assert.ok(row(nickname) && row('Desktop'),
              `the desktop's scoreboard lists both players: ${JSON.stringify(report.fighters)}`);
    assert.ok(!p.logged('offline mode') && !p.logged('disconnected'), 'the page stayed online');

    // The server shuts down under the page: the page hears why and carries on offline.
    serverStatus = await roomServer.stop();
    await p.waitForLog('net: disconnected (serverShutdown)', 10_000);
    await p.waitForLog('launcher: offline mode is ready', 15_000);
    // The match scene gives way to the lobby.
    const lobby = await p.shotShowing('online-5-after-the-server-went',
                                      (s) => difference(fought, s, region.view) > 8, 10_000, 'the lobby');
    assert.ok(difference(fought, lobby, region.view) > 8, 'the match gave way to the lobby');
    assert.deepEqual(p.errors(), [], 'the page logs no errors');
  } finally {
    writeFileSync(`${shots}/online-page.log`, log.join('\n') + '\n');
    if (desktop) {
      await desktop.stop();
      writeFileSync(`${shots}/online-desktop.log`, desktop.log.join('\n') + '\n');
    }
    await browser.close();
    pages.stop();
    if (serverStatus === null) serverStatus = await roomServer.stop();
    writeFileSync(`${shots}/online-server.log`, roomServer.log.join('\n') + '\n');
  }
  assert.equal(serverStatus, 0, 'the room server shuts down cleanly');
});
