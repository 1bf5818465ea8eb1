// Runtime helpers that SDL's inline JavaScript calls (resuming Web Audio after the first touch,
// calling back into the program) but does not declare, so the linker would leave them out.
mergeInto(LibraryManager.library, {
  zintar_sdl_runtime__deps: ['$autoResumeAudioContext', '$dynCall'],
  zintar_sdl_runtime: function () {},
});
