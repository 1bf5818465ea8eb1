/*
 * Rasterises glyphs through FreeType on demand and packs them into atlas pages. A lookup first
 * tries the glyph cache, then picks a face, sets its size, renders the bitmap and copies it into
 * the last page. Metrics and kerning use the same faces, so every operation must set the size it
 * needs before reading from a face. The caches, faces and packer position are changed without
 * locking, so calls on one font must not overlap.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace zt::ui {

namespace {

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
// Faces that widen the coverage when they are installed (CJK and others); absent ones are skipped.
constexpr const char* kFallbacks[] = {
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

FT_Library library() {
    // The static initialiser runs once, so a failed start is logged once and null is returned from
    // then on.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log::error("FreeType failed to start: text cannot be drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

uint64_t glyphKey(char32_t cp, int px) {
    // The character sits above the low 16 bits, which hold the size: 'A' (65) at 32 px gives 65 *
    // 65536 + 32 = 4259872.
    return (static_cast<uint64_t>(cp) << 16) | static_cast<uint64_t>(px & 0xFFFF);
}

}  // namespace

// Owns one FreeType face and releases it on destruction. pixelSize remembers the last size set,
// with 0 meaning none yet.
struct Font::Face {
    FT_Face face = nullptr;
    int pixelSize = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::open(const std::filesystem::path& file) {
    FT_Library lib = library();
    if (!lib) return nullptr;
    auto font = std::shared_ptr<Font>(new Font());
    auto main = std::make_unique<Face>();
    if (FT_New_Face(lib, file.string().c_str(), 0, &main->face) != 0) {
        log::error("cannot open font {}", file.string());
        return nullptr;
    }
    font->_name = file.filename().string();
    font->_faces.push_back(std::move(main));
    for (const char* path : kFallbacks) {
        // The error_code overload keeps an unreadable path from throwing; such a fallback is just
        // skipped.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        auto extra = std::make_unique<Face>();
        if (FT_New_Face(lib, path, 0, &extra->face) == 0) font->_faces.push_back(std::move(extra));
    }
    return font;
}

std::shared_ptr<Font> Font::defaultFont(bool bold) {
    static std::shared_ptr<Font> regular, boldFont;
    static bool triedRegular = false, triedBold = false;
    auto& slot = bold ? boldFont : regular;
    auto& tried = bold ? triedBold : triedRegular;
    if (!tried) {
        // Set before opening, so a missing file is tried and logged once instead of at each
        // request.
        tried = true;
        slot = open(std::string(kDejaVuDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    }
    return slot;
}

std::shared_ptr<Font> Font::load(const std::filesystem::path& file) {
    return open(file);
}

bool Font::setSize(Face& face, int pixelSize) {
    if (face.pixelSize == pixelSize) return true;
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    face.pixelSize = pixelSize;
    return true;
}

// Faces are tried in order and the first with a non-zero index wins. Index 0 is FreeType's missing
// glyph, so when all fail the result is face 0 with index 0, which draws that face's box.
int Font::faceFor(char32_t cp, unsigned& glyphIndex) {
    for (std::size_t i = 0; i < _faces.size(); ++i) {
        glyphIndex = FT_Get_Char_Index(_faces[i]->face, cp);
        if (glyphIndex != 0) return static_cast<int>(i);
    }
    glyphIndex = 0;
    return 0;
}

Font::Metrics Font::metrics(int px) {
    px = std::max(px, 1);
    const uint64_t key = static_cast<uint64_t>(px);
    if (auto it = _metrics.find(key); it != _metrics.end()) return it->second;
    Metrics m;
    Face& f = *_faces[0];
    if (setSize(f, px)) {
        // FreeType reports these in 1/64 pixel units: 1216 becomes 19 pixels.
        m.ascender = static_cast<float>(f.face->size->metrics.ascender) / 64.0f;
        m.descender = static_cast<float>(f.face->size->metrics.descender) / 64.0f;
        m.lineHeight = static_cast<float>(f.face->size->metrics.height) / 64.0f;
    }
    // Stored even when the size could not be set, in which case the zero metrics are what later
    // calls get.
    _metrics[key] = m;
    return m;
}

// Places boxes left to right on a shelf as tall as its tallest box, and opens a new shelf below
// when the row is full. At _shelfX = 1000 a box 30 wide would end at 1030, past 1024, so it starts
// the next shelf at x = 0. A box larger than a page is refused before any state changes.
bool Font::pack(int w, int h, int& page, int& x, int& y) {
    if (w > pageSize || h > pageSize) return false;
    if (_pages.empty() || _shelfX + w > pageSize) {
        if (!_pages.empty()) {
            _shelfY += _shelfHeight;
            _shelfX = 0;
            _shelfHeight = 0;
        }
    }
    // Only the last page is ever filled. Opening a new one resets the shelf position, and space
    // left on earlier pages is not revisited.
    if (_pages.empty() || _shelfY + h > pageSize) {
        _pages.push_back(std::make_shared<Texture>(pageSize, pageSize, Texture::Format::alpha8));
        if (_pages.size() == 9) log::warn("font {}: glyph atlas grew past 8 pages", _name);
        _shelfX = _shelfY = _shelfHeight = 0;
    }
    page = static_cast<int>(_pages.size()) - 1;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

const Font::Glyph& Font::glyph(char32_t cp, int px) {
    // Clamped before the key is built, so sizes outside the range share the entry of the nearest
    // limit and the size always fits the key's 16 bits.
    px = std::clamp(px, 1, 1000);
    const uint64_t key = glyphKey(cp, px);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    Glyph g;
    unsigned index = 0;
    const int faceIndex = faceFor(cp, index);
    g.missing = index == 0;
    Face& f = *_faces[static_cast<std::size_t>(faceIndex)];
    if (setSize(f, px) && FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.advance = static_cast<float>(slot->advance.x) / 64.0f;
        g.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
        g.size = {static_cast<float>(bm.width), static_cast<float>(bm.rows)};
        const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
        int page = 0, x = 0, y = 0;
        // Two extra pixels each way leave a one-pixel border round the glyph, so filtered sampling
        // at its edge does not pick up a neighbour: a 10x12 bitmap reserves 12x14. Empty bitmaps
        // such as a space take no room and keep page -1, but still have their advance.
        if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && pack(w + 2, h + 2, page, x, y)) {
            Texture& tex = *_pages[static_cast<std::size_t>(page)];
            auto& pixels = tex.editPixels();
            for (int row = 0; row < h; ++row) {
                // Rows are pitch bytes apart, which can differ from the width, so the bitmap is
                // copied row by row.
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                std::memcpy(&pixels[static_cast<std::size_t>(y + 1 + row) * pageSize +
                                    static_cast<std::size_t>(x + 1)],
                            src, static_cast<std::size_t>(w));
            }
            g.page = page;
            const auto s = static_cast<float>(pageSize);
            g.uvMin = {static_cast<float>(x + 1) / s, static_cast<float>(y + 1) / s};
            g.uvMax = {static_cast<float>(x + 1 + w) / s, static_cast<float>(y + 1 + h) / s};
        }
    }
    // Failed loads are cached too, so they are not retried. The returned reference stays valid as
    // more glyphs are added, because unordered_map does not move its elements when it rehashes.
    return _glyphs.emplace(key, g).first->second;
}

float Font::kerning(char32_t left, char32_t right, int px) {
    unsigned a = 0, b = 0;
    const int fa = faceFor(left, a);
    const int fb = faceFor(right, b);
    // Glyph indices mean something only within their own face, so a pair split between two faces,
    // or with a missing character, gets no kerning.
    if (fa != fb || a == 0 || b == 0) return 0;
    Face& f = *_faces[static_cast<std::size_t>(fa)];
    if (!FT_HAS_KERNING(f.face) || !setSize(f, std::clamp(px, 1, 1000))) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(f.face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return static_cast<float>(k.x) / 64.0f;
}

}  // namespace zt::ui
