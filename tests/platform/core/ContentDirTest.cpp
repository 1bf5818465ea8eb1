// The game's content is found beside the program, whatever the current folder, and ZINTAR_CONTENT
// overrides it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Paths.h"
#include "support/TempDir.h"

namespace zt {
namespace {

// Moves the process into another folder and checks where the content lookup leads from there,
// without and then with a folder named in the environment. The working folder belongs to the whole
// process, so the destructor restores the one read before the move.
class CurrentDir {
  public:
    explicit CurrentDir(const std::filesystem::path& dir) : _old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CurrentDir() { std::filesystem::current_path(_old); }

  private:
    std::filesystem::path _old;
};

TEST(ContentDirTest, FoundBesideTheProgramFromAnyFolderUnlessTheEnvironmentNamesOne) {
    const test::TempDir elsewhere("content-dir");
    // Declared after `elsewhere`, so it is destroyed first and the process has left the folder
    // when the TempDir goes.
    const CurrentDir inside(elsewhere.path());
    {
        const test::ScopedEnv unset("ZINTAR_CONTENT", "");
        EXPECT_TRUE(std::filesystem::is_regular_file(paths::content("maps/arena1.json")))
            << paths::contentDir();
        EXPECT_TRUE(std::filesystem::is_regular_file(paths::content("weapons/weapons.json")));
    }
    const test::ScopedEnv named("ZINTAR_CONTENT", (elsewhere / "mine").string());
    EXPECT_EQ(paths::contentDir(), elsewhere / "mine");
}

}  // namespace
}  // namespace zt
