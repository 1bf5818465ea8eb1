// The desktop side of an online browser test: a real room server and a real headless game client from
// the main build (ZINTAR_SERVER_BINARY, ZINTAR_GAME_BINARY; default build/), on loopback. Each process
// is ended by stop() and, should the test runner itself go, with it; each is killed after its deadline.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const running = new Set();
process.on('exit', () => running.forEach((child) => child.kill('SIGKILL')));

function start(program, args, env = process.env) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], env });
  running.add(child);
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => {
    running.delete(child);
    resolve(code ?? 128);
  }));
  child.on('error', () => {});
  return { child, ended };
}

/** Lines of `stream` as they come, and every one so far. */
function lines(stream) {
  const all = [];
  const waiting = [];
  createInterface({ input: stream }).on('line', (line) => {
    all.push(line);
    for (const w of [...waiting]) {
      if (!w.match(line)) continue;
      waiting.splice(waiting.indexOf(w), 1);
      w.resolve(line);
    }
  });
  const waitFor = (match, ms, what) => {
    const seen = all.find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${what}: not within ${ms / 1000} s`)), ms);
      waiting.push({ match, resolve: (line) => { clearTimeout(timer); resolve(line); } });
    });
  };
  return { all, waitFor };
}

async function stop({ child, ended }, ms) {
  if (child.exitCode !== null || child.signalCode !== null) return ended;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), ms);
  const status = await ended;
  clearTimeout(timer);
  return status;
}

/** zintar-server on 127.0.0.1 with free ports: resolves to { port, wsPort, log, stop }. */
export async function startRoomServer(program) {
  const proc = start(program, ['--bind', '127.0.0.1', '--port', '0', '--ws-port', '0']);
  const out = lines(proc.child.stdout);
  const log = lines(proc.child.stderr).all;
  const portOf = async (prefix) =>
    Number((await out.waitFor((l) => l.startsWith(prefix), 10_000, `the room server's "${prefix}" line`))
      .match(/ port=(\d+)/)[1]);
  try {
    const port = await portOf('listening ');
    const wsPort = await portOf('websocket ');
    return { port, wsPort, log, stop: () => stop(proc, 3000) };
  } catch (error) {
    await stop(proc, 1000);
    throw new Error(`${error.message}; its log:\n${log.join('\n')}`);
  }
}

/**
 * `zintar client --json` with `args`, in a scratch config folder of its own. Resolves to { waitForLog,
 * log, finish(ms) }: finish waits for it to end (killing it after `ms`) and parses its JSON report.
 */
export function startDesktopClient(program, args) {
  const config = mkdtempSync(join(tmpdir(), 'zintar-web-client-'));
  const env = { ...process.env, ZINTAR_CONFIG_DIR: config, ZINTAR_CACHE_DIR: config };
  delete env.ZINTAR_SERVER;
  const proc = start(program, ['client', '--json', ...args], env);
  const out = lines(proc.child.stdout);
  const err = lines(proc.child.stderr);
  return {
    log: err.all,
    waitForLog: (text, ms) => err.waitFor((l) => l.includes(text), ms, `the desktop client's "${text}"`),
    finish: async (ms) => {
      const timer = setTimeout(() => proc.child.kill('SIGKILL'), ms);
      const status = await proc.ended;
      clearTimeout(timer);
      rmSync(config, { recursive: true, force: true });
      const last = out.all.filter((l) => l.trim()).pop();
      let report = null;
      try {
        report = JSON.parse(last);
      } catch {}
      return { status, report };
    },
    stop: () => stop(proc, 3000),
  };
}
