// A picture written as PNG reads back pixel for pixel; a file that is not a picture is refused by name.
#include "platform/render/Image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace zt {
namespace {

TEST(ImageTest, APngRoundTripsAndAFileThatIsNotAPictureIsRefusedByName) {
    const test::TempDir dir("image");
    const Image image{2, 1, {255, 0, 0, 255, 0, 128, 255, 64}};
    const Result<void> written = writePng(image, dir / "two.png");
    ASSERT_TRUE(written) << written.error();
    const Result<Image> read = readImage(dir / "two.png");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->width, 2);
    EXPECT_EQ(read->pixels, image.pixels);

    EXPECT_EQ(writePng(Image{}, dir / "empty.png").error(), "the image is empty");
    std::ofstream(dir / "text.png") << "not a picture";
    for (const auto& file : {dir / "text.png", dir / "missing.png"}) {
        const Result<Image> refused = readImage(file);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().rfind("cannot read " + file.string() + ": ", 0), 0u) << refused.error();
    }
}

}  // namespace
}  // namespace zt
