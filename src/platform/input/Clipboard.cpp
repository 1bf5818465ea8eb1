#include "platform/input/Clipboard.h"

#include "platform/core/Log.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A page writes to the clipboard through the browser, which allows it during a tap on the page.
EM_JS(int, zintarCopyText, (const char* text), {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(error) {
        console.warn('clipboard: ' + error);
    });
    return 1;
});
#endif

namespace zt::clipboard {

bool copy(const std::string& text) {
#ifdef __EMSCRIPTEN__
    return zintarCopyText(text.c_str()) != 0;
#else
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_SetClipboardText(text.c_str()) != 0) {
        log::warn("clipboard: cannot copy ({})",
                  SDL_WasInit(SDL_INIT_VIDEO) == 0 ? "no display" : SDL_GetError());
        return false;
    }
    return true;
#endif
}

}  // namespace zt::clipboard
