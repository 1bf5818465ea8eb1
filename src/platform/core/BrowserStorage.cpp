#include "platform/core/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
// In the page's runtime library (web/library.js).
extern "C" void zintar_flush_storage();
#endif

namespace zt::browser {

void flushStorage() {
#ifdef __EMSCRIPTEN__
    zintar_flush_storage();
#endif
}

}  // namespace zt::browser
