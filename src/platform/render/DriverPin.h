#pragma once

namespace zt {

/// Keeps the GL driver libraries that the current context loaded mapped until the process ends.
/// Drivers keep some allocations alive through their own globals; when SDL unloads them at shutdown
/// those become unreachable, and the leak checker of sanitizer builds would report memory that is not
/// ours and that no suppression can name (its module is gone). Pinning costs nothing otherwise.
void pinGraphicsDrivers();

}  // namespace zt
