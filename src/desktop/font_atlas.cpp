#include "desktop/font_atlas.hpp"

#include <algorithm>

#include "engine/file_io.hpp"
#include "engine/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace lumi::desktop {

struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.f;
    Metrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::filesystem::path& regular,
                                           const std::filesystem::path& bold, Log& log) {
    auto atlas = std::unique_ptr<FontAtlas>(new FontAtlas());
    atlas->log_ = &log;
    const std::filesystem::path files[2] = {regular, bold};
    for (int i = 0; i < 2; ++i) {
        auto face = std::make_unique<Face>();
        face->data = readFile(files[i]).value_or(std::vector<unsigned char>{});
        const int offset =
            face->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            log.info("desktop: cannot read the font {}; texts are not drawn", files[i].string());
            return nullptr;
        }
        face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBaseSize);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
        face->metrics.ascent = ascent * face->scale;
        face->metrics.descent = -descent * face->scale;
        face->metrics.lineHeight = (ascent - descent + gap) * face->scale;
        atlas->faces_[i] = std::move(face);
    }
    atlas->pixels_.assign(static_cast<std::size_t>(atlas->width_) * atlas->height_, 0);
    return atlas;
}

const FontAtlas::Metrics& FontAtlas::metrics(bool bold) const {
    return faces_[bold ? 1 : 0]->metrics;
}

float FontAtlas::kerning(char32_t left, char32_t right, bool bold) const {
    const Face& f = *faces_[bold ? 1 : 0];
    return stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(left), static_cast<int>(right)) *
           f.scale;
}

const FontAtlas::Glyph& FontAtlas::glyph(char32_t codepoint, bool bold) {
    Face& face = *faces_[bold ? 1 : 0];
    auto it = face.glyphs.find(codepoint);
    if (it != face.glyphs.end()) return it->second;
    char32_t drawn = codepoint;
    if (stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint)) == 0 && codepoint != U' ')
        drawn = U'?';
    return face.glyphs.emplace(codepoint, make(face, drawn)).first->second;
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
    if (w + 2 > width_) return false;
    if (penX_ + w + 1 > width_) {
        penX_ = 1;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    while (penY_ + h + 1 > height_) {
        if (height_ >= 4096) return false;
        height_ *= 2;  // rows keep their place, so the uvs already handed out only need rescaling
        pixels_.resize(static_cast<std::size_t>(width_) * height_, 0);
        for (Face* f : {faces_[0].get(), faces_[1].get()})
            for (auto& [c, g] : f->glyphs) {
                g.uvMin.y *= 0.5f;
                g.uvMax.y *= 0.5f;
            }
    }
    x = penX_;
    y = penY_;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

FontAtlas::Glyph FontAtlas::make(Face& face, char32_t codepoint) {
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(codepoint), &advance, &bearing);
    g.advance = advance * face.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&face.info, face.scale, static_cast<int>(codepoint), kPadding, 128,
                              128.f / kPadding, &w, &h, &xoff, &yoff);
    if (!sdf) return g;  // a blank, like the space
    int x = 0, y = 0;
    if (place(w, h, x, y)) {
        for (int row = 0; row < h; ++row)
            std::copy_n(sdf + row * w, w,
                        pixels_.begin() + (static_cast<std::size_t>(y + row) * width_ + x));
        g.uvMin = Vec2(static_cast<float>(x) / width_, static_cast<float>(y) / height_);
        g.uvMax = Vec2(static_cast<float>(x + w) / width_, static_cast<float>(y + h) / height_);
        g.offset = Vec2(static_cast<float>(xoff), static_cast<float>(yoff));
        g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
        dirty_ = true;
    } else if (!fullLogged_) {
        fullLogged_ = true;
        if (log_) log_->line("desktop: the glyph atlas is full; some letters are not drawn");
    }
    stbtt_FreeSDF(sdf, nullptr);
    return g;
}

std::vector<char32_t> FontAtlas::decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80           ? 0
                    : (b >> 5) == 0x6  ? 1
                    : (b >> 4) == 0xE  ? 2
                    : (b >> 3) == 0x1E ? 3
                                       : -1;
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

}  // namespace lumi::desktop
