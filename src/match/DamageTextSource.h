#pragma once
// Where the floating damage numbers come from: the scene's hit manager (above the match layer) holds
// the template and implements this; the health component finds it by this type.
#include "platform/core/Templates.h"

namespace zt {

class DamageTextSource {
  public:
    virtual ~DamageTextSource() = default;
    /// A UI element with a layout rectangle and a text; each instance removes itself when its
    /// animation ends.
    virtual TemplateRef damageTextTemplate() const = 0;
};

}  // namespace zt
