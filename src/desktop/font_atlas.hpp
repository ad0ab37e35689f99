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

// Glyphs as signed distance fields in one single-channel atlas, made on first use, so text
// stays sharp at every size and a soft shadow costs nothing extra. Two faces: regular and bold.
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
    float kerning(char32_t left, char32_t right, bool bold) const;
    const Metrics& metrics(bool bold) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirty_; }
    // True once after glyphs were added (the GPU copy needs refreshing).
    bool takeDirty() {
        const bool d = dirty_;
        dirty_ = false;
        return d;
    }

    // Decodes UTF-8; malformed bytes come out as U+FFFD.
    static std::vector<char32_t> decode(std::string_view utf8);

private:
    struct Face;
    FontAtlas();
    Glyph make(Face& face, char32_t codepoint);
    bool place(int w, int h, int& x, int& y);

    std::unique_ptr<Face> faces_[2];
    std::vector<std::uint8_t> pixels_;
    int width_ = 1024;
    int height_ = 1024;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool dirty_ = true;
    bool fullLogged_ = false;
    Log* log_ = nullptr;
};

}  // namespace lumi::desktop
