#pragma once
// A picture for UI images and the glyph atlas: pixels kept on the CPU, uploaded by the UI renderer when
// it first draws them or after they changed. Share it with std::shared_ptr; the GPU copy goes when the
// last reference does.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace zt::ui {

class Texture {
  public:
    enum class Format : uint8_t { rgba8, alpha8 };

    Texture(int width, int height, Format format);
    Texture(int width, int height, Format format, std::vector<uint8_t> pixels);

    /// Reads a PNG (or another format stb reads). Returns null and logs why on failure.
    static std::shared_ptr<Texture> load(const std::filesystem::path& file);
    /// Rows from the top, RGBA8.
    static std::shared_ptr<Texture> fromRgba(int width, int height, std::vector<uint8_t> pixels);
    /// One opaque white pixel: what untextured images draw with.
    static const std::shared_ptr<Texture>& white();

    int width() const { return _width; }
    int height() const { return _height; }
    Format format() const { return _format; }
    bool linearFilter() const { return _linearFilter; }
    void linearFilter(bool value) {
        _linearFilter = value;
        ++_version;
    }
    /// Rows from the top.
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    std::vector<uint8_t>& editPixels() {
        ++_version;
        return _pixels;
    }
    /// Grows on every change, so the renderer knows when to upload again.
    uint64_t version() const { return _version; }
    void markChanged() { ++_version; }

  private:
    int _width;
    int _height;
    Format _format;
    bool _linearFilter = true;
    std::vector<uint8_t> _pixels;
    uint64_t _version = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace zt::ui
