#pragma once
// TrueType fonts through FreeType. Glyphs are rasterised the first time a (character, pixel size) pair
// is drawn or measured and packed into 1024x1024 alpha atlas pages, so any text a player types can be
// shown, not only a fixed character set. A character the main face lacks is looked up in the fallback
// faces found on the system; when none has it, the main face's "missing glyph" box is drawn.
//
// Works without a GL context: measuring and layout need only the CPU side.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/Texture.h"

namespace zt::ui {

class Font {
  public:
    struct Glyph {
        int page = -1;       ///< atlas page, -1 for an empty glyph (space)
        glm::vec2 uvMin{0};  ///< atlas coordinates (v down, rows from the top)
        glm::vec2 uvMax{0};
        glm::vec2 bearing{0};  ///< pixels from the pen to the bitmap's left edge, and up to its top
        glm::vec2 size{0};     ///< bitmap size in pixels
        float advance = 0;     ///< pixels
        bool missing = false;  ///< no face has the character: the box of the main face
    };
    struct Metrics {
        float ascender = 0;    ///< pixels above the baseline
        float descender = 0;   ///< pixels below the baseline (negative)
        float lineHeight = 0;  ///< baseline to baseline
    };

    /// DejaVu Sans (or DejaVu Sans Bold), with the system's fallback faces. Null when the font file is
    /// missing (logged once); text then measures as empty.
    static std::shared_ptr<Font> defaultFont(bool bold = false);
    /// A font from a file, with the same fallbacks. Null (and a log line) when it cannot be read.
    static std::shared_ptr<Font> load(const std::filesystem::path& file);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& glyph(char32_t codepoint, int pixelSize);
    /// Extra horizontal pen movement between two characters, in pixels.
    float kerning(char32_t left, char32_t right, int pixelSize);
    Metrics metrics(int pixelSize);
    const std::vector<TexturePtr>& pages() const { return _pages; }
    std::size_t glyphCount() const { return _glyphs.size(); }
    const std::string& name() const { return _name; }

    static constexpr int pageSize = 1024;

  private:
    struct Face;
    Font() = default;
    static std::shared_ptr<Font> open(const std::filesystem::path& file);
    bool setSize(Face& face, int pixelSize);
    int faceFor(char32_t codepoint, unsigned& glyphIndex);
    bool pack(int w, int h, int& page, int& x, int& y);

    std::string _name;
    std::vector<std::unique_ptr<Face>> _faces;  // [0] the main face, then fallbacks
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::unordered_map<uint64_t, Metrics> _metrics;
    std::vector<TexturePtr> _pages;
    // shelf packer of the last page
    int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace zt::ui
