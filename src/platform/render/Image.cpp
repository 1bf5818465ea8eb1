/*
 * Moves RGBA8 pictures between memory and image files through stb and reports failures as a
 * Result.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace zt {

Result<void> writePng(const Image& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return Result<void>::failure("the image is empty");
    }
    // The flag is global to stb, so it is set on each write; Image already holds its top row
    // first.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        return Result<void>::failure("cannot write " + file.string());
    }
    return Result<void>::success();
}

Result<Image> readImage(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The last argument forces four channels, so a grey or RGB file also yields w * h * 4 bytes;
    // `n` receives the file's own count.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data)
        return Result<Image>::failure("cannot read " + file.string() + ": " +
                                      (stbi_failure_reason() ? stbi_failure_reason() : ""));
    Image out;
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return out;
}

}  // namespace zt
