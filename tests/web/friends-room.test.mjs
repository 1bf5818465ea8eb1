// Friends in one private room over both carriers: a desktop client makes the room (`zintar client
// --private`, over UDP), the page on a phone-sized screen joins it by its link (zintar.html?room=CODE,
// over WebSocket) and two more desktop clients by the code. The page's room lobby lists them as they
// come, the maker starts the match, and the maker's final scoreboard has every friend on its team.
//
// ZINTAR_WEB_BUILD, ZINTAR_SERVER_BINARY and ZINTAR_GAME_BINARY as for the online test.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve, openTouchPage } from './browser.mjs';
import { startRoomServer, startDesktopClient } from './game-processes.mjs';
import { onPage } from './match-steps.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const build = process.env.ZINTAR_WEB_BUILD || `${root}/build-web/src/app`;
const shots = process.env.ZINTAR_WEB_SHOTS || `${root}/build-web/shots`;
const serverBinary = process.env.ZINTAR_SERVER_BINARY || `${root}/build/server/zintar-server`;
const gameBinary = process.env.ZINTAR_GAME_BINARY || `${root}/build/src/app/zintar`;
const phone = { width: 844, height: 390, deviceScaleFactor: 2 };

const member = (port, nickname, seed, more) =>
  ['--server', `127.0.0.1:${port}`, '--autopilot', '--nickname', nickname, '--seconds', '150',
   '--match-seconds', '20', '--seed', String(seed), ...more];

test('friends by code and by link play on the maker\'s team', { timeout: 240_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const roomServer = await startRoomServer(serverBinary);
  const pages = await serve(root, build);
  const clients = [];
  const { browser, page, log } = await openTouchPage({ viewport: { width: phone.width, height: phone.height },
                                                       deviceScaleFactor: phone.deviceScaleFactor });
  const p = onPage(page, log, shots);
  try {
    // The maker waits for its friends before it starts (a friend who comes later joins the running match).
    const maker = startDesktopClient(gameBinary, member(roomServer.port, 'Host', 1, ['--private', '--start-after', '45']));
    clients.push(maker);
    const line = await maker.waitForLog('friends: in the private room of code ', 20_000);
    const code = line.match(/code ([A-Z0-9]{6})/)[1];

    await page.goto(`${pages.url}?server=127.0.0.1:${roomServer.wsPort}&room=${code.toLowerCase()}`);
    await p.waitForLog(`friends: in the private room of code ${code}`, 60_000);
    const nickname = (await p.preferences()).Nickname;
    for (const [name, typed] of [['Ann', code], ['Bob', `${code.slice(0, 3)}-${code.slice(3)}`]]) {
      const friend = startDesktopClient(gameBinary, member(roomServer.port, name, clients.length + 1, ['--room', typed]));
      clients.push(friend);
      await friend.waitForLog('friends: in the private room of code', 20_000);
    }
    // The page's room lobby, live: the code, the four of them, a line for each arrival.
    await p.waitForLog('friends: Bob joined', 20_000);
    await p.shot('friends-1-room-lobby');

    await p.waitForLog('get scene index', 90_000);
    for (const c of clients) await c.waitForLog('client: in the match of room ', 30_000);
    const reports = [];
    for (const c of clients) reports.push((await c.finish(90_000)).report);
    writeFileSync(`${shots}/friends-reports.json`, JSON.stringify(reports, null, 1) + '\n');
    const [host, ann, bob] = reports;
    assert.ok(host && ann && bob, 'every desktop client reports');
    assert.equal(host.code, code);
    for (const r of [ann, bob]) assert.equal(r.room, host.room, 'the friends are in the maker\'s room');
    const teamOf = (name) => host.fighters.find((f) => f.nickname === name && f.type === 'player')?.team;
    const team = teamOf('Host');
    assert.ok(team !== undefined, `the maker is on its scoreboard: ${JSON.stringify(host.fighters)}`);
    for (const name of ['Ann', 'Bob', nickname])
      assert.equal(teamOf(name), team, `${name} plays on the maker's team: ${JSON.stringify(host.fighters)}`);
    assert.deepEqual(p.errors(), [], 'the page logs no errors');
  } finally {
    writeFileSync(`${shots}/friends-page.log`, log.join('\n') + '\n');
    for (const [i, c] of clients.entries()) {
      await c.stop();
      writeFileSync(`${shots}/friends-desktop-${i}.log`, c.log.join('\n') + '\n');
    }
    await browser.close();
    pages.stop();
    await roomServer.stop();
    writeFileSync(`${shots}/friends-server.log`, roomServer.log.join('\n') + '\n');
  }
});
