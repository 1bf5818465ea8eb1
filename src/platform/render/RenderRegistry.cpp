/*
 * Creates the single registry on first use and returns it thereafter.
 */
#include "platform/render/RenderRegistry.h"

namespace zt {

RenderRegistry& RenderRegistry::instance() {
    static RenderRegistry registry;
    return registry;
}

}  // namespace zt
