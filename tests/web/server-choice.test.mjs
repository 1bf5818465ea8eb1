// Which room server the page hands the game (web/pre.js), from the page's own address: a table of
// page addresses and the game's arguments. No browser needed: pre.js runs against a stand-in page. The
// default port is the program's (src/platform/wire/DefaultPorts.h), which the page must agree with.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { defaultWebSocketPort as port, root } from './contract.mjs';

const preJs = readFileSync(`${root}/web/pre.js`, 'utf8');

function argumentsFor(url) {
  const page = new URL(url);
  const warnings = [];
  const sandbox = {
    Module: {},
    location: { search: page.search, hostname: page.hostname, protocol: page.protocol, origin: page.origin,
                pathname: page.pathname },
    URLSearchParams,
    URL,
    console: { warn: (text) => warnings.push(text), log: () => {} },
  };
  runInNewContext(preJs, sandbox);
  const all = [...sandbox.Module.arguments];  // an array of the stand-in page's realm
  // Every page passes its own address for the links a private room's maker shares.
  const at = all.indexOf('--page');
  const pageAddress = at >= 0 ? all.splice(at, 2)[1] : null;
  return { args: all, warnings, pageAddress };
}

test('the page names its server, or takes its own host at the WebSocket port', () => {
  const cases = [
    ['http://127.0.0.1:8080/zintar.html', ['--server', `127.0.0.1:${port}`]],
    ['https://play.example/zintar.html', ['--server', `play.example:${port}`]],
    ['http://[::1]:8080/zintar.html', ['--server', `[::1]:${port}`]],
    ['http://h/zintar.html?server=127.0.0.2:4000', ['--server', '127.0.0.2:4000']],
    ['http://h/zintar.html?server=node-2.example', ['--server', `node-2.example:${port}`]],
    ['http://h/zintar.html?server=[::1]:5', ['--server', '[::1]:5']],
    ['http://h/zintar.html?server=::1', ['--server', `[::1]:${port}`]],
    ['http://h/zintar.html?server=%20127.0.0.1:9%20', ['--server', '127.0.0.1:9']],
    ['http://h/zintar.html?server=', ['--server', `h:${port}`]],
    ['http://h/zintar.html?offline', ['--offline']],
    ['http://h/zintar.html?offline&server=127.0.0.1:9', ['--offline']],
  ];
  for (const [url, expected] of cases) {
    const { args, warnings } = argumentsFor(url);
    assert.deepEqual(args, expected, url);
    assert.deepEqual(warnings, [], url);
  }
});

test('a server the page cannot use is said in the log, and the default is taken', () => {
  for (const bad of ['h:0', 'h:65536', 'h:80x', ':80', 'a b', 'x;rm', 'ho:st:5', '[::1', 'a'.repeat(254)]) {
    const { args, warnings } = argumentsFor(`http://own.example/zintar.html?server=${encodeURIComponent(bad)}`);
    assert.deepEqual(args, ['--server', `own.example:${port}`], bad);
    assert.equal(warnings.length, 1, bad);
    assert.match(warnings[0], new RegExp(`is not HOST\\[:PORT\\]; using own\\.example:${port}`), bad);
  }
});

test('a friend\'s room code in the address is joined, and the page gives its own address for links', () => {
  const cases = [
    ['http://h:8080/zintar.html?room=abc-234', ['--server', `h:${port}`, '--room', 'ABC234'], 'http://h:8080/zintar.html'],
    ['http://h/zintar.html?server=127.0.0.2:4000&room=ABC%20234',
     ['--server', '127.0.0.2:4000', '--room', 'ABC234'], 'http://h/zintar.html?server=127.0.0.2%3A4000'],
  ];
  for (const [url, expected, link] of cases) {
    const { args, warnings, pageAddress } = argumentsFor(url);
    assert.deepEqual(args, expected, url);
    assert.deepEqual(warnings, [], url);
    assert.equal(pageAddress, link, url);
  }
  // Look-alikes or the wrong length: said in the log, and the lobby opens as usual.
  const { args, warnings } = argumentsFor('http://h/zintar.html?room=ABC0O1');
  assert.deepEqual(args, ['--server', `h:${port}`]);
  assert.equal(warnings.length, 1);
  assert.match(warnings[0], /not a room code/);
});
