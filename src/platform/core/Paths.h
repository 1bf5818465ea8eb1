#pragma once
// Where the game keeps its files. Every directory can be overridden through the environment, which is
// how tests keep away from a real user's files.
#include <filesystem>

namespace zt::paths {

/// $ZINTAR_CONFIG_DIR, else $XDG_CONFIG_HOME/zintar, else ~/.config/zintar.
std::filesystem::path configDir();
/// $ZINTAR_CACHE_DIR, else $XDG_CACHE_HOME/zintar, else ~/.cache/zintar.
std::filesystem::path cacheDir();
/// $ZINTAR_CONTENT, else the content beside the executable: <exe>/../share/zintar when installed, the
/// build tree's content link when built, else ./content.
std::filesystem::path contentDir();
/// contentDir() / relative.
std::filesystem::path content(const std::filesystem::path& relative);

/// A name beside `file` for writing it whole before renaming it into place. It holds the process id and a
/// counter, so two copies of the game saving the same file never write into one temporary together.
std::filesystem::path temporarySibling(const std::filesystem::path& file);

}  // namespace zt::paths
