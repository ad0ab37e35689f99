#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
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

// Draws the interface in one pass after the cameras, batched: canvases in the order pointer
// dispatch sees them reversed (so what is hit first is drawn last, on top), each canvas
// depth first. Every rect comes from UiLayout::screenRect, so what is drawn is what is hit.
class UiRenderer {
public:
    static std::unique_ptr<UiRenderer> create(Log& log, bool gles);
    ~UiRenderer();

    // Draws into the bound framebuffer of `width` x `height`; returns the draw calls made.
    int draw(Engine& engine, Renderer& renderer, int width, int height);

    // Text layout, in pixels, exposed for tests: the width of one line.
    float lineWidth(std::string_view text, float pixelSize, bool bold);

private:
    struct Vertex {
        float x, y, u, v, lx, ly, hx, hy;
        std::uint8_t color[4];
        float mode, radius, ring, fill;
        float method, clockwise, softness, unused;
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
    void glyphQuad(const glm::mat3& xf, Vec2 topLeft, Vec2 size, Vec2 uvMin, Vec2 uvMax, Color c,
                   float softness);
    void push(const Vertex (&quad)[4]);
    void useTexture(GLuint texture);
    void flush();

    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint atlas_ = 0;
    int atlasHeight_ = 0;
    std::unique_ptr<FontAtlas> font_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    GLuint texture_ = 0;
    int drawCalls_ = 0;
};

}  // namespace lumi::desktop
