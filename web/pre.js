// Runs in the page before the game starts: which room server the game connects to, where the game
// finds its content and keeps its files, and the preferences read back from the browser's storage
// (IndexedDB) so they survive a reload.

// The room server comes from the page's address: zintar.html?server=HOST[:PORT] names one (without a
// port, the server's WebSocket port), zintar.html?offline plays without one, and by default the game
// connects to the host that served the page. A server that cannot be reached leaves the game in
// offline mode, as on the desktop. The game gets it the way the desktop's does, as --server.
Module.arguments = Module.arguments || (function () {
  const webSocketPort = 27016;  // the room service's (src/platform/wire/DefaultPorts.h)
  const query = new URLSearchParams(location.search);
  if (query.has('offline')) return ['--offline'];
  // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT as HOST:PORT; a bare IPv6 address gets its brackets. Null
  // for anything else.
  const address = (text) => {
    const m = text.match(/^\[([0-9A-Fa-f:.]+)\](?::(\d+))?$/) || text.match(/^([^:[\]]+)(?::(\d+))?$/) ||
              text.match(/^([0-9A-Fa-f.]*:[0-9A-Fa-f.]*:[0-9A-Fa-f:.]*)()$/);
    if (!m) return null;
    const host = m[1];
    const port = m[2] ? Number(m[2]) : webSocketPort;
    if (!/^[A-Za-z0-9._:-]{1,253}$/.test(host) || !(port >= 1 && port <= 65535)) return null;
    return (host.includes(':') ? '[' + host + ']' : host) + ':' + port;
  };
  const ownHost = address(location.hostname) || '127.0.0.1:' + webSocketPort;
  const asked = (query.get('server') || '').trim();
  const chosen = asked ? address(asked) : ownHost;
  if (!chosen) console.warn('server: "' + asked + '" in the page address is not HOST[:PORT]; using ' + ownHost);
  return ['--server', chosen || ownHost];
})();

// zintar.html?room=CODE joins a friend's private room once the lobby is connected, as --room does on the
// desktop (the game checks the code). The link a private room's maker shares is this page's own
// address with ?room=, the server choice kept.
(function () {
  const query = new URLSearchParams(location.search);
  // Six characters without look-alikes, in any case, spaces and dashes ignored: as the game reads codes.
  const asked = query.get('room') || '';
  const room = asked.replace(/[\s-]/g, '').toUpperCase();
  if (/^[A-HJ-NP-Z2-9]{6}$/.test(room)) Module.arguments.push('--room', room);
  else if (asked) console.warn('room: "' + asked + '" in the page address is not a room code; the lobby opens as usual');
  const page = new URL(location.pathname, location.origin);
  if (query.has('server')) page.searchParams.set('server', query.get('server'));
  Module.arguments.push('--page', page.href);
})();

// zintar.html?renderScale=F draws the 3D picture at that fraction of the screen's pixels for this visit
// (0.4 to 1), as --render-scale does on the desktop; the HUD keeps every pixel.
(function () {
  const asked = new URLSearchParams(location.search).get('renderScale');
  if (asked === null) return;
  const value = Number(asked);
  if (asked.trim() !== '' && value >= 0.4 && value <= 1) Module.arguments.push('--render-scale', String(value));
  else console.warn('renderScale: "' + asked + '" in the page address is not a number from 0.4 to 1; using the setting');
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.ZINTAR_CONTENT = '/content';
  ENV.ZINTAR_CONFIG_DIR = '/prefs';
  ENV.ZINTAR_CACHE_DIR = '/tmp/cache';
  // zintar.html?debug writes the game's debug lines to the console too.
  if (new URLSearchParams(location.search).has('debug')) ENV.ZINTAR_LOG = 'debug';
  FS.mkdir('/prefs');
  try {
    FS.mount(IDBFS, {}, '/prefs');
  } catch (error) {
    console.warn('preferences: no browser storage (' + error + '); this visit keeps them in memory');
    return;
  }
  addRunDependency('preferences');
  FS.syncfs(true, function (error) {
    if (error) console.warn('preferences: cannot read the browser storage (' + error + '); starting from defaults');
    removeRunDependency('preferences');
  });
});
