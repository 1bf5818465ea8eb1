// Runs in the page before the game starts: where the game finds its content and keeps its files, and
// the preferences read back from the browser's storage (IndexedDB) so they survive a reload.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.ZINTAR_CONTENT = '/content';
  ENV.ZINTAR_CONFIG_DIR = '/prefs';
  ENV.ZINTAR_CACHE_DIR = '/tmp/cache';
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
