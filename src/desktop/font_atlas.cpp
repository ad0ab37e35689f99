/*
 * Turns a regular and a bold font into glyph images packed in two sheets. glyph() makes one
 * distance field per letter at a base size, and rasterise() makes coverage bitmaps for one exact
 * size, with or without a shadow; both cache their results in the Face and find room through
 * place(). The fields stay for good, while a full coverage sheet refuses new bitmaps until
 * clearIfFull() empties it.
 */
#include "desktop/font_atlas.hpp"

#include <algorithm>
#include <array>

#include "engine/file_io.hpp"
#include "engine/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace lumi::desktop {

struct FontAtlas::Face {
    // info points into these bytes, so they must live as long as it does and must not be
    // reallocated after stbtt_InitFont.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.f;
    Metrics metrics;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, float> advances;
    // By size key (high half) and codepoint: alone, and shadowed.
    std::unordered_map<std::uint64_t, std::array<Bitmap, 2>> bitmaps;
};

namespace {

// The size is in eighths of a pixel: key 100 stands for 12.5 pixels. It fills the high half, so no
// codepoint can collide with another size.
std::uint64_t bitmapKey(int size, char32_t codepoint) {
    return (static_cast<std::uint64_t>(size) << 32) | codepoint;
}

// One pass of a box filter `radius` texels each side along rows (step 1) or columns (step
// `width`) of a one-byte image, into `out`.
void boxPass(const std::vector<int>& in, std::vector<int>& out, int width, int height, int radius,
             bool rows) {
    const int lines = rows ? height : width, length = rows ? width : height;
    const int step = rows ? 1 : width, lineStep = rows ? width : 1;
    for (int l = 0; l < lines; ++l) {
        const int base = l * lineStep;
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length) sum += in[base + i * step];
        for (int i = 0; i < length; ++i) {
            out[base + i * step] = sum;
            const int leaving = i - radius, coming = i + radius + 1;
            if (leaving >= 0) sum -= in[base + leaving * step];
            if (coming < length) sum += in[base + coming * step];
        }
    }
}

}  // namespace

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Both fonts must load or there is no atlas, so the other methods use faces_ without checking for
// null.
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
        // Descent is negative in the font's units and is stored positive. With ascent 1900,
        // descent -500 and gap 0, a line is 2400 units high before scaling.
        face->metrics.descent = -descent * face->scale;
        face->metrics.lineHeight = (ascent - descent + gap) * face->scale;
        atlas->faces_[i] = std::move(face);
    }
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

// Glyph index 0 means the font lacks the letter. The space is let through, so it stays blank even
// in a font without one.
char32_t FontAtlas::drawn(const Face& face, char32_t codepoint) {
    if (stbtt_FindGlyphIndex(&face.info, static_cast<int>(codepoint)) == 0 && codepoint != U' ')
        return U'?';
    return codepoint;
}

// Cached under the letter asked for, even when a question mark is drawn for it. The reference
// survives later insertions, but its uvs change when the fields sheet grows, so copies of them go
// stale.
const FontAtlas::Glyph& FontAtlas::glyph(char32_t codepoint, bool bold) {
    Face& face = *faces_[bold ? 1 : 0];
    auto it = face.glyphs.find(codepoint);
    if (it != face.glyphs.end()) return it->second;
    ++fieldsMade_;
    return face.glyphs.emplace(codepoint, make(face, drawn(face, codepoint))).first->second;
}

// Kept apart from glyph(), so that measuring a text makes no fields and takes no room in the
// sheet.
float FontAtlas::advance(char32_t codepoint, bool bold) {
    Face& face = *faces_[bold ? 1 : 0];
    auto [it, fresh] = face.advances.try_emplace(codepoint, 0.f);
    if (fresh) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(drawn(face, codepoint)), &advance,
                                   &bearing);
        it->second = advance * face.scale;
    }
    return it->second;
}

// Packs boxes left to right in rows, with a free texel between neighbours and at the borders. The
// texels are allocated at the first call.
bool FontAtlas::Sheet::place(int w, int h, int& x, int& y) {
    if (w + 2 > width) return false;
    if (pixels.empty()) {
        pixels.assign(static_cast<std::size_t>(width) * height * channels, 0);
        grown = true;
    }
    // The next row starts below the tallest box of this one. In a sheet 64 wide, a box 20 wide at
    // penX 50 does not fit; with penY 1 and rowHeight 18 it goes to x 1, y 20.
    if (penX + w + 1 > width) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
    }
    // The width never changes here, so doubling the height only appends empty rows and every box
    // keeps its position.
    while (penY + h + 1 > height) {
        if (height >= tallest) return false;
        height *= 2;
        pixels.resize(static_cast<std::size_t>(width) * height * channels, 0);
        grown = true;
    }
    x = penX;
    y = penY;
    // Joins the box's rows to the changed span, whose end is exclusive: rows 1 to 20 and then 21
    // to 50 give 1 to 50.
    dirtyFrom = dirty ? std::min(dirtyFrom, y) : y;
    dirtyTo = dirty ? std::max(dirtyTo, y + h) : y + h;
    dirty = true;
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    return true;
}

bool FontAtlas::place(Sheet& sheet, int w, int h, int& x, int& y) {
    // Remembered to tell afterwards how many times the sheet doubled.
    const int height = sheet.height;
    if (!sheet.place(w, h, x, y)) {
        // The coverage atlas starts over when full (see clearIfFull); the fields cannot.
        if (&sheet == &fields_ && !fullLogged_ && log_)
            log_->line("desktop: the glyph atlas is full; some letters are not drawn");
        fullLogged_ = fullLogged_ || &sheet == &fields_;
        return false;
    }
    // Rows keep their place as the fields grow, so the uvs handed out only need rescaling.
    if (&sheet == &fields_)
        for (int grown = sheet.height / height; grown > 1; grown /= 2)
            for (Face* f : {faces_[0].get(), faces_[1].get()})
                for (auto& [c, g] : f->glyphs) {
                    // v is a fraction of the height, so each doubling halves it: row 64 of 256 is
                    // 0.25, and 0.125 once there are 512 rows. Coverage bitmaps hold whole texel
                    // positions and need no such change.
                    g.uvMin.y *= 0.5f;
                    g.uvMax.y *= 0.5f;
                }
    return true;
}

FontAtlas::Glyph FontAtlas::make(Face& face, char32_t codepoint) {
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(codepoint), &advance, &bearing);
    g.advance = advance * face.scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The field is 128 on the outline and falls to 0 at kPadding texels outside it, so halfway out
    // it is 64.
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&face.info, face.scale, static_cast<int>(codepoint), kPadding, 128,
                              128.f / kPadding, &w, &h, &xoff, &yoff);
    if (!sdf) return g;  // a blank, like the space
    int x = 0, y = 0;
    // Without room the glyph keeps its advance, so the letters after it stay in place; glyph()
    // caches that result and does not try again.
    if (place(fields_, w, h, x, y)) {
        for (int row = 0; row < h; ++row)
            std::copy_n(
                sdf + row * w, w,
                fields_.pixels.begin() + (static_cast<std::size_t>(y + row) * fields_.width + x));
        // Read after place(), which may have made the sheet higher. This glyph is not in the cache
        // yet, so the rescaling there does not reach it.
        const Vec2 atlas(static_cast<float>(fields_.width), static_cast<float>(fields_.height));
        g.uvMin = Vec2(static_cast<float>(x), static_cast<float>(y)) / atlas;
        g.uvMax = Vec2(static_cast<float>(x + w), static_cast<float>(y + h)) / atlas;
        g.offset = Vec2(static_cast<float>(xoff), static_cast<float>(yoff));
        g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
    }
    stbtt_FreeSDF(sdf, nullptr);
    return g;
}

const FontAtlas::Bitmap* FontAtlas::bitmap(char32_t codepoint, bool bold, int key,
                                           bool shadowed) const {
    const Face& face = *faces_[bold ? 1 : 0];
    auto it = face.bitmaps.find(bitmapKey(key, codepoint));
    // An entry can exist without its bitmap: rasterise() adds both variants at once and fills one,
    // or none when the sheet is full.
    if (it == face.bitmaps.end() || !it->second[shadowed].made) return nullptr;
    return &it->second[shadowed];
}

// Every pointer from bitmap() and rasterise() dies here, and the texels get reused, so call it
// only when nothing still to be drawn refers to them. The sheet keeps its height.
void FontAtlas::clearIfFull() {
    if (!coverageFull_) return;
    coverageFull_ = false;
    for (auto& face : faces_) face->bitmaps.clear();
    coverage_.penX = coverage_.penY = 1;
    coverage_.rowHeight = 0;
}

const FontAtlas::Bitmap* FontAtlas::rasterise(char32_t codepoint, bool bold, int key,
                                              bool shadowed) {
    Face& face = *faces_[bold ? 1 : 0];
    Bitmap& b = face.bitmaps[bitmapKey(key, codepoint)][shadowed];
    if (b.made) return &b;
    // After one failure no new bitmap is tried, not even a smaller one, until clearIfFull(). Those
    // already made are still returned above.
    if (coverageFull_) return nullptr;
    ++rasterised_;
    const float px = static_cast<float>(key) / 8.f;
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, px);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* cover = stbtt_GetCodepointBitmap(
        &face.info, scale, scale, static_cast<int>(drawn(face, codepoint)), &w, &h, &xoff, &yoff);
    if (!cover || w <= 0 || h <= 0) {
        if (cover) stbtt_FreeBitmap(cover, nullptr);
        b.made = true;
        return &b;  // a blank, like the space
    }
    // Colour carries the glyph alone and alpha the glyph with its shadow, which makes the shadow
    // black with premultiplied alpha.
    auto texel = [&](int tx, int ty, int alpha, int light) {
        auto t =
            coverage_.pixels.begin() + (static_cast<std::ptrdiff_t>(ty) * coverage_.width + tx) * 4;
        t[0] = t[1] = t[2] = static_cast<std::uint8_t>(light);
        t[3] = static_cast<std::uint8_t>(alpha);
    };
    // Zero outside the glyph, so the shadow loop can ask for any texel of its larger box.
    auto glyphAt = [&](int col, int row) {
        return col < 0 || row < 0 || col >= w || row >= h ? 0 : cover[row * w + col];
    };
    int x = 0, y = 0;
    if (!shadowed) {
        if (place(coverage_, w, h, x, y)) {
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    texel(x + col, y + row, glyphAt(col, row), glyphAt(col, row));
            b = {x, y, w, h, xoff, yoff, true};
        }
        stbtt_FreeBitmap(cover, nullptr);
        coverageFull_ = !b.made;
        return b.made ? &b : nullptr;
    }
    // The shadow's soft edge, as wide as the fields' soft shadow at this size: two box passes
    // each way make a tent of twice the radius.
    const int radius = std::max(1, static_cast<int>(px / 28.f + 0.5f));
    const int spread = 2 * radius;
    const Vec2 offset = glm::round(shadowOffset(px));
    const int dx = static_cast<int>(offset.x), dy = static_cast<int>(offset.y);
    // The box holds the glyph at (gx, gy) and its shadow, spread, at (dx, dy) from it.
    const int gx = std::max(0, spread - dx), gy = std::max(0, spread - dy);
    // With w 10, spread 4 and dx 2, gx is 2 and sw is 18: the blurred shadow covers columns 0 to
    // 18 and the glyph 2 to 12.
    const int sw = std::max(gx + w, gx + dx + w + spread),
              sh = std::max(gy + h, gy + dy + h + spread);
    if (place(coverage_, sw, sh, x, y)) {
        // The shadow: the glyph blurred, in a buffer of the box's size.
        std::vector<int> soft(static_cast<std::size_t>(sw) * sh, 0), pass(soft.size());
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                soft[static_cast<std::size_t>(gy + dy + row) * sw + gx + dx + col] =
                    cover[row * w + col];
        for (int twice = 0; twice < 2; ++twice) {
            boxPass(soft, pass, sw, sh, radius, true);
            boxPass(pass, soft, sw, sh, radius, false);
        }
        // Four passes each multiply the sum by side, so dividing by its fourth power restores 0 to
        // 255: radius 2 gives side 5 and norm 625. The sums fit an int up to radius 26.
        const int side = 2 * radius + 1, norm = side * side * side * side;
        const int dark = static_cast<int>(kShadowAlpha * 255.f + 0.5f);
        for (int row = 0; row < sh; ++row)
            for (int col = 0; col < sw; ++col) {
                const int g = glyphAt(col - gx, row - gy);
                const int s = (soft[static_cast<std::size_t>(row) * sw + col] + norm / 2) / norm;
                // The glyph over its shadow: a = g + shadow (1 - g).
                texel(x + col, y + row, g + (s * dark * (255 - g) + 255 * 127) / (255 * 255), g);
            }
        // The offsets move back by the glyph's place in the box, so a letter lands on the same
        // pixels with or without its shadow.
        b = {x, y, sw, sh, xoff - gx, yoff - gy, true};
    }
    stbtt_FreeBitmap(cover, nullptr);
    coverageFull_ = !b.made;
    return b.made ? &b : nullptr;
}

// Decodes UTF-8 and does not fail: a byte that starts no complete sequence becomes U+FFFD, and
// reading goes on at the next byte.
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
        // The second test catches a sequence cut off by the end of the text, so the loop below
        // cannot read past it.
        if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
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
        // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: C3 41
        // gives U+FFFD and then A.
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
