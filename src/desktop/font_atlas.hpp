#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.hpp"

namespace lumi {
class Log;
}

namespace lumi::desktop {

// Glyphs two ways, two faces (regular and bold). Rasterised at one pixel size into a coverage
// atlas (premultiplied white), alone or over their soft shadow: drawn texel for pixel at
// whole-pixel places, a glyph costs a software rasteriser a fetch and a blend per pixel, and
// one costs ~0.1 M instructions to make at 30 pixels. And as signed distance fields in a
// single-channel atlas: sharp at every size and turned any way, but ~6 M instructions each to
// make, so only for turned text and the largest.
class FontAtlas {
public:
    static constexpr float kBaseSize = 48.f;  // em size, in pixels, the fields are made at
    static constexpr int kPadding = 8;        // pixels of field around each glyph

    struct Glyph {
        Vec2 uvMin{0.f}, uvMax{0.f};
        Vec2 offset{
            0.f};        // top-left of the bitmap from the pen on the baseline, base pixels, y down
        Vec2 size{0.f};  // base pixels
        float advance = 0.f;
    };
    // A glyph rasterised at one size, alone or over its soft shadow. Texels are premultiplied
    // white; the shadow is black, so it only darkens what lies under it.
    struct Bitmap {
        int x = 0, y = 0, w = 0, h = 0;  // texels of the coverage atlas; w 0: a blank
        int left = 0, top = 0;  // top-left from the pen on the baseline, whole pixels, y down
        bool made = false;
    };
    struct Metrics {
        float ascent = 0.f;   // base pixels above the baseline
        float descent = 0.f;  // below (positive)
        float lineHeight = 0.f;
    };

    // Null, with one log line, when a font file cannot be read.
    static std::unique_ptr<FontAtlas> load(const std::filesystem::path& regular,
                                           const std::filesystem::path& bold, Log& log);
    ~FontAtlas();

    const Glyph& glyph(char32_t codepoint, bool bold);
    // The pen's advance after a glyph, base pixels; needs no glyph made.
    float advance(char32_t codepoint, bool bold);
    float kerning(char32_t left, char32_t right, bool bold) const;
    const Metrics& metrics(bool bold) const;

    // Where a text's shadow falls from it, in pixels, at `pixelSize`, and how dark it is.
    static Vec2 shadowOffset(float pixelSize) {
        return glm::max(Vec2(0.035f, 0.055f) * pixelSize, Vec2(1.f));
    }
    static constexpr float kShadowAlpha = 0.42f;
    // Pixel sizes are told apart to an eighth of a pixel.
    static int sizeKey(float pixelSize) { return static_cast<int>(pixelSize * 8.f + 0.5f); }
    // The glyph at size `key`, alone or `shadowed`; null until rasterise made it.
    const Bitmap* bitmap(char32_t codepoint, bool bold, int key, bool shadowed) const;
    // Null when the coverage atlas has no room left: it empties at the next clearIfFull.
    const Bitmap* rasterise(char32_t codepoint, bool bold, int key, bool shadowed);
    // Forgets every rasterised glyph if one found no room; call it before any are drawn.
    void clearIfFull();
    // How many glyphs rasterise has made, and how many distance fields glyph has.
    std::uint64_t rasterised() const { return rasterised_; }
    std::uint64_t fieldsMade() const { return fieldsMade_; }

    // The two atlases: distance fields (one byte a texel) and coverage (four, RGBA).
    struct Sheet {
        int channels = 1;
        int width = 0, height = 0, tallest = 0;
        std::vector<std::uint8_t> pixels;  // made with the first texel placed
        // Shelf packing; the sheet grows downwards, so what is placed keeps its texels.
        int penX = 1, penY = 1, rowHeight = 0;
        bool place(int w, int h, int& x, int& y);
        // Rows [dirtyFrom, dirtyTo) changed since the GPU copy was made; all of them once the
        // sheet grew.
        bool dirty = false, grown = true;
        int dirtyFrom = 0, dirtyTo = 0;
        void clean() { dirty = grown = false; }
    };
    Sheet& fields() { return fields_; }
    Sheet& coverage() { return coverage_; }
    bool dirty() const { return fields_.dirty || coverage_.dirty; }

    // Decodes UTF-8; malformed bytes come out as U+FFFD.
    static std::vector<char32_t> decode(std::string_view utf8);

private:
    struct Face;
    FontAtlas();
    Glyph make(Face& face, char32_t codepoint);
    // The codepoint drawn for `codepoint`: '?' where the face has none.
    static char32_t drawn(const Face& face, char32_t codepoint);
    bool place(Sheet& sheet, int w, int h, int& x, int& y);

    std::unique_ptr<Face> faces_[2];
    Sheet fields_{1, 1024, 1024, 4096};
    Sheet coverage_{4, 512, 256, 2048};
    bool coverageFull_ = false;
    std::uint64_t rasterised_ = 0, fieldsMade_ = 0;
    bool fullLogged_ = false;
    Log* log_ = nullptr;
};

}  // namespace lumi::desktop
