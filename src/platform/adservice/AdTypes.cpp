/*
 * Turns ad formats and error codes into short words for log lines and error messages.
 */
#include "platform/adservice/AdTypes.h"

namespace zt::ads {

const char* toString(AdFormat format) {
    return format == AdFormat::banner ? "banner" : "interstitial";
}

const char* toString(AdError::Code code) {
    switch (code) {
        case AdError::internalError:
            return "internal error";
        case AdError::invalidRequest:
            return "invalid request";
        case AdError::networkError:
            return "network error";
        case AdError::noFill:
            return "no fill";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "unknown";
}

}  // namespace zt::ads
