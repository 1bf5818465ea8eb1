/*
 * Defines the destructor here, where GameObject is a complete type, because destroying the owned
 * roots requires that.
 */
#include "platform/core/Scene.h"

#include "platform/core/GameObject.h"

namespace zt {
Scene::~Scene() = default;
}  // namespace zt
