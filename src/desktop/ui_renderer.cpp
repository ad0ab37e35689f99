#include "desktop/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop/renderer.hpp"
#include "desktop/shaders.hpp"
#include "engine/engine.hpp"

namespace lumi::desktop {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kGlyphMode = 4.f;

Vec2 apply(const glm::mat3& m, Vec2 p) {
    return Vec2(m * Vec3(p, 1.f));
}

glm::mat3 rotationAbout(Vec2 pivot, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // Columns: x axis, y axis, translation; p' = pivot + R (p - pivot).
    const Vec2 t = pivot - Vec2(c * pivot.x - s * pivot.y, s * pivot.x + c * pivot.y);
    return glm::mat3(Vec3(c, s, 0.f), Vec3(-s, c, 0.f), Vec3(t, 1.f));
}

// The on-screen angle of an object's own z rotation. Positive turns anticlockwise as seen,
// as with a y-up interface; the screen's y points down, so the sign flips.
float screenAngle(const Object& o) {
    const Vec3 x = o.localRotation * kRight;
    return -std::atan2(x.y, x.x);
}

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

std::uint32_t packed(Color c) {
    return static_cast<std::uint32_t>(byte(c.r)) | static_cast<std::uint32_t>(byte(c.g)) << 8 |
           static_cast<std::uint32_t>(byte(c.b)) << 16 |
           static_cast<std::uint32_t>(byte(c.a)) << 24;
}

// Texels of four bytes, alpha last, into the bound texture; on desktop GL stored blue first,
// which a software rasteriser's 2D path samples. (The coverage atlas is white: the order of
// the other three does not matter.)
void uploadRgba(int width, int height, const std::uint8_t* texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (epoxy_is_desktop_gl())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels);
}

// A glyph sheet's texels into the bound texture: all of them, or only the rows that changed.
void upload(FontAtlas::Sheet& sheet) {
    static const std::uint8_t blank[4] = {};
    const bool rgba = sheet.channels == 4, empty = sheet.pixels.empty();
    if (empty || sheet.grown) {
        const std::uint8_t* texels = empty ? blank : sheet.pixels.data();
        const int w = empty ? 1 : sheet.width, h = empty ? 1 : sheet.height;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (rgba)
            uploadRgba(w, h, texels);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
    } else {
        const GLenum format = !rgba ? GL_RED : epoxy_is_desktop_gl() ? GL_BGRA : GL_RGBA;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, sheet.dirtyFrom, sheet.width,
                        sheet.dirtyTo - sheet.dirtyFrom, format, GL_UNSIGNED_BYTE,
                        sheet.pixels.data() + static_cast<std::size_t>(sheet.dirtyFrom) *
                                                  sheet.width * sheet.channels);
    }
    if (!empty) sheet.clean();  // nothing placed yet: the blank stands in
}

// A new texture, bound, of one level, filtered by `filter`, clamped at its edges.
GLuint clampedTexture(GLint filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Texts from the coverage atlas are premultiplied; everything else is not. Alpha sums the
// same way for both.
void blendInterface(bool premultiplied) {
    glBlendFuncSeparate(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::create(Log& log, bool gles) {
    auto ui = std::unique_ptr<UiRenderer>(new UiRenderer());
    if (!ui->init(log, gles)) return nullptr;
    return ui;
}

bool UiRenderer::init(Log& log, bool gles) {
    constexpr std::string_view kDefines[kPrograms] = {
        "#define UI_BOX\n",   "#define UI_ROUND\n",  "#define UI_IMAGES\n", "#define UI_PICTURE\n",
        "#define UI_SOLID\n", "#define UI_GLYPHS\n", "#define UI_COVER\n",  "#define UI_TEXT\n"};
    for (std::size_t k = 0; k < kPrograms; ++k) {
        GlProgram& p = programs_[k];
        if (!p.build("interface", shaders::kUiVertex, shaders::kUiFragment, gles, log, kDefines[k]))
            return false;
        p.use();
        glUniform1i(p.uniform("uTexture"), 0);
        glUniform1i(p.uniform("uAtlas"), 1);
        glUniform1i(p.uniform("uPalette"), 2);
    }
    textColor_ = programs_[kText].uniform("uColor");
    font_ = FontAtlas::load(kRegularFont, kBoldFont, log);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(Vertex);
    auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, lx)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, hx)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, color)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, mode)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, method)));
    glBindVertexArray(0);

    atlas_ = clampedTexture(GL_LINEAR);
    if (font_) upload(font_->fields());
    coverage_ = clampedTexture(GL_NEAREST);  // drawn texel for pixel: nearest is also exact
    if (font_) upload(font_->coverage());

    // Nearest, clamped, one level: as the 2D path reads textures.
    palette_ = clampedTexture(GL_NEAREST);
    swatches_.reserve(kPaletteSide * kPaletteSide);
    uploadedSwatches_.assign(kPaletteSide * kPaletteSide, 0u);
    uploadRgba(kPaletteSide, kPaletteSide,
               reinterpret_cast<const std::uint8_t*>(uploadedSwatches_.data()));
    return true;
}

UiRenderer::~UiRenderer() {
    releaseStill();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (coverage_) glDeleteTextures(1, &coverage_);
    if (palette_) glDeleteTextures(1, &palette_);
}

bool UiRenderer::collect(Engine& engine, Renderer& renderer, int width, int height) {
    ++frames_;
    if (font_) font_->clearIfFull();
    vertices_.clear();
    quads_.clear();
    swatches_.clear();
    const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
    // Canvases draw by rising sort order, then in scene order; pointer dispatch tries them
    // the other way round, so the canvas hit first lies on top.
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.findAll<Canvas>(false))
        if (UiLayout::canvasOf(c->object()) == c) canvases.push_back(c);
    if (canvases.empty()) return false;
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : canvases) {
        const Frame f{&engine, &renderer, screen, c->scaleFor(screen)};
        drawObject(c->object(), glm::mat3(1.f), 1.f, f);
    }
    batch();
    return true;
}

void UiRenderer::prepare(Engine& engine, Renderer& renderer, int width, int height) {
    preparedAny_ = collect(engine, renderer, width, height);
    prepared_ = true;
    preparedWidth_ = width;
    preparedHeight_ = height;
}

int UiRenderer::draw(Engine& engine, Renderer& renderer, int width, int height, bool flat) {
    drawCalls_ = 0;
    releaseStill();
    flat_ = flat;
    const bool ready = prepared_ && width == preparedWidth_ && height == preparedHeight_;
    prepared_ = false;
    if (ready ? preparedAny_ : collect(engine, renderer, width, height)) {
        Color back = colors::kBlack;
        const std::size_t from = hidden(back);
        if (from > 0) {
            glDisable(GL_SCISSOR_TEST);
            glClearColor(back.r, back.g, back.b, back.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        submit(nullptr, width, height, from);
    }
    flat_ = false;
    remember(false);
    return drawCalls_;
}

int UiRenderer::drawAlone(Engine& engine, Renderer& renderer, const RenderBuffers& target,
                          bool kept) {
    const int width = target.width, height = target.height;
    drawCalls_ = 0;
    prepared_ = false;
    // A texture uploaded while laying out may have new pixels under unchanged quads.
    const auto uploads = renderer.textureUploads();
    collect(engine, renderer, width, height);
    kept =
        kept && drawnAlone_ && uploads == renderer.textureUploads() && !(font_ && font_->dirty());
    Color back = colors::kBlack;
    const std::size_t from = hidden(back);
    std::vector<Area> areas;
    std::size_t firstChange = 0;
    const bool little = kept && changedAreas(width, height, areas, firstChange);
    if (!kept || firstChange < stillTo_) stillTo_ = 0;
    glClearColor(back.r, back.g, back.b, back.a);
    if (little) {
        releaseStill();  // the veil is gone: no need to keep what lay under it
        if (areas.empty()) {
            remember(true);
            return 0;
        }
        glEnable(GL_SCISSOR_TEST);
        for (const Area& a : areas) {
            glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        submit(&areas, width, height, from);
        remember(true);
        return drawCalls_;
    }
    // Much changed, but the quads before the first change may be as they were (a veil fading
    // over a still picture): drawn once aside, they are copied in each frame.
    std::size_t start = from;
    if (kept && firstChange > from && target.samples == 0 && keepStill(width, height)) {
        if (stillTo_ != firstChange || stillFrom_ != from) {
            glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
            glClear(GL_COLOR_BUFFER_BIT);
            submit(nullptr, width, height, from, firstChange);
            stillFrom_ = from;
            stillTo_ = firstChange;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        start = firstChange;
    } else {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    submit(nullptr, width, height, start);
    remember(true);
    return drawCalls_;
}

bool UiRenderer::keepStill(int width, int height) {
    if (stillFbo_ && stillWidth_ == width && stillHeight_ == height) return true;
    releaseStill();
    glGenTextures(1, &stillTexture_);
    glBindTexture(GL_TEXTURE_2D, stillTexture_);
    allocatePicture(width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &stillFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stillTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        releaseStill();
        return false;
    }
    stillWidth_ = width;
    stillHeight_ = height;
    return true;
}

void UiRenderer::releaseStill() {
    if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
    if (stillTexture_) glDeleteTextures(1, &stillTexture_);
    stillFbo_ = stillTexture_ = 0;
    stillWidth_ = stillHeight_ = 0;
    stillFrom_ = stillTo_ = 0;
}

void UiRenderer::remember(bool drawnAlone) {
    drawnAlone_ = drawnAlone;
    if (drawnAlone) {
        drawnVertices_.assign(vertices_.begin(), vertices_.end());
        drawnQuads_.assign(quads_.begin(), quads_.end());
    } else {
        drawnVertices_.clear();
        drawnQuads_.clear();
    }
}

UiRenderer::Area UiRenderer::areaOf(const Vertex* quad, int width, int height) const {
    float lx = quad[0].x, hx = lx, ly = quad[0].y, hy = ly;
    for (int i = 1; i < 4; ++i) {
        lx = std::min(lx, quad[i].x), hx = std::max(hx, quad[i].x);
        ly = std::min(ly, quad[i].y), hy = std::max(hy, quad[i].y);
    }
    // A pixel of margin: what the rasteriser touches at an edge, rounded outwards.
    const auto lo = [](float v) { return static_cast<int>(std::floor(v)) - 1; };
    const auto hi = [](float v) { return static_cast<int>(std::ceil(v)) + 1; };
    Area a{std::clamp(lo(lx), 0, width), std::clamp(height - hi(hy), 0, height),
           std::clamp(hi(hx), 0, width), std::clamp(height - lo(ly), 0, height)};
    return a;
}

bool UiRenderer::changedAreas(int width, int height, std::vector<Area>& areas,
                              std::size_t& firstChange) const {
    // Few areas, each drawn with every quad: more would cost more in draws than they save.
    constexpr std::size_t kMostAreas = 4;
    auto add = [&](Area a) {
        if (a.x0 >= a.x1 || a.y0 >= a.y1) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = areas.begin(); it != areas.end(); ++it) {
                if (it->x0 > a.x1 || a.x0 > it->x1 || it->y0 > a.y1 || a.y0 > it->y1) continue;
                a = {std::min(a.x0, it->x0), std::min(a.y0, it->y0), std::max(a.x1, it->x1),
                     std::max(a.y1, it->y1)};
                areas.erase(it);
                merged = true;
                break;
            }
        }
        areas.push_back(a);
    };
    const std::size_t was = drawnQuads_.size(), now = quads_.size();
    auto same = [&](std::size_t before, std::size_t after) {
        return drawnQuads_[before] == quads_[after] &&
               std::memcmp(&drawnVertices_[before * 4], &vertices_[after * 4],
                           4 * sizeof(Vertex)) == 0;
    };
    firstChange = now;
    if (was == now) {
        for (std::size_t q = 0; q < now; ++q) {
            if (same(q, q)) continue;
            firstChange = std::min(firstChange, q);
            add(areaOf(&drawnVertices_[q * 4], width, height));
            add(areaOf(&vertices_[q * 4], width, height));
        }
    } else {
        // Quads came or went (a text changed length, a widget showed): what lies between the
        // common start and the common end is new.
        std::size_t head = 0, tail = 0;
        while (head < std::min(was, now) && same(head, head)) ++head;
        while (tail < std::min(was, now) - head && same(was - 1 - tail, now - 1 - tail)) ++tail;
        firstChange = head;
        for (std::size_t q = head; q < was - tail; ++q)
            add(areaOf(&drawnVertices_[q * 4], width, height));
        for (std::size_t q = head; q < now - tail; ++q)
            add(areaOf(&vertices_[q * 4], width, height));
    }
    if (areas.size() > kMostAreas) {
        Area all = areas.front();
        for (const Area& a : areas)
            all = {std::min(all.x0, a.x0), std::min(all.y0, a.y0), std::max(all.x1, a.x1),
                   std::max(all.y1, a.y1)};
        areas = {all};
    }
    long changed = 0;
    for (const Area& a : areas) changed += static_cast<long>(a.x1 - a.x0) * (a.y1 - a.y0);
    return changed * 10 < static_cast<long>(width) * height * 7;
}

bool UiRenderer::covers(const Vertex (&v)[4], Vec2 screen) {
    if (v[0].mode > 1.5f || v[0].radius != 0.f) return false;
    const bool upright = v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y &&
                         v[3].x == v[0].x && v[0].x < v[1].x && v[0].y < v[3].y;
    // The quad reaches a pixel past its rect, for the rim: inside the rect no edge shows.
    return upright && v[0].x + 1.f <= 0.f && v[0].y + 1.f <= 0.f && v[2].x - 1.f >= screen.x &&
           v[2].y - 1.f >= screen.y;
}

std::size_t UiRenderer::hidden(Color& back) const {
    // An opaque one (a background) hides every quad before it, and is itself a clear: filling
    // a screen costs a software rasteriser most of a frame.
    for (std::size_t q = quads_.size(); q-- > 0;) {
        const Vertex& v = vertices_[q * 4];
        if (quads_[q].kind != kCover || v.color[3] != 255) continue;
        back = Color(v.color[0], v.color[1], v.color[2], 255.f) / 255.f;
        return q + 1;
    }
    return 0;
}

void UiRenderer::submit(const std::vector<Area>* areas, int width, int height, std::size_t from,
                        std::size_t to) {
    if (font_ && font_->fields().dirty) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        upload(font_->fields());
    }
    if (font_ && font_->coverage().dirty) {
        glBindTexture(GL_TEXTURE_2D, coverage_);
        upload(font_->coverage());
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    blendInterface(false);
    bool blendingPremultiplied = false;
    for (GlProgram& p : programs_) {
        p.use();
        glUniform2f(p.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    }
    if (swatches_ != uploadedSwatches_) {
        std::uint32_t texels[kPaletteSide * kPaletteSide] = {};
        std::copy(swatches_.begin(), swatches_.end(), texels);
        glBindTexture(GL_TEXTURE_2D, palette_);
        uploadRgba(kPaletteSide, kPaletteSide, reinterpret_cast<const std::uint8_t*>(texels));
        uploadedSwatches_.assign(swatches_.begin(), swatches_.end());
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, palette_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // Every quad is two triangles of its own four corners: one index list serves all frames.
    const std::size_t quads = std::min(to, quads_.size());
    if (indices_.size() < quads * 6) {
        indices_.clear();
        for (std::uint32_t q = 0; q < quads * 2; ++q)
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(q * 4 + i);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                     indices_.data(), GL_STATIC_DRAW);
    }
    const std::size_t passes = areas ? areas->size() : 1;
    if (areas)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        if (areas) {
            const Area& a = (*areas)[pass];
            glScissor(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0);
        }
        // One draw per run of quads drawn alike, in order.
        for (std::size_t first = from; first < quads;) {
            std::size_t end = first + 1;
            while (end < quads && quads_[end] == quads_[first]) ++end;
            const Kind kind = quads_[first].kind;
            programs_[flat_ || kind == kFlat ? kCover : kind].use();
            const bool premultiplied = kind == kText && !flat_;
            if (premultiplied) {
                const std::uint32_t c = quads_[first].color;
                glUniform4f(textColor_, static_cast<float>(c & 0xff) / 255.f,
                            static_cast<float>(c >> 8 & 0xff) / 255.f,
                            static_cast<float>(c >> 16 & 0xff) / 255.f,
                            static_cast<float>(c >> 24) / 255.f);
            }
            if (premultiplied != blendingPremultiplied) {
                blendingPremultiplied = premultiplied;
                blendInterface(premultiplied);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, quads_[first].texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * 6 * sizeof(std::uint32_t)));
            ++drawCalls_;
            first = end;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void UiRenderer::drawObject(const Object& o, const glm::mat3& parent, float scale, const Frame& f) {
    if (!o.shown()) return;
    const Rect rect = UiLayout::screenRect(o, f.screen);
    const UiRect* layout = o.get<UiRect>();
    glm::mat3 xf = parent;
    if (layout) {
        scale *= std::abs(UiLayout::ownScale(o, f.screen).y);
        const float angle = screenAngle(o);
        if (std::abs(angle) > 1e-5f)
            xf = parent * rotationAbout(rect.min + rect.size() * layout->pivot, angle);
    }
    if (const Image* image = o.get<Image>(); image && layout)
        drawImage(o, *image, rect, xf, scale, f);
    if (const Text* text = o.get<Text>(); text && layout && !text->text.empty())
        drawText(*text, rect, xf, scale, f);
    for (const auto& child : o.children()) drawObject(*child, xf, scale, f);
}

void UiRenderer::drawImage(const Object& o, const Image& image, const Rect& rect,
                           const glm::mat3& xf, float scale, const Frame& f) {
    Color color = image.color;
    if (const Button* b = o.get<Button>())
        color *= !b->interactable ? b->disabledTint : b->pressed() ? b->pressedTint : b->normalTint;
    const Vec2 half = rect.size() * 0.5f;
    if (color.a <= 0.f || half.x <= 0.f || half.y <= 0.f) return;
    if (image.fillMethod != FillMethod::None && image.fillAmount <= 0.f) return;

    float mode = 0.f, radius = 0.f, ring = 0.f;
    const float shortest = std::min(half.x, half.y);
    switch (image.shape) {
        case Shape::Rect:
            break;
        case Shape::RoundedRect:
            mode = 1.f;
            radius = std::clamp(image.cornerRadius * f.canvasScale * scale, 0.f, shortest);
            break;
        case Shape::Circle:
            mode = 2.f;
            break;
        case Shape::Ring:
            mode = 3.f;
            ring = std::clamp(image.ringThickness, 0.f, 1.f) * shortest;
            break;
    }
    const float method = static_cast<float>(static_cast<int>(image.fillMethod));
    const float amount =
        image.fillMethod == FillMethod::None ? 1.f : std::clamp(image.fillAmount, 0.f, 1.f);
    const Vec2 centre = rect.center();
    const Vec2 grown = half + Vec2(1.f);  // one pixel more, for the anti-aliased rim
    auto corner = [&](Vec2 local) -> Vertex {
        const Vec2 p = apply(xf, centre + local);
        const Vec2 uv = (local + half) / (2.f * half);
        return {p.x,
                p.y,
                uv.x,
                uv.y,
                local.x,
                local.y,
                half.x,
                half.y,
                {byte(color.r), byte(color.g), byte(color.b), byte(color.a)},
                mode,
                radius,
                ring,
                amount,
                method,
                image.fillClockwise ? 1.f : 0.f,
                0.f,
                image.texture ? 1.f : 0.f};
    };
    Vertex q[4];
    const Vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    for (int i = 0; i < 4; ++i) q[i] = corner(corners[i] * grown);
    const Vec2* upright = xf == glm::mat3(1.f) ? &centre : nullptr;
    // Where no edge or fill shows, an image is its texture alone (a ring has no such inside);
    // a plain shape its colour alone, a ring's hole nothing.
    const Kind rim = mode > 1.5f ? kRound : kBox;
    if (image.texture || image.fillMethod != FillMethod::None) {
        // Drawn no smaller than its texels, a texture needs no smaller levels: one without them
        // is what a software rasteriser's 2D path samples.
        const bool magnified = image.texture && 2.f * half.x >= image.texture->width &&
                               2.f * half.y >= image.texture->height;
        const GLuint texture = !image.texture ? f.renderer->whiteTexture()
                               : magnified    ? f.renderer->levelTexture(image.texture)
                                              : f.renderer->texture(image.texture);
        if (image.fillMethod != FillMethod::None || mode > 2.5f ||
            !pushSplit(q[0], half, corner, kImages, kPicture, texture, upright))
            push(q, kImages, texture);
    } else if (covers(q, f.screen)) {
        push(q, kCover);
    } else if (!pushSplit(q[0], half, corner, rim, kSolid, 0, upright)) {
        push(q, rim);
    }
}

template <typename Corner>
bool UiRenderer::pushSplit(const Vertex& whole, Vec2 half, Corner corner, Kind rim, Kind inside,
                           GLuint texture, const Vec2* upright) {
    // A smaller inside saves less than its extra quads cost.
    constexpr float kLeast = 16.f;
    const bool round = whole.mode > 1.5f, isRing = whole.mode > 2.5f;
    // The shape as a box of half size h with round corners: its rim reaches a pixel past the
    // corners of radius r about c, its inside a pixel short of those of radius ri about ci
    // (at least a pixel: a square corner's inside is a pixel in, its rim a pixel out).
    const float shortest = std::min(half.x, half.y);
    const Vec2 h = round ? Vec2(shortest) : half;
    const float r = round ? shortest : whole.radius, ri = std::max(r, 1.f);
    const Vec2 c = h - r, ci = h - ri;
    if (2.f * (std::min(h.x, h.y) - 1.f) < kLeast || ci.x < 0.f || ci.y < 0.f) return false;
    auto outer = [&](float y) {  // how far across the rim reaches at height |y|
        if (y <= c.y) return h.x + 1.f;
        const float dy = y - c.y;
        return c.x + std::sqrt(std::max((r + 1.f) * (r + 1.f) - dy * dy, 0.f));
    };
    auto within = [&](float y) {  // how far across the inside reaches, -1 where it does not
        if (isRing) return -1.f;
        if (y <= ci.y) return h.x - 1.f;
        const float dy = y - ci.y;
        return dy > ri - 1.f ? -1.f : ci.x + std::sqrt((ri - 1.f) * (ri - 1.f) - dy * dy);
    };
    // A ring's hole, a pixel inside its inner edge, is not drawn at all.
    const float hole = isRing ? shortest - whole.ring - 1.f : -1.f;
    auto holeAt = [&](float y) { return y >= hole ? -1.f : std::sqrt(hole * hole - y * y); };
    // A software rasteriser shades blocks of 4x4 pixels: upright, the pieces meet on that grid,
    // so no block is shaded by two of them. `axis` 0 snaps a local x, 1 a local y.
    auto snap = [&](float v, int axis, bool up) {
        if (!upright) return v;
        const float o = (*upright)[axis];
        return (up ? std::ceil((o + v) * 0.25f) : std::floor((o + v) * 0.25f)) * 4.f - o;
    };
    auto quad = [&](Vec2 lo, Vec2 hi, Kind kind) {
        if (lo.x >= hi.x || lo.y >= hi.y) return;
        Vertex q[4] = {corner(lo), corner({hi.x, lo.y}), corner(hi), corner({lo.x, hi.y})};
        if ((kind == kSolid || kind == kPicture) && !paint(q))
            kind = kind == kSolid ? kFlat : kImages;
        push(q, kind, texture);
    };
    // Row bands, top to bottom: the straight middle in one, the round corners in bands even in
    // angle (so each band's rim is about as wide as it is high), the straight edges in one.
    const float arc = ri - 1.f;
    const int arcs = arc > 0.f ? std::clamp(static_cast<int>(std::ceil(arc / 6.f)), 1, 24) : 0;
    std::array<float, 2 * 24 + 4> edges;
    std::size_t n = 0;
    // Each edge moves towards the middle, so a band's inside stays inside the shape.
    auto edge = [&](float y, bool last = false) {
        if (n > 0 && !last) y = snap(y, 1, y < 0.f);
        if (n == 0 || y > edges[n - 1]) edges[n++] = y;
    };
    edge(-h.y - 1.f);
    for (int k = arcs; k > 0; --k) edge(-ci.y - arc * std::sin(1.5707963f * k / arcs));
    edge(-ci.y);
    edge(ci.y);
    for (int k = 1; k <= arcs; ++k) edge(ci.y + arc * std::sin(1.5707963f * k / arcs));
    edge(h.y + 1.f, true);
    // In each band: the widest the rim reaches, the least the inside or the hole do. The pieces
    // share their edges exactly, so every pixel is drawn once; in the inner ones the rim's
    // coverage is 1 (its distance at most -1). Apart, they may go in any order: all of the
    // rim, then the inside, batch into two draws.
    for (const Kind kind : {rim, inside}) {
        for (std::size_t b = 0; b + 1 < n; ++b) {
            const float y0 = edges[b], y1 = edges[b + 1];
            const float nearest = y0 < 0.f && y1 > 0.f ? 0.f : std::min(std::abs(y0), std::abs(y1));
            const float farthest = std::max(std::abs(y0), std::abs(y1));
            const float out = outer(nearest), in = within(farthest);
            // What is left open between the rims: the inside, or a ring's hole.
            const float open = in > 0.f ? in : isRing ? holeAt(farthest) : -1.f;
            const float lo = open > 0.f ? snap(-open, 0, true) : 0.f;
            const float hi = open > 0.f ? snap(open, 0, false) : 0.f;
            if (kind != rim) {
                if (in > 0.f) quad({lo, y0}, {hi, y1}, inside);
            } else if (lo < hi) {
                quad({-out, y0}, {lo, y1}, rim);
                quad({hi, y0}, {out, y1}, rim);
            } else {
                quad({-out, y0}, {out, y1}, rim);
            }
        }
    }
    return true;
}

void UiRenderer::layout(const Text& text, float px, float wrap) {
    const float k = px / FontAtlas::kBaseSize;
    const bool bold = text.bold;
    chars_ = FontAtlas::decode(text.text);
    const auto& chars = chars_;
    // Greedy word wrap at the rect's width; explicit line breaks always break.
    auto advance = [&](std::size_t i, std::size_t lineStart) {
        return font_->advance(chars[i], bold) * k +
               (i > lineStart ? font_->kerning(chars[i - 1], chars[i], bold) * k : 0.f);
    };
    lines_.clear();
    std::size_t lineStart = 0, lastSpace = std::string::npos;
    float width = 0.f, widthAtSpace = 0.f;
    for (std::size_t i = 0; i <= chars.size(); ++i) {
        if (i == chars.size() || chars[i] == U'\n') {
            lines_.push_back({lineStart, i, width});
            lineStart = i + 1;
            lastSpace = std::string::npos;
            width = 0.f;
            continue;
        }
        float adv = advance(i, lineStart);
        if (chars[i] == U' ') {
            lastSpace = i;
            widthAtSpace = width;
        } else if (wrap > 0.f && width + adv > wrap + 0.5f && lastSpace != std::string::npos) {
            lines_.push_back({lineStart, lastSpace, widthAtSpace});
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
            width = 0.f;
            for (std::size_t j = lineStart; j < i; ++j) width += advance(j, lineStart);
            adv = advance(i, lineStart);
        }
        width += adv;
    }
}

bool UiRenderer::rasterised(bool bold, int key, bool shadowed, bool make) {
    bool digits = false;
    for (char32_t c : chars_) {
        if (c == U'\n' || font_->bitmap(c, bold, key, shadowed)) continue;
        if (!make || !font_->rasterise(c, bold, key, shadowed)) return false;
        digits = digits || (c >= U'0' && c <= U'9');
    }
    // A number at a size is soon another (a timer, a count): all ten digits come at once.
    if (digits)
        for (char32_t c = U'0'; c <= U'9'; ++c) font_->rasterise(c, bold, key, shadowed);
    return true;
}

void UiRenderer::drawText(const Text& text, const Rect& rect, const glm::mat3& xf, float scale,
                          const Frame& f) {
    if (!font_) return;
    const float px = text.fontSize * f.canvasScale * scale;
    if (px < 1.f || text.color.a <= 0.f) return;
    const float k = px / FontAtlas::kBaseSize;
    const bool bold = text.bold;
    layout(text, px, rect.size().x);
    const auto& chars = chars_;
    const FontAtlas::Metrics& m = font_->metrics(bold);

    const float lineHeight = m.lineHeight * k;
    const float block = lineHeight * static_cast<float>(lines_.size());
    const float top =
        rect.center().y - block * 0.5f + (lineHeight - (m.ascent + m.descent) * k) * 0.5f;
    const Vec2 shadowOffset = FontAtlas::shadowOffset(px);
    const Color shadowColor{0.f, 0.f, 0.f, FontAtlas::kShadowAlpha * text.color.a};
    auto lineStart = [&](const Line& line) {
        if (text.align == TextAlign::Center) return rect.center().x - line.width * 0.5f;
        if (text.align == TextAlign::Right) return rect.max.x - line.width;
        return rect.min.x;
    };

    // Upright text draws from the coverage atlas. A text whose size changed since the frame
    // before (a label growing in) draws from the nearest of a few sizes a twelfth of an octave
    // apart, stretched a little, rather than making every size it passes; the distance fields
    // (dear to make) are left for turned text and the largest.
    int key = FontAtlas::sizeKey(px);
    if (lastSize_.size() > 4096) lastSize_.clear();  // texts come and go; keys are only kept
    // A text not drawn the frame before (or freed, another now where it was) is new.
    Drawn& last = lastSize_.try_emplace(&text, Drawn{key, 0}).first->second;
    const bool steady = last.frame + 1 != frames_ || last.key == key;
    last = {key, frames_};
    float stretch = 1.f;
    if (!steady) {
        key = FontAtlas::sizeKey(std::exp2(std::round(std::log2(px) * 12.f) / 12.f));
        stretch = px * 8.f / static_cast<float>(key);
    }
    // Past this a few glyphs would fill the atlas (a title on a splash screen is ~150 pixels
    // at 720 lines, ~220 at 1080); the fields scale up as sharp.
    constexpr float kLargestRasterised = 256.f;
    if (coverageText_ && xf == glm::mat3(1.f) && px <= kLargestRasterised &&
        rasterised(bold, key, text.shadow, true)) {
        // One quad a glyph, its shadow drawn in it.
        for (std::size_t l = 0; l < lines_.size(); ++l) {
            const Line& line = lines_[l];
            float x = lineStart(line);
            float baseline = top + m.ascent * k + lineHeight * static_cast<float>(l);
            if (steady) baseline = std::round(baseline);
            for (std::size_t i = line.begin; i < line.end; ++i) {
                if (i > line.begin) x += font_->kerning(chars[i - 1], chars[i], bold) * k;
                const FontAtlas::Bitmap& b = *font_->bitmap(chars[i], bold, key, text.shadow);
                if (b.w > 0)
                    coverageQuad(Vec2(steady ? std::round(x) : x, baseline), b, stretch,
                                 text.color);
                x += font_->advance(chars[i], bold) * k;
            }
        }
        return;
    }

    for (int pass = text.shadow ? 0 : 1; pass < 2; ++pass) {
        // The fields reach kPadding base pixels past a glyph; what the shader draws ends sooner
        // (the shadow's soft edge ~3.2 out, a sharp edge within a pixel, and a texel for the
        // filtering): the quads stop there, so fewer pixels run it for nothing.
        const float reach = pass == 0 ? 4.8f : 1.5f + 1.f / k;
        const float trim = std::max(0.f, static_cast<float>(FontAtlas::kPadding) - reach);
        for (std::size_t l = 0; l < lines_.size(); ++l) {
            const Line& line = lines_[l];
            float x = lineStart(line);
            const float baseline = top + m.ascent * k + lineHeight * static_cast<float>(l);
            for (std::size_t i = line.begin; i < line.end; ++i) {
                if (i > line.begin) x += font_->kerning(chars[i - 1], chars[i], bold) * k;
                const FontAtlas::Glyph& g = font_->glyph(chars[i], bold);
                if (g.size.x > 0.f) {
                    Vec2 at = Vec2(x, baseline) + (g.offset + trim) * k;
                    if (pass == 0) at += shadowOffset;
                    const Vec2 uvTrim = (g.uvMax - g.uvMin) / g.size * trim;
                    glyphQuad(xf, at, (g.size - 2.f * trim) * k, g.uvMin + uvTrim, g.uvMax - uvTrim,
                              pass == 0 ? shadowColor : text.color, pass == 0 ? 0.2f : 0.f);
                }
                x += g.advance * k;
            }
        }
    }
}

float UiRenderer::lineWidth(std::string_view text, float pixelSize, bool bold) {
    if (!font_) return 0.f;
    const float k = pixelSize / FontAtlas::kBaseSize;
    const auto chars = FontAtlas::decode(text);
    float width = 0.f;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i > 0) width += font_->kerning(chars[i - 1], chars[i], bold) * k;
        width += font_->advance(chars[i], bold) * k;
    }
    return width;
}

void UiRenderer::coverageQuad(Vec2 pen, const FontAtlas::Bitmap& box, float stretch, Color c) {
    const FontAtlas::Sheet& sheet = font_->coverage();
    const Vec2 atlas(static_cast<float>(sheet.width), static_cast<float>(sheet.height));
    const Vec2 texels(static_cast<float>(box.w), static_cast<float>(box.h));
    const Vec2 size = texels * stretch;
    const Vec2 topLeft =
        pen + Vec2(static_cast<float>(box.left), static_cast<float>(box.top)) * stretch;
    const Vec2 uvMin = Vec2(static_cast<float>(box.x), static_cast<float>(box.y)) / atlas;
    const Vec2 corners[4] = {topLeft, topLeft + Vec2(size.x, 0.f), topLeft + size,
                             topLeft + Vec2(0.f, size.y)};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 uv = uvMin + (corners[i] - topLeft) / stretch / atlas;
        q[i] = {corners[i].x, corners[i].y, uv.x,
                uv.y,         0.f,          0.f,
                1.f,          1.f,          {byte(c.r), byte(c.g), byte(c.b), byte(c.a)},
                kGlyphMode,   0.f,          0.f,
                1.f,          0.f,          1.f,
                0.f,          0.f};
    }
    // The atlas is premultiplied, so is the colour it is drawn in.
    push(q, kText, coverage_, packed(Color(Vec3(c) * c.a, c.a)));
}

void UiRenderer::glyphQuad(const glm::mat3& xf, Vec2 topLeft, Vec2 size, Vec2 uvMin, Vec2 uvMax,
                           Color c, float softness) {
    const Vec2 corners[4] = {topLeft, topLeft + Vec2(size.x, 0.f), topLeft + size,
                             topLeft + Vec2(0.f, size.y)};
    const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = apply(xf, corners[i]);
        q[i] = {p.x,        p.y, uvs[i].x,
                uvs[i].y,   0.f, 0.f,
                1.f,        1.f, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)},
                kGlyphMode, 0.f, 0.f,
                1.f,        0.f, 1.f,
                softness,   0.f};
    }
    push(q, kGlyphs);
}

void UiRenderer::push(const Vertex (&quad)[4], Kind kind, GLuint texture, std::uint32_t color) {
    vertices_.insert(vertices_.end(), quad, quad + 4);
    quads_.push_back({texture, kind, color});
}

bool UiRenderer::paint(Vertex (&quad)[4]) {
    // In the order uploadRgba stores its texels.
    const std::uint8_t* c = quad[0].color;
    const bool blueFirst = epoxy_is_desktop_gl();
    const std::uint8_t texel[4] = {c[blueFirst ? 2 : 0], c[1], c[blueFirst ? 0 : 2], c[3]};
    std::uint32_t swatch;
    std::memcpy(&swatch, texel, sizeof swatch);
    auto at = std::find(swatches_.begin(), swatches_.end(), swatch);
    if (at == swatches_.end()) {
        if (swatches_.size() == static_cast<std::size_t>(kPaletteSide * kPaletteSide)) return false;
        at = swatches_.insert(at, swatch);
    }
    const int i = static_cast<int>(at - swatches_.begin());
    const float u = (static_cast<float>(i % kPaletteSide) + 0.5f) / kPaletteSide;
    const float v = (static_cast<float>(i / kPaletteSide) + 0.5f) / kPaletteSide;
    for (Vertex& corner : quad) corner.lx = u, corner.ly = v;
    return true;
}

void UiRenderer::batch() {
    runs_.clear();
    runOf_.clear();
    bool moved = false;
    for (std::size_t q = 0; q < quads_.size(); ++q) {
        const Vertex* v = &vertices_[q * 4];
        Box box{v[0].x, v[0].y, v[0].x, v[0].y};
        for (int i = 1; i < 4; ++i) box = box.with({v[i].x, v[i].y, v[i].x, v[i].y});
        // Drawn earlier, past runs it does not overlap, it paints the same pixels.
        std::size_t into = runs_.size();
        for (std::size_t r = runs_.size(); r-- > 0;) {
            if (runs_[r].state == quads_[q]) {
                into = r;
                break;
            }
            if (runs_[r].box.overlaps(box)) break;
        }
        if (into == runs_.size()) {
            runs_.push_back({quads_[q], box, 0});
        } else {
            moved = moved || into + 1 < runs_.size();
            runs_[into].box = runs_[into].box.with(box);
        }
        ++runs_[into].count;
        runOf_.push_back(into);
    }
    if (!moved) return;
    // Each run's quads in their order, the runs in theirs.
    std::size_t at = 0;
    for (Run& r : runs_) {
        const std::size_t n = r.count;
        r.count = at;  // from here on, where its next quad goes
        at += n;
    }
    sortedVertices_.resize(vertices_.size());
    sortedQuads_.resize(quads_.size());
    for (std::size_t q = 0; q < quads_.size(); ++q) {
        const std::size_t to = runs_[runOf_[q]].count++;
        std::copy_n(&vertices_[q * 4], 4, &sortedVertices_[to * 4]);
        sortedQuads_[to] = quads_[q];
    }
    vertices_.swap(sortedVertices_);
    quads_.swap(sortedQuads_);
}

}  // namespace lumi::desktop
