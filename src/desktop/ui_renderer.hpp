#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "desktop/font_atlas.hpp"
#include "desktop/gl_program.hpp"
#include "engine/ui.hpp"

namespace lumi {
class Engine;
class Log;
}  // namespace lumi

namespace lumi::desktop {

class Renderer;
struct RenderBuffers;

// Draws the interface in one pass after the cameras, batched: canvases in the order pointer
// dispatch sees them reversed (so what is hit first is drawn last, on top), each canvas
// depth first. Every rect comes from UiLayout::screenRect, so what is drawn is what is hit.
class UiRenderer {
public:
    static std::unique_ptr<UiRenderer> create(Log& log, bool gles);
    ~UiRenderer();

    // Draws over what the cameras drew in the bound framebuffer of `width` x `height`; returns
    // the draw calls made.
    // `flat`: the same triangles, each in its vertex colour alone (see Renderer::renderFloor).
    int draw(Engine& engine, Renderer& renderer, int width, int height, bool flat = false);
    // Lays out the next draw's quads of `width` x `height` ahead, drawing nothing: the time it
    // takes then goes where the caller would only wait on the rasteriser. Nothing may change in
    // the scene before that draw.
    void prepare(Engine& engine, Renderer& renderer, int width, int height);
    // Draws the whole picture into the bound `target` when there is no camera: clears and
    // draws. With `kept` (it still holds what drawAlone drew last), only what changed since.
    int drawAlone(Engine& engine, Renderer& renderer, const RenderBuffers& target, bool kept);

    // Text layout, in pixels, exposed for tests: the width of one line.
    float lineWidth(std::string_view text, float pixelSize, bool bold);
    // The glyphs, exposed for tests (null without a font).
    FontAtlas* font() { return font_.get(); }
    // Off: upright text draws from the distance fields too (to compare).
    void setCoverageText(bool on) { coverageText_ = on; }

private:
    struct Vertex {
        float x, y, u, v, lx, ly, hx, hy;
        std::uint8_t color[4];
        float mode, radius, ring, fill;
        float method, clockwise, softness, unused;
    };
    // Which build of the fragment shader a quad needs (see shaders::kUiFragment). kGlyphs: text
    // from the distance fields, kText: from the coverage atlas. kSolid and kPicture take their
    // colour from the palette, where a software rasteriser's 2D path can read it; kFlat: a
    // colour where no edge shows, with the cover's build (the palette full).
    enum Kind : std::uint8_t {
        kBox,
        kRound,
        kImages,
        kPicture,
        kSolid,
        kGlyphs,
        kCover,
        kText,
        kFlat
    };
    static constexpr std::size_t kPrograms = kFlat;
    // What a quad is drawn with besides its corners; the texture only for images and kText,
    // the colour (RGBA bytes) only for kText.
    struct QuadState {
        GLuint texture;
        Kind kind;
        std::uint32_t color = 0;
        bool operator==(const QuadState&) const = default;
    };
    // Pixels on screen, GL's way up (origin bottom-left), as glScissor takes them.
    struct Area {
        int x0, y0, x1, y1;
    };
    struct Frame {
        Engine* engine;
        Renderer* renderer;
        Vec2 screen;
        float canvasScale;
    };

    UiRenderer() = default;
    bool init(Log& log, bool gles);
    void drawObject(const Object& object, const glm::mat3& parent, float scale, const Frame& f);
    void drawImage(const Object& object, const Image& image, const Rect& rect, const glm::mat3& xf,
                   float scale, const Frame& f);
    void drawText(const Text& text, const Rect& rect, const glm::mat3& xf, float scale,
                  const Frame& f);
    // Lays out a text's lines at `px` pixels; the glyphs' widths come from the fields.
    void layout(const Text& text, float px, float wrap);
    // True when every glyph of chars_ is in the coverage atlas at size `key`, alone or
    // `shadowed`, made now if `make`; false when the atlas has no room.
    bool rasterised(bool bold, int key, bool shadowed, bool make);
    void glyphQuad(const glm::mat3& xf, Vec2 topLeft, Vec2 size, Vec2 uvMin, Vec2 uvMax, Color c,
                   float softness);
    // `stretch`: drawn that many pixels a texel (1 but for a text whose size is changing).
    void coverageQuad(Vec2 pen, const FontAtlas::Bitmap& box, float stretch, Color c);
    // A shape whose inside is large enough: the inside as quads of kind `inside`, the rim
    // around it as `rim`; false when not worth it. `corner` makes the vertex of a local point;
    // `upright`: the shape's centre on screen when it is not turned.
    template <typename Corner>
    bool pushSplit(const Vertex& whole, Vec2 half, Corner corner, Kind rim, Kind inside,
                   GLuint texture, const Vec2* upright);
    void push(const Vertex (&quad)[4], Kind kind, GLuint texture = 0, std::uint32_t color = 0);
    // Points a quad's palette coordinates (its local ones, which its build does not use) at its
    // colour's swatch; false when the palette is full.
    bool paint(Vertex (&quad)[4]);
    // Moves each quad back into the last earlier run drawn alike, past runs it does not
    // overlap, so that fewer draws paint the same picture.
    void batch();
    // Lays out every canvas into vertices_ and quads_; false when there is none.
    bool collect(Engine& engine, Renderer& renderer, int width, int height);
    // Where this frame's quads differ from the last drawn ones; false when so much changed that
    // drawing everything costs as little.
    // `firstChange`: the first quad that differs.
    bool changedAreas(int width, int height, std::vector<Area>& areas,
                      std::size_t& firstChange) const;
    // The picture of the quads that hold still, kept aside: false when it cannot be made.
    bool keepStill(int width, int height);
    void releaseStill();
    Area areaOf(const Vertex* quad, int width, int height) const;
    // Whether a plain quad is an upright rect over the whole screen.
    static bool covers(const Vertex (&quad)[4], Vec2 screen);
    // One past the last quad that covers the screen and hides all before it, and its colour;
    // 0 when none does.
    std::size_t hidden(Color& back) const;
    // Draws the quads from `from` on, within `areas` (all the screen when null).
    void submit(const std::vector<Area>* areas, int width, int height, std::size_t from = 0,
                std::size_t to = SIZE_MAX);
    void remember(bool drawnAlone);

    std::array<GlProgram, kPrograms> programs_;
    bool flat_ = false;  // every quad drawn with the cover's program, in its colour alone
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint atlas_ = 0, coverage_ = 0;
    GLint textColor_ = -1;  // kText's uColor
    bool coverageText_ = true;
    // This frame's colours of kSolid and kPicture quads, a texel each; and what the texture holds.
    static constexpr int kPaletteSide = 16;
    GLuint palette_ = 0;
    std::vector<std::uint32_t> swatches_, uploadedSwatches_;
    std::unique_ptr<FontAtlas> font_;
    // drawText's scratch: the text's codepoints and lines.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<char32_t> chars_;
    std::vector<Line> lines_;
    // Each text's size key and the frame it was last drawn in: one whose size changed since
    // the frame before (a label growing in) draws from the fields rather than making a size it
    // soon leaves.
    struct Drawn {
        int key;
        std::uint64_t frame;
    };
    std::unordered_map<const Text*, Drawn> lastSize_;
    std::uint64_t frames_ = 0;

    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<QuadState> quads_;
    // batch's scratch
    struct Box {
        float x0, y0, x1, y1;
        bool overlaps(const Box& o) const {
            return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
        }
        Box with(const Box& o) const {
            return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
        }
    };
    struct Run {
        QuadState state;
        Box box;  // around all its quads
        std::size_t count;
    };
    std::vector<Run> runs_;
    std::vector<std::size_t> runOf_;
    std::vector<Vertex> sortedVertices_;
    std::vector<QuadState> sortedQuads_;
    int drawCalls_ = 0;
    // What prepare laid out, for a frame of this size: whether there is anything to draw.
    bool prepared_ = false, preparedAny_ = false;
    int preparedWidth_ = 0, preparedHeight_ = 0;
    // What drawAlone drew last; empty after a draw over cameras.
    std::vector<Vertex> drawnVertices_;
    std::vector<QuadState> drawnQuads_;
    bool drawnAlone_ = false;
    // Quads [stillFrom_, stillTo_) as drawnAlone drew them, over the clear; stillTo_ 0: none.
    GLuint stillFbo_ = 0, stillTexture_ = 0;
    int stillWidth_ = 0, stillHeight_ = 0;
    std::size_t stillFrom_ = 0, stillTo_ = 0;
};

}  // namespace lumi::desktop
