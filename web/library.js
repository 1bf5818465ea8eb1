// The page's part of the game's runtime: functions the program calls, written in JavaScript.
mergeInto(LibraryManager.library, {
  // SDL's inline JavaScript calls these runtime helpers (resuming Web Audio after the first touch,
  // calling back into the program) without declaring them, so the linker would leave them out.
  zintar_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  zintar_sdl_runtime: function () {},

  // Copies the changed files of the mounted persistent folders to IndexedDB. A flush is asynchronous;
  // a write made while one runs asks for one more after it, so the newest file always reaches the
  // storage and two flushes never overlap.
  zintar_flush_storage__deps: ['$FS'],
  zintar_flush_storage: function () {
    if (Module.zintarFlushing) {
      Module.zintarFlushAgain = true;
      return;
    }
    Module.zintarFlushing = true;
    const flush = () => FS.syncfs(false, (error) => {
      if (error) console.warn('preferences: the browser did not store them (' + error + ')');
      if (Module.zintarFlushAgain) {
        Module.zintarFlushAgain = false;
        flush();
      } else {
        Module.zintarFlushing = false;
      }
    });
    flush();
  },

  // The WebSocket connections of the game's network transport, by number. What happens to a socket
  // (opened, a message, closed) waits in its queue until the program's frame asks for it: nothing
  // calls into the program from the browser's events, and a socket the program has let go of says
  // nothing more.
  $ZintarSockets: {
    next: 1,
    open: {},
    // Messages a program that does not run (a page in the background) may leave waiting before the
    // connection is given up as lost.
    maxQueuedBytes: 32 * 1024 * 1024,
  },

  // What happens to a socket, as zintar_socket_next() tells the program: the numbers of
  // src/platform/net/browser/PageSocketEvent.h, which the program reads them by.
  $ZintarSocketEvent: { nothing: 0, opened: 1, binary: 2, text: 3, closed: 4 },

  // Returns the new socket's number, or 0 (with why in the log) when the browser refuses to open it.
  // A page served securely (https) must use a secure socket (wss); the address keeps its port.
  zintar_socket_open__deps: ['$ZintarSockets', '$ZintarSocketEvent'],
  zintar_socket_open: function (host, port, path) {
    const name = UTF8ToString(host);
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    const url = scheme + '://' + (name.includes(':') ? '[' + name + ']' : name) + ':' + port +
                UTF8ToString(path);
    let ws;
    try {
      ws = new WebSocket(url);
    } catch (error) {
      console.warn('net: the browser does not open ' + url + ' (' + error.message + ')');
      return 0;
    }
    ws.binaryType = 'arraybuffer';
    const socket = { ws: ws, queue: [], queuedBytes: 0, message: null };
    const id = ZintarSockets.next++;
    ZintarSockets.open[id] = socket;
    ws.onopen = () => socket.queue.push({ kind: ZintarSocketEvent.opened, value: 0, at: performance.now() });
    ws.onmessage = (event) => {
      if (typeof event.data === 'string') {
        socket.queue.push({ kind: ZintarSocketEvent.text, value: event.data.length, at: performance.now() });
        return;
      }
      const data = new Uint8Array(event.data);
      socket.queuedBytes += data.length;
      socket.queue.push({ kind: ZintarSocketEvent.binary, value: data.length, data: data, at: performance.now() });
      if (socket.queuedBytes > ZintarSockets.maxQueuedBytes) {
        console.warn('net: more than ' + ZintarSockets.maxQueuedBytes + ' bytes arrived unread; the connection is given up');
        ws.onmessage = ws.onclose = null;
        ws.close(1000);
        socket.queue.push({ kind: ZintarSocketEvent.closed, value: 1006, at: performance.now() });
      }
    };
    ws.onclose = (event) => {
      if (event.reason) console.log('net: the room server closed the connection (' + event.code + ' ' + event.reason + ')');
      socket.queue.push({ kind: ZintarSocketEvent.closed, value: event.code, at: performance.now() });
    };
    return id;
  },

  // The next event's kind ($ZintarSocketEvent; nothing when none waits), in *value its size in bytes or
  // the close status, in *at when it happened (the program's steady clock, in milliseconds). A binary
  // message is read with zintar_socket_read before the next call, or dropped.
  zintar_socket_next__deps: ['$ZintarSockets', '$ZintarSocketEvent'],
  zintar_socket_next: function (id, value, at) {
    const socket = ZintarSockets.open[id];
    if (!socket) return ZintarSocketEvent.nothing;
    socket.message = null;
    const event = socket.queue.shift();
    if (!event) return ZintarSocketEvent.nothing;
    if (event.data) {
      socket.queuedBytes -= event.data.length;
      socket.message = event.data;
    }
    HEAPU32[value >> 2] = event.value;
    HEAPF64[at >> 3] = event.at;
    return event.kind;
  },

  zintar_socket_read__deps: ['$ZintarSockets'],
  zintar_socket_read: function (id, into) {
    const socket = ZintarSockets.open[id];
    if (!socket || !socket.message) return;
    HEAPU8.set(socket.message, into);
    socket.message = null;
  },

  // 1 when the message was handed to the browser, 0 when the socket is not open. The browser copies it.
  zintar_socket_send__deps: ['$ZintarSockets'],
  zintar_socket_send: function (id, data, size) {
    const socket = ZintarSockets.open[id];
    if (!socket || socket.ws.readyState !== WebSocket.OPEN) return 0;
    socket.ws.send(HEAPU8.subarray(data, data + size));
    return 1;
  },

  // Bytes handed to the browser and not yet sent.
  zintar_socket_buffered__deps: ['$ZintarSockets'],
  zintar_socket_buffered: function (id) {
    const socket = ZintarSockets.open[id];
    return socket ? socket.ws.bufferedAmount : 0;
  },

  // Ends the connection (also one still being made) with `status` and forgets the socket.
  zintar_socket_close__deps: ['$ZintarSockets'],
  zintar_socket_close: function (id, status) {
    const socket = ZintarSockets.open[id];
    if (!socket) return;
    delete ZintarSockets.open[id];
    const ws = socket.ws;
    ws.onopen = ws.onmessage = ws.onclose = null;
    try {
      ws.close(status);
    } catch (error) {
      ws.close();
    }
  },

  // How the link does, for anyone inspecting the page (and the browser benchmark): the round trip, and
  // the delay of stream records read since the last renewal, in milliseconds.
  zintar_socket_figures: function (roundTripMs, records, medianMs, p95Ms, maxMs, superseded) {
    Module.zintarNet = { roundTripMs, records, medianMs, p95Ms, maxMs, superseded, at: performance.now() };
  },
});
