#pragma once
// An RGBA8 picture, top row first: what a screenshot reads back and writes as PNG.
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace zt {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< width * height * 4 bytes, rows from the top

    glm::u8vec4 at(int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    bool empty() const { return pixels.empty(); }
};

/// Writes `image` as a PNG file, or says why it cannot.
Result<void> writePng(const Image& image, const std::filesystem::path& file);
/// Reads a PNG (or any format stb reads) as RGBA8, or says why the file is not a picture.
Result<Image> readImage(const std::filesystem::path& file);

}  // namespace zt
