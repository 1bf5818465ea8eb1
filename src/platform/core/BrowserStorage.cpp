#include "platform/core/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace zt::browser {

void flushStorage() {
#ifdef __EMSCRIPTEN__
    // A flush is asynchronous. A write made while one runs asks for one more flush after it, so the
    // newest file always reaches the storage and two flushes never overlap.
    EM_ASM({
        if (typeof FS === 'undefined' || !FS.syncfs) return;
        if (Module.zintarFlushing) {
            Module.zintarFlushAgain = true;
            return;
        }
        Module.zintarFlushing = true;
        const flush = () => FS.syncfs(false, (error) => {
            if (error) console.warn('preferences: the browser refused to store them: ' + error);
            if (Module.zintarFlushAgain) {
                Module.zintarFlushAgain = false;
                flush();
            } else {
                Module.zintarFlushing = false;
            }
        });
        flush();
    });
#endif
}

}  // namespace zt::browser
