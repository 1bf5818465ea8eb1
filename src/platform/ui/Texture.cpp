/*
 * Makes CPU-side pixel buffers for the UI whose length starts out matching their size and format.
 * Sizes below 1 become 1, so even a texture asked for with no area has one pixel to upload.
 */
#include "platform/ui/Texture.h"

#include "platform/core/Log.h"
#include "platform/render/Image.h"

namespace zt::ui {

namespace {
std::size_t bytesFor(int w, int h, Texture::Format f) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
           (f == Texture::Format::rgba8 ? 4u : 1u);
}
}  // namespace

Texture::Texture(int width, int height, Format format)
    : _width(width > 0 ? width : 1),
      _height(height > 0 ? height : 1),
      _format(format),
      _pixels(bytesFor(_width, _height, format), 0) {}

Texture::Texture(int width, int height, Format format, std::vector<uint8_t> pixels)
    : _width(width > 0 ? width : 1),
      _height(height > 0 ? height : 1),
      _format(format),
      _pixels(std::move(pixels)) {
    // Cuts or pads the given bytes to fit: a 2x2 rgba8 texture needs 16, so 12 given bytes gain
    // four zeros and 20 lose the last four.
    _pixels.resize(bytesFor(_width, _height, format), 0);
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& file) {
    Result<zt::Image> image = readImage(file);
    if (!image) {
        log::warn("cannot load UI picture {}: {}", file.string(), image.error());
        return nullptr;
    }
    return fromRgba(image->width, image->height, std::move(image->pixels));
}

std::shared_ptr<Texture> Texture::fromRgba(int width, int height, std::vector<uint8_t> pixels) {
    return std::make_shared<Texture>(width, height, Format::rgba8, std::move(pixels));
}

const std::shared_ptr<Texture>& Texture::white() {
    // Built on the first call and shared from then on; the static keeps its own reference.
    static const auto tex =
        std::make_shared<Texture>(1, 1, Format::rgba8, std::vector<uint8_t>{255, 255, 255, 255});
    return tex;
}

}  // namespace zt::ui
