/*
 * Writes and reads RGBA8 pictures through stb, reporting failure by return value and an optional
 * message.
 */
#include "platform/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace zt {

bool writePng(const Image& image, const std::filesystem::path& file, std::string* error) {
    // stb trusts the dimensions it is given, so a pixel buffer of any other size is refused before
    // it is read.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        if (error) *error = "the image is empty";
        return false;
    }
    // The flip setting is global to stb, so it is reset before each write to keep the top row
    // first.
    stbi_flip_vertically_on_write(0);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

Image readImage(const std::filesystem::path& file, std::string* error) {
    Image out;
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand other formats; `n` receives the file's own channel
    // count.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error =
                "cannot read " + file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "");
        return out;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return out;
}

}  // namespace zt
