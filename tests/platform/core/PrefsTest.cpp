// The preferences store: round trip, atomic replacement, and recovery from a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Prefs.h"
#include "support/LogCapture.h"

namespace zt {
namespace {
namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together keep test processes running side by side from
        // sharing a directory.
        dir = fs::temp_directory_path() / ("zintar-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The directory is not
        // created again here, so a test that skips write() also needs save() to create it.
        fs::remove_all(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) {
        fs::create_directories(dir);
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path dir, file;
};

TEST_F(PrefsTest, ValuesSurviveAReopen) {
    {
        // The first store is gone before the second one opens, so the values read below can only
        // have come from the disk.
        Prefs p(file);
        p.setString("Nickname", "Ünïcode ✓");
        p.setFloat("InputSensitivity", 1.5f);
        ASSERT_TRUE(p.save());
    }
    Prefs p(file);
    EXPECT_EQ(p.getString("Nickname"), "Ünïcode ✓");
    EXPECT_FLOAT_EQ(p.getFloat("InputSensitivity"), 1.5f);
    EXPECT_FLOAT_EQ(p.getFloat("missing", 0.105f), 0.105f);
    EXPECT_EQ(p.getString("InputSensitivity", "fallback"), "fallback");  // wrong type reads as absent
}

TEST_F(PrefsTest, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
    write(R"({"version":1,"values":{"Nickname":"old"}})");
    Prefs p(file);
    p.setString("Nickname", "new");
    ASSERT_TRUE(p.save());
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "prefs.json") << "nothing else is left beside the file";
    Prefs reread(file);
    EXPECT_EQ(reread.getString("Nickname"), "new");
}

TEST_F(PrefsTest, CorruptFilesAreMovedAsideAndDefaultsUsed) {
    // In order: text cut off inside a string, an array where an object is expected, an empty file,
    // bytes that are not JSON, and a valid object without its values member.
    const std::vector<std::string> damaged = {"{\"version\":1,\"values\":{\"Nick", "[1,2,3]", "",
                                              "\x01\x02garbage", R"({"version":1})"};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        // Without this, the .corrupt file of the previous round would still be there and satisfy
        // the exists check below.
        fs::remove_all(dir);
        write(damaged[i]);
        test::LogCapture capture;
        Prefs p(file);
        EXPECT_FALSE(p.hasKey("Nickname"));
        EXPECT_EQ(capture.warnings.size(), 1u);
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));  // the user's bytes are kept
        // The damaged file is moved and not copied, so its old name is free and the save below
        // writes a new file there.
        EXPECT_FALSE(fs::exists(file));
        p.setString("Nickname", "fresh");
        EXPECT_TRUE(p.save());
    }
}

TEST_F(PrefsTest, TheWarningAboutADamagedFileShowsItsBytesEscapedAndBounded) {
    // A terminal escape (C1 CSI), a byte that is not UTF-8, and a long string the parser quotes whole.
    write(
        "{\"version\":1,\"values\":{\"Nick\xc2\x9b"
        "2J\x7f" +
        std::string(5000, 'A') + "\xff\"}}");
    test::LogCapture capture;
    Prefs p(file);
    ASSERT_EQ(capture.warnings.size(), 1u);
    // The file holds over 5000 bytes, so a line under 600 proves the cut, and the "more bytes"
    // note tells the reader that something was left out.
    const std::string& line = capture.warnings[0];
    EXPECT_LT(line.size(), 600u) << "the quoted bytes are cut";
    EXPECT_NE(line.find("Nick\\u{9B}2J\\u{7F}AAA"), std::string::npos) << line;
    EXPECT_NE(line.find("more bytes)"), std::string::npos) << line;
    // Checks each byte of the line: no control character, no DEL, and neither 0xc2 nor 0xff from
    // the input may get through raw.
    for (unsigned char c : line)
        EXPECT_TRUE(c >= 0x20 && c != 0x7f && c != 0xff && c != 0xc2)
            << "raw byte " << int(c) << " in " << line;
}

TEST_F(PrefsTest, ASecondCorruptFileDoesNotOverwriteTheFirstOneMovedAside) {
    // Constructing a store is enough to move a bad file aside, so each store here is dropped at
    // once. The second move finds the plain .corrupt name taken and uses the suffix -2.
    write("first bad");
    { Prefs p(file); }
    write("second bad");
    test::LogCapture capture;
    { Prefs p(file); }
    std::ifstream first(dir / "prefs.json.corrupt"), second(dir / "prefs.json.corrupt-2");
    std::string a((std::istreambuf_iterator<char>(first)), {}),
        b((std::istreambuf_iterator<char>(second)), {});
    EXPECT_EQ(a, "first bad");
    EXPECT_EQ(b, "second bad");
}

TEST_F(PrefsTest, ValuesOfAnUnexpectedTypeAreSkippedNotFatal) {
    // InputSmooth is an array, which is not a usable value; it alone is dropped and named in the
    // log, while its neighbours still load.
    write(R"({"version":1,"values":{"Nickname":"kept","InputSmooth":[1],"InputSensitivity":2.5}})");
    test::LogCapture capture;
    Prefs p(file);
    EXPECT_EQ(p.getString("Nickname"), "kept");
    EXPECT_FLOAT_EQ(p.getFloat("InputSensitivity"), 2.5f);
    EXPECT_FALSE(p.hasKey("InputSmooth"));
    EXPECT_TRUE(capture.contains("InputSmooth"));
}

TEST_F(PrefsTest, ANumberPastTheFloatRangeIsSkippedAndNeverSavedAsNull) {
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38. Narrowed, it would
    // become infinity, which JSON cannot express, so a later save could not write it as a number.
    write(R"({"version":1,"values":{"Nickname":"kept","InputSensitivity":1e39,"InputSmooth":-1e39}})");
    test::LogCapture capture;
    {
        Prefs p(file);
        EXPECT_FALSE(p.hasKey("InputSensitivity"));
        EXPECT_FLOAT_EQ(p.getFloat("InputSensitivity", 1.5f), 1.5f);
        EXPECT_TRUE(capture.contains("InputSensitivity"));
        // The save has to follow a load that met the bad numbers, since the text it writes is what
        // gets searched for null below.
        p.setString("Nickname", "kept too");
        ASSERT_TRUE(p.save());
    }
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("null"), std::string::npos) << saved;
    EXPECT_EQ(Prefs(file).getString("Nickname"), "kept too");
}

}  // namespace
}  // namespace zt
