#pragma once
// Scratch directories for tests. CTest runs many test processes side by side, so a directory with a fixed
// name would be shared (and removed under another test's feet); each one here is made unique by mkdtemp.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace zt::test {

/// A fresh, empty directory of its own, removed with everything in it when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::string& tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("zintar-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a directory from " + pattern);
        _path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return _path / name; }

  private:
    std::filesystem::path _path;
};

/// Sets an environment variable while it lives and puts back what was there before.
class ScopedEnv {
  public:
    ScopedEnv(const char* variable, const std::string& value) : _variable(variable) {
        if (const char* old = std::getenv(variable)) _old = old;
        setenv(variable, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_variable, _old->c_str(), 1);
        else
            unsetenv(_variable);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* _variable;
    std::optional<std::string> _old;
};

/// A temporary directory that an environment variable (such as ZINTAR_CACHE_DIR) points at while it lives.
class TempDirInEnv {
  public:
    TempDirInEnv(const char* variable, const std::string& tag)
        : _dir(tag), _env(variable, _dir.path().string()) {}
    const std::filesystem::path& path() const { return _dir.path(); }

  private:
    TempDir _dir;  // declared first: the variable is put back before the directory goes
    ScopedEnv _env;
};

}  // namespace zt::test
