/*
 * Goes through the libraries loaded in the process and reopens those whose path contains a
 * graphics marker, so they stay mapped. Libraries loaded after the call are not covered; under
 * Emscripten it does nothing.
 */
#include "platform/render/DriverPin.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <string_view>

namespace zt {

void pinGraphicsDrivers() {
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            // The main program is reported with an empty name.
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            const std::string_view name(info->dlpi_name);
            for (std::string_view marker : {"_dri.so", "libgallium", "libGLX", "libEGL", "libGL.so",
                                            "libglapi", "libLLVM", "libdrm", "libgbm"}) {
                if (name.find(marker) == std::string_view::npos) continue;
                // Already loaded: NOLOAD only marks it, NODELETE keeps it mapped at dlclose.
                if (void* h = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) (void)h;
                break;
            }
            // Returning zero continues the iteration.
            return 0;
        },
        nullptr);
#endif
}

}  // namespace zt
