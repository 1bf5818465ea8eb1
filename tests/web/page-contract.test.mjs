// The page's socket library (web/library.js) against the program's reading of it: every event a socket
// meets comes out of zintar_socket_next() as the number the program's header gives it. No browser
// needed: the library runs against a stand-in page and WebSocket.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInNewContext } from 'node:vm';
import { pageSocketEvent, root } from './contract.mjs';

const libraryJs = readFileSync(`${root}/web/library.js`, 'utf8');

/** The library as the linker would give it to the program, on a stand-in page with its own memory. */
function loadLibrary() {
  const library = {};
  const heap = new ArrayBuffer(4096);
  const strings = new Map();
  const sockets = [];
  const page = {
    mergeInto: (into, functions) => Object.assign(into, functions),
    LibraryManager: { library },
    HEAPU8: new Uint8Array(heap),
    HEAPU32: new Uint32Array(heap),
    HEAPF64: new Float64Array(heap),
    UTF8ToString: (pointer) => strings.get(pointer),
    location: { protocol: 'http:' },
    performance: { now: () => 12.5 },
    console: { warn: () => {}, log: () => {} },
    WebSocket: class {
      static OPEN = 1;
      constructor(url) {
        this.url = url;
        this.readyState = 0;
        sockets.push(this);
      }
      close() {}
    },
  };
  runInNewContext(libraryJs, page);
  // The linker makes each `$name` of the library a global the functions reach by `name`.
  for (const [name, value] of Object.entries(library)) if (name.startsWith('$')) page[name.slice(1)] = value;
  strings.set(8, '127.0.0.1');
  strings.set(40, '/zintar/1');
  const id = library.zintar_socket_open(8, 27016, 40);
  const valueAt = 128;
  const atAt = 136;
  return {
    library,
    ws: sockets[0],
    /** The next event: its kind, value and time, as the program reads them. */
    next(socket = id) {
      const kind = library.zintar_socket_next(socket, valueAt, atAt);
      return { kind, value: page.HEAPU32[valueAt / 4], at: page.HEAPF64[atAt / 8] };
    },
    read(into, size) {
      library.zintar_socket_read(id, into);
      return [...page.HEAPU8.subarray(into, into + size)];
    },
  };
}

test("the page's event kinds are the program's", () => {
  const { library } = loadLibrary();
  assert.deepEqual({ ...library.$ZintarSocketEvent }, pageSocketEvent);
});

test('each thing that happens to a socket reaches the program as its kind, with its value', () => {
  const page = loadLibrary();
  assert.equal(page.ws.url, 'ws://127.0.0.1:27016/zintar/1');
  assert.equal(page.next().kind, pageSocketEvent.nothing, 'nothing before the socket opens');
  page.ws.onopen();
  page.ws.onmessage({ data: new Uint8Array([7, 8, 9]).buffer });
  page.ws.onmessage({ data: 'hello' });
  page.ws.onclose({ code: 4001, reason: '' });
  const cases = [
    ['opened', pageSocketEvent.opened, 0],
    ['a binary message', pageSocketEvent.binary, 3],
    ['a text message', pageSocketEvent.text, 5],
    ['closed', pageSocketEvent.closed, 4001],
  ];
  for (const [what, kind, value] of cases) {
    const event = page.next();
    assert.deepEqual(event, { kind, value, at: 12.5 }, what);
    if (kind === pageSocketEvent.binary) assert.deepEqual(page.read(512, 3), [7, 8, 9], 'its bytes');
  }
  assert.equal(page.next().kind, pageSocketEvent.nothing, 'the queue is empty');
  assert.equal(page.next(99).kind, pageSocketEvent.nothing, 'a socket the page does not know');
});

test('a socket that has more unread than the page keeps is closed, as the program reads a lost connection', () => {
  const page = loadLibrary();
  page.ws.onopen();
  page.library.$ZintarSockets.maxQueuedBytes = 4;
  page.ws.onmessage({ data: new Uint8Array(5).buffer });
  assert.equal(page.next().kind, pageSocketEvent.opened);
  assert.equal(page.next().kind, pageSocketEvent.binary);
  assert.deepEqual(page.next(), { kind: pageSocketEvent.closed, value: 1006, at: 12.5 });
});
