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
});
