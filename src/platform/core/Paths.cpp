/*
 * Works out the configuration, cache and content directories from the environment, with fallbacks
 * when a variable is missing. Nothing is cached, so each call reads the environment again, and no
 * directory is created here.
 */
#include "platform/core/Paths.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>

namespace zt::paths {
namespace fs = std::filesystem;

namespace {
fs::path fromEnv(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return v && *v ? fs::path(v) : fs::path();
}

fs::path userDir(const char* overrideVar, const char* xdgVar, const char* homeSub) {
    // The override is used exactly as given, while the other choices get a "zintar" directory
    // appended.
    if (auto p = fromEnv(overrideVar); !p.empty()) return p;
    if (auto p = fromEnv(xdgVar); !p.empty()) return p / "zintar";
    if (auto home = fromEnv("HOME"); !home.empty()) return home / homeSub / "zintar";
    return fs::temp_directory_path() / "zintar";
}
}  // namespace

fs::path temporarySibling(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    // Appending to the name keeps the file in the same directory, so a later rename stays within
    // one filesystem. For process 41 the first name for prefs.json is prefs.json.tmp-41-0.
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return temp;
}

fs::path configDir() {
    return userDir("ZINTAR_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}
fs::path cacheDir() {
    return userDir("ZINTAR_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

fs::path contentDir() {
    if (auto p = fromEnv("ZINTAR_CONTENT"); !p.empty()) return p;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The installed layout (<prefix>/bin/zintar beside <prefix>/share/zintar), then the build tree,
        // whose top holds a link to the checkout's content (build/src/app/zintar, build/tests/x/test_x).
        const fs::path bin = exe.parent_path();
        // The first candidate with a "maps" directory wins. Passing ec makes a missing candidate a
        // plain false instead of an exception.
        for (const fs::path& candidate :
             {bin / ".." / "share" / "zintar", bin / ".." / "content", bin / ".." / ".." / "content",
              bin / ".." / ".." / ".." / "content"})
            if (fs::is_directory(candidate / "maps", ec)) return fs::weakly_canonical(candidate, ec);
    }
    return fs::current_path(ec) / "content";
}

fs::path content(const fs::path& relative) {
    return contentDir() / relative;
}

}  // namespace zt::paths
