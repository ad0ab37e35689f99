#include "desktop/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string_view>
#include <tuple>

#include "desktop/shaders.hpp"
#include "desktop/ui_renderer.hpp"
#include "engine/engine.hpp"
#include "engine/physics/body.hpp"
#include "engine/procedural_mesh.hpp"

namespace lumi::desktop {

namespace {

void deleteTexture(GLuint& id) {
    if (id) glDeleteTextures(1, &id);
    id = 0;
}
void deleteRenderbuffer(GLuint& id) {
    if (id) glDeleteRenderbuffers(1, &id);
    id = 0;
}
void deleteFramebuffer(GLuint& id) {
    if (id) glDeleteFramebuffers(1, &id);
    id = 0;
}

bool complete() {
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The six planes of a view-projection, each as (normal, distance) facing inwards.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1],
                          t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& plane : p) plane /= glm::length(Vec3(plane));
    return p;
}

bool boxVisible(const std::array<Vec4, 6>& planes, Vec3 centre, Vec3 extent) {
    for (const Vec4& p : planes) {
        const Vec3 n(p);
        const float reach = glm::dot(glm::abs(n), extent);
        if (glm::dot(n, centre) + p.w + reach < 0.f) return false;
    }
    return true;
}

Vec3 rgb(Color c) {
    return Vec3(c.r, c.g, c.b);
}

// Whether a texture is opaque and varies by a quarter of the range at most in every channel: a
// grain (asphalt, grass, concrete), not a pattern with edges (stripes, markings, lettering).
bool grainOnly(const Texture& t) {
    std::array<std::uint8_t, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
    for (std::size_t i = 0; i < t.rgba.size(); ++i) {
        lo[i % 4] = std::min(lo[i % 4], t.rgba[i]);
        hi[i % 4] = std::max(hi[i % 4], t.rgba[i]);
    }
    return lo[3] == 255 && hi[0] - lo[0] <= 64 && hi[1] - lo[1] <= 64 && hi[2] - lo[2] <= 64;
}

// Whether a texture has pixels to draw with (without, surfaces show their tint alone).
bool hasPixels(const Texture* t) {
    return t && t->width > 0 && t->height > 0 &&
           t->rgba.size() >= static_cast<std::size_t>(t->width) * t->height * 4;
}

// Reads a framebuffer into a texture, row 0 at the top.
std::shared_ptr<Texture> readBack(GLuint fbo, int width, int height, bool opaque) {
    auto out = std::make_shared<Texture>();
    out->width = width;
    out->height = height;
    out->rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<std::uint8_t> rows(out->rgba.size());
    glFinish();  // every frame drawn so far, whatever the driver would otherwise wait for
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.data() + (height - 1 - y) * stride, stride, out->rgba.data() + y * stride);
    if (opaque)
        for (std::size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    out->touch();
    return out;
}

}  // namespace

void allocatePicture(int width, int height, bool multisampled) {
    // A multisampled picture resolves only into the same internal format.
    if (epoxy_is_desktop_gl() && !multisampled)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
}

// --- buffers ---

bool RenderBuffers::ensure(int w, int h, int wantedSamples, bool withDepth) {
    if (resolveFbo && w == width && h == height && wantedSamples == requested) {
        if (samples == 0 && withDepth != (depth != 0)) {
            // Only the depth comes or goes: the picture stays.
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            if (withDepth)
                attachDepth();
            else {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                deleteRenderbuffer(depth);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        return true;
    }
    release();
    ++builds;
    width = w;
    height = h;
    requested = wantedSamples;
    glGenTextures(1, &resolved);
    glBindTexture(GL_TEXTURE_2D, resolved);
    allocatePicture(w, h, wantedSamples > 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved, 0);

    // Depths as floats: a software rasteriser then tests them as they are, not turned to 24-bit
    // integers and back, for the same picture.
    samples = wantedSamples;
    if (samples > 0) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT32F, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (!complete()) {  // no multisampling here: draw straight into the resolved buffer
            deleteFramebuffer(fbo);
            deleteRenderbuffer(color);
            deleteRenderbuffer(depth);
            samples = 0;
        }
    }
    if (samples == 0) {
        fbo = resolveFbo;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (withDepth) attachDepth();
    }
    const bool ok = complete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) release();
    return ok;
}

void RenderBuffers::attachDepth() {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void RenderBuffers::resolve() const {
    if (samples == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderBuffers::release() {
    if (fbo != resolveFbo) deleteFramebuffer(fbo);
    fbo = 0;
    deleteFramebuffer(resolveFbo);
    deleteRenderbuffer(color);
    deleteRenderbuffer(depth);
    deleteTexture(resolved);
    width = height = samples = 0;
    requested = -1;
}

// --- the renderer ---

Renderer::Renderer(Log& log, bool gles) : log_(log), gles_(gles) {}

std::unique_ptr<Renderer> Renderer::create(Log& log, bool gles, RenderPreset preset) {
    auto r = std::unique_ptr<Renderer>(new Renderer(log, gles));
    if (!r->init(preset)) return nullptr;
    return r;
}

bool Renderer::init(RenderPreset preset) {
    const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device_ = device ? device : "";
    software_ = isSoftwareRasteriser(device_);
    // The two extremes must build; the others are checked when first used.
    if (!surfaceProgram(kEveryFeature) || !surfaceProgram(0) ||
        !depth_.build("shadow",
                      std::string(shaders::kPlacement) + std::string(shaders::kDepthVertex),
                      shaders::kDepthFragment, gles_, log_) ||
        !sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, gles_, log_) ||
        !sunGlow_.build("sun glow", shaders::kSkyVertex, shaders::kSkyFragment, gles_, log_,
                        "#define GLOW\n"))
        return false;
    // Checked, not kept: a course may never draw either, and each keeps a megabyte or more.
    for (unsigned flags : {kEveryFeature, 0u}) {
        SurfaceProgram& p = surfaces_[flags];
        p.program.release();
        p.tried = p.built = false;
    }
    glGenBuffers(1, &viewBlock_);
    glGenBuffers(1, &instanceBuffer_);
    makeSky();

    glFrontFace(GL_CW);  // see makeView: the mirrored view turns the meshes' winding around
    glGenVertexArrays(1, &emptyVao_);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    setPreset(preset);
    // A software rasteriser (CI, machines without a GPU) samples anisotropically at a high
    // price; trilinear mipmaps keep the markings clean there.
    if (!software_ && (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                       epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy_);
        anisotropy_ = std::min(anisotropy_, 8.f);
    }
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // Where multisampling is missing, FXAA smooths the edges. A software rasteriser could
    // multisample, but at more than the cost of the whole scene, and even FXAA costs it a
    // fifth of the frame: there only screenshots are smoothed (see DesktopHost::writeScreenshot).
    if (software_ || maxSamples_ < 2) {
        wantedSamples_ = 0;
        postAntialias_ = !software_;
    }
    log_.info("desktop: edges smoothed by {}{}",
              postAntialias_        ? std::string("FXAA")
              : samplesWanted() > 0 ? fmt::format("{}x multisampling", samplesWanted())
                                    : std::string("FXAA in screenshots only"),
              software_ ? " (software rasteriser; no anisotropic filtering)" : "");
    ui_ = UiRenderer::create(log_, gles_);
    return ui_ != nullptr;
}

void Renderer::setPreset(RenderPreset wanted) {
    const RenderPreset chosen = chooseRenderPreset(wanted, device_);
    if (shadowSize_ > 0 && chosen == preset_) return;
    preset_ = chosen;
    // Another preset may draw other meshes (see drawn): every renderer is seen afresh.
    for (auto* list : {&batches_, &casterBatches_}) {
        for (auto& b : *list) release(b->gpu);
        list->clear();
    }
    live_.clear();
    tracked_.clear();
    mergedCount_ = 0;
    stillDirty_ = true;
    log_.info("desktop: render preset {} (asked for {}, on {})", renderPresetName(chosen),
              renderPresetName(wanted), device_);
    // A software rasteriser fills a quarter of the texels, and compares once per pixel; its
    // preset halves the map again. The map spans a quarter more than the view's sphere (see
    // renderShadows), with as many more texels.
    const int side = chosen == RenderPreset::Software ? 512 : software_ ? 1024 : 2048;
    // Made when a view first casts shadows: until then (the splash, menus without a sun) they
    // would only take memory.
    shadowSize_ = side * 5 / 4;
    shadowMapsFailed_ = false;
    deleteTexture(shadowMap_);
    deleteFramebuffer(shadowFbo_);
    deleteTexture(stillMap_);
    deleteFramebuffer(stillFbo_);
}

bool Renderer::shadowMapsReady() {
    if (!shadowFbo_ && !shadowMapsFailed_) {
        makeShadowMaps(shadowSize_);
        shadowMapsFailed_ = !shadowFbo_;
    }
    return shadowFbo_ != 0;
}

void Renderer::makeShadowMaps(int size) {
    shadowRegion_ = {};
    stillDirty_ = true;
    movedRect_ = {0, 0, 0, 0};
    // The map sampled (still casters and moving ones), and the still casters alone. 16 bits
    // resolve the light's depth to millimetres, finer than the compare's bias, in half the
    // memory of floats; but a software rasteriser turns each of them into a float per texel
    // compared, which at full quality (four times the texels of the software preset's map, and
    // twice the pixels) costs more than the memory saved is worth.
    const bool floats = preset_ == RenderPreset::Full;
    for (auto [map, fbo] : {std::pair{&shadowMap_, &shadowFbo_}, {&stillMap_, &stillFbo_}}) {
        glGenTextures(1, map);
        glBindTexture(GL_TEXTURE_2D, *map);
        glTexImage2D(GL_TEXTURE_2D, 0, floats ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT16, size,
                     size, 0, GL_DEPTH_COMPONENT, floats ? GL_FLOAT : GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *map, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (!complete()) {
            log_.line("desktop: the shadow map framebuffer is incomplete; shadows are off");
            deleteFramebuffer(shadowFbo_);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Renderer::SurfaceProgram* Renderer::surfaceProgram(unsigned flags) {
    if (!(flags & kLit)) flags &= kFogged | kVertexFog | kTextured;
    if (!(flags & kShadowed)) flags &= ~kUnfaded;
    if (!(flags & kFogged)) flags &= ~kVertexFog;
    // Each build keeps over a megabyte resident; the cheap lighting needs no build of its own
    // for a highlight or one normal (see shaders::kSurfaceVertex).
    if (flags & kCheap) flags &= ~(kSpecular | kFlat);
    SurfaceProgram& p = surfaces_[flags];
    if (p.tried) return p.built ? &p : nullptr;
    p.tried = true;
    ++work_.programBuilds;
    std::string prelude;
    if (flags & kLit) prelude += "#define LIT\n";
    if (flags & kShadowed) prelude += "#define SHADOWS\n";
    if (flags & kFogged) prelude += "#define FOG\n";
    if (flags & kVertexFog) prelude += "#define VERTEX_FOG\n";
    if (flags & kLights) prelude += "#define LIGHTS\n";
    if (flags & kSpecular) prelude += "#define SPECULAR\n";
    if (flags & kFlat) prelude += "#define FLAT\n";
    if (flags & kTextured) prelude += "#define TEXTURED\n";
    if (flags & kUnfaded) prelude += "#define UNFADED\n";
    if (software_) prelude += "#define ONE_TAP\n";
    if (flags & kCheap)
        prelude += fmt::format("#define CHEAP\n#define SPECULAR_FROM {:.4f}\n", kSpecularFrom);
    prelude += shaders::kViewBlock;
    const std::string name =
        fmt::format("surface ({}{}{}{}{}{}{}{})", flags & kLit ? "lit" : "unlit",
                    flags & kShadowed ? ", shadowed" : "", flags & kSpecular ? ", shiny" : "",
                    flags & kLights ? ", more lights" : "", flags & kFlat ? ", flat" : "",
                    flags & kFogged ? ", fogged" : "", flags & kTextured ? ", textured" : "",
                    flags & kCheap ? ", cheap" : "");
    const std::string vertex =
        std::string(shaders::kPlacement) + std::string(shaders::kSurfaceVertex);
    if (!p.program.build(name, vertex, shaders::kSurfaceFragment, gles_, log_, prelude))
        return nullptr;
    p.built = true;
    GlProgram& g = p.program;
    g.bindBlock("ViewBlock", 0);
    g.use();
    glUniform1i(g.uniform("uMainTex"), 0);
    glUniform1i(g.uniform("uShadowMap"), 1);
    p.transparent = g.uniform("uTransparent");
    p.lightCount = g.uniform("uLightCount");
    p.lightPosition = g.uniform("uLightPosition");
    p.lightColor = g.uniform("uLightColor");
    p.lightDirection = g.uniform("uLightDirection");
    p.fillCount = g.uniform("uFillCount");
    p.fillDirection = g.uniform("uFillDirection");
    p.fillColor = g.uniform("uFillColor");
    return &p;
}

int Renderer::siblings(unsigned flags, bool large, std::array<unsigned, 6>& out) const {
    if (!(flags & kLit)) {
        out[0] = flags;
        return 1;
    }
    int n = 0;
    const unsigned fixed = flags & ~(kLights | kShadowed | kUnfaded);
    for (unsigned lights : {0u, static_cast<unsigned>(kLights)}) {
        // None in the view to come into reach: no variant with them. One that reaches
        // everything (a directional fill lit per pixel): no variant without.
        if (lights && !pixelLights_ && !(flags & kLights)) continue;
        if (!lights && (flags & kLights) && everywhereLights_) continue;
        for (unsigned shadows :
             {0u, static_cast<unsigned>(kShadowed), static_cast<unsigned>(kShadowed | kUnfaded)})
            if ((!shadows || (viewFlags_ & kShadowed) || (flags & kShadowed)) &&
                (large || !(shadows & kUnfaded) || (flags & kUnfaded)))
                out[n++] = fixed | lights | shadows;
    }
    return n;
}

void Renderer::buildSiblings(unsigned flags, bool large) {
    std::array<unsigned, 6> all{};
    const int n = siblings(flags, large, all);
    for (int i = 0; i < n; ++i) surfaceProgram(all[i]);
}

Renderer::~Renderer() {
    if (submitted_) glDeleteSync(submitted_);
    ui_.reset();
    if (viewBlock_) glDeleteBuffers(1, &viewBlock_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    for (auto& [key, m] : meshes_) release(m);
    for (auto& b : batches_) release(b->gpu);
    for (auto& b : casterBatches_) release(b->gpu);
    release(skyDome_);
    release(sunCap_);
    for (auto* map : {&textures_, &levelTextures_})
        for (auto& [key, t] : *map)
            if (t.owned) deleteTexture(t.id);
    targets_.clear();
    frame_.release();
    capture_.release();
    scene_.release();
    smoothed_.release();
    deleteTexture(white_);
    deleteTexture(shadowMap_);
    deleteFramebuffer(shadowFbo_);
    deleteTexture(stillMap_);
    deleteFramebuffer(stillFbo_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

GLuint Renderer::texture(const std::shared_ptr<Texture>& t) {
    if (!hasPixels(t.get())) return white_;
    GpuTexture& e = textures_[t.get()];
    const bool stale = e.source.expired();
    if (e.id && !stale && (!e.owned || e.version == t->version)) return e.id;
    if (!e.owned || !e.id) {
        e.id = 0;
        glGenTextures(1, &e.id);
        e.owned = true;
    }
    e.source = t;
    e.version = t->version;
    ++textureUploads_;
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->rgba.data());
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t->smooth) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // A software rasteriser blends two levels at twice the price; for a grain without
        // edges (asphalt, grass) the nearer level alone shows no seam.
        glTexParameteri(
            GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
            software_ && grainOnly(*t) ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (anisotropy_ > 1.f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return e.id;
}

GLuint Renderer::levelTexture(const std::shared_ptr<Texture>& t) {
    const GLuint id = texture(t);
    const auto it = textures_.find(t.get());
    // A camera's picture is one level and blue first already; one not smoothed has one level.
    if (!software_ || !epoxy_is_desktop_gl() || it == textures_.end() || !it->second.owned ||
        !t->smooth)
        return id;
    GpuTexture& e = levelTextures_[t.get()];
    if (e.id && !e.source.expired() && e.version == t->version) return e.id;
    if (!e.id) glGenTextures(1, &e.id);
    e.source = t;
    e.version = t->version;
    ++textureUploads_;
    // A copy for the upload alone: kept, it would hold the largest picture's size for good.
    std::vector<std::uint8_t> blueFirst(t->rgba.size());
    for (std::size_t i = 0; i + 3 < t->rgba.size(); i += 4) {
        blueFirst[i] = t->rgba[i + 2];
        blueFirst[i + 1] = t->rgba[i + 1];
        blueFirst[i + 2] = t->rgba[i];
        blueFirst[i + 3] = t->rgba[i + 3];
    }
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 blueFirst.data());
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return e.id;
}

Renderer::GpuMesh* Renderer::mesh(const std::shared_ptr<Mesh>& m) {
    if (!m || m->positions.empty()) return nullptr;
    GpuMesh& g = meshes_[m.get()];
    if (g.vao && !g.source.expired() && g.version == m->version) return &g;
    g.source = m;
    g.version = m->version;
    upload(g, *m);
    return &g;
}

void Renderer::upload(GpuMesh& g, const Mesh& m, const std::vector<Vec4>* looks, bool shapeOnly) {
    ++work_.meshUploads;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
    }
    const std::size_t n = m.positions.size();
    const bool looked = !shapeOnly && looks && looks->size() == n * 2;
    const std::size_t floats = shapeOnly ? 3 : looked ? 16 : 8;
    std::vector<float> vertices(n * floats);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = m.positions[i];
        const Vec3 nrm = i < m.normals.size() ? m.normals[i] : Vec3(0.f, 1.f, 0.f);
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
        float* v = &vertices[i * floats];
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        if (shapeOnly) continue;
        v[3] = nrm.x, v[4] = nrm.y, v[5] = nrm.z, v[6] = uv.x, v[7] = uv.y;
        if (looked) {
            std::copy_n(&(*looks)[i * 2][0], 4, v + 8);
            std::copy_n(&(*looks)[i * 2 + 1][0], 4, v + 12);
        }
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
    };
    attribute(0, 3, 0);
    if (!shapeOnly) {
        attribute(1, 3, 3);
        attribute(2, 2, 6);
    }
    g.looked = looked;
    if (looked) {
        attribute(kTintAttribute, 4, 8);
        attribute(kSurfaceAttribute, 4, 12);
    }
    // Indices that point past the vertices would read out of bounds on the GPU: drop them.
    std::vector<std::uint32_t> indices;
    indices.reserve(m.indices.size());
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
            indices.insert(indices.end(), m.indices.begin() + i, m.indices.begin() + i + 3);
    g.indexed = !m.indices.empty();
    // Merged with others, a dropped triangle's neighbours would shift onto another mesh.
    g.mergeable = g.indexed && indices.size() == m.indices.size();
    if (g.indexed) {
        if (!g.ibo) glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // The driver keeps its copy in the process's memory on a software rasteriser: half
        // the size where every vertex has a 16-bit number.
        g.indexType = n <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        if (g.indexType == GL_UNSIGNED_SHORT) {
            const std::vector<std::uint16_t> shorts(indices.begin(), indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)),
                         shorts.data(), GL_STATIC_DRAW);
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                         indices.data(), GL_STATIC_DRAW);
        }
        g.count = static_cast<GLsizei>(indices.size());
    } else {
        g.count = static_cast<GLsizei>(n - n % 3);
    }
    glBindVertexArray(0);
    Vec3 lo = n ? m.positions.front() : Vec3(0.f), hi = lo;
    for (const Vec3& p : m.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    g.centre = (lo + hi) * 0.5f;
    g.extent = (hi - lo) * 0.5f;
    g.floor = tilesFloor(m, indices, g.extent);
    g.flat = m.normals.size() == n && std::all_of(m.normals.begin(), m.normals.end(), [&](Vec3 v) {
                 return glm::all(glm::lessThanEqual(glm::abs(v - m.normals.front()), Vec3(1e-6f)));
             });
    float longest = 0.f;
    auto corner = [&](std::size_t i) { return m.positions[g.indexed ? indices[i] : i]; };
    auto squared = [](Vec3 v) { return glm::dot(v, v); };
    for (std::size_t i = 0; i + 2 < static_cast<std::size_t>(g.count); i += 3) {
        const Vec3 a = corner(i), b = corner(i + 1), c = corner(i + 2);
        longest = std::max({longest, squared(b - a), squared(c - b), squared(a - c)});
    }
    g.longestEdge = std::sqrt(longest);
}

// Whether the triangles lie flat and tile their box's rectangle, every one facing up (the
// meshes' winding agrees with their normals): a ground, whose cover of a view the CPU can tell.
bool Renderer::tilesFloor(const Mesh& m, const std::vector<std::uint32_t>& indices, Vec3 extent) {
    if (indices.empty() || extent.x <= 0.f || extent.z <= 0.f ||
        extent.y > 1e-4f * std::max(extent.x, extent.z))
        return false;
    double area = 0.0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 a = m.positions[indices[i]], b = m.positions[indices[i + 1]],
                   c = m.positions[indices[i + 2]];
        const float up = glm::cross(b - a, c - a).y;
        if (up <= 0.f) return false;
        area += 0.5 * up;
    }
    const double box = 4.0 * extent.x * extent.z;
    return std::abs(area - box) <= 1e-4 * box;
}

void Renderer::release(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g.vao = g.vbo = g.ibo = 0;
}

int Renderer::samplesWanted() const {
    return wantedSamples_ > 1 ? std::min(wantedSamples_, maxSamples_) : 0;
}

void Renderer::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        release(it->second);
        it = meshes_.erase(it);
    }
    for (auto* map : {&textures_, &levelTextures_})
        for (auto it = map->begin(); it != map->end();) {
            if (!it->second.source.expired()) {
                ++it;
                continue;
            }
            if (it->second.owned) deleteTexture(it->second.id);
            it = map->erase(it);
        }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        // Textures that showed this target's picture lose it with the target.
        const GLuint picture = it->second.buffers ? it->second.buffers->resolved : 0;
        std::erase_if(textures_,
                      [&](const auto& t) { return !t.second.owned && t.second.id == picture; });
        it = targets_.erase(it);
    }
}

// --- one frame ---

void Renderer::render(Engine& engine) {
    ++frames_;
    drawCalls_ = 0;
    triangles_ = 0;
    track(engine);
    const Vec2 screen = engine.screenSize();
    const int w = std::max(1, static_cast<int>(std::lround(screen.x)));
    const int h = std::max(1, static_cast<int>(std::lround(screen.y)));
    const std::vector<Camera*>& cameras = shownCameras(engine);
    const bool windowCameras =
        std::any_of(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->target; });
    const bool scaled = windowCameras && sceneScale() < 1.f;
    // Depth only where the window's cameras draw straight into the frame.
    const bool depth = windowCameras && !scaled && !postAntialias_;
    if (!frame_.ensure(w, h, postAntialias_ ? 0 : samplesWanted(), depth)) {
        if (frames_ == 1) log_.info("desktop: cannot make a {}x{} frame buffer", w, h);
        return;
    }

    if (cameras.empty()) {
        drawInterfaceAlone(engine, w, h);
        return;
    }
    interfaceKept_ = false;

    // Cameras that draw into textures go first, so the window's cameras and the interface
    // can show what they drew.
    for (Camera* c : cameras) {
        if (!c->target || c->target->width <= 0 || c->target->height <= 0) continue;
        TargetBuffers& t = targets_[c->target.get()];
        if (t.source.expired() || !t.buffers) t.buffers = std::make_unique<RenderBuffers>();
        t.source = c->target;
        if (!t.buffers->ensure(c->target->width, c->target->height, samplesWanted())) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, t.buffers->fbo);
        glViewport(0, 0, t.buffers->width, t.buffers->height);
        glClearColor(c->clearColor.r, c->clearColor.g, c->clearColor.b, c->clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawCamera(engine, *c, *t.buffers, false, true);
        t.buffers->resolve();
        auto& color = c->target->color;
        if (!color || color->width != c->target->width || color->height != c->target->height) {
            color = std::make_shared<Texture>(c->target->width, c->target->height, colors::kClear);
            color->name = "render target";
        }
        GpuTexture& g = textures_[color.get()];
        if (g.owned) deleteTexture(g.id);
        g = {color, color->version, t.buffers->resolved, false};
    }

    if (scaled) {
        drawScaledScene(engine, cameras, w, h);
    } else {
        const bool post = postAntialias_ && windowCameras;
        if (post && !scene_.ensure(w, h, 0)) return;
        RenderBuffers& picture = post ? scene_ : frame_;
        glBindFramebuffer(GL_FRAMEBUFFER, picture.fbo);
        glViewport(0, 0, w, h);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (Camera* c : camerasInWindow(cameras)) drawCamera(engine, *c, picture, true);
        if (post) smoothEdges(scene_, frame_);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, w, h);
    drawCalls_ += ui_->draw(engine, *this, w, h);
    frame_.resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frameDrawn_ = frameFresh_ = true;
    if (frames_ % 120 == 0) sweep();
}

void Renderer::drawInterfaceAlone(Engine& engine, int width, int height) {
    // Splash and loading screens hold still but for a bar or a turning wheel: the frame keeps
    // what was drawn, and only where the interface changed is drawn again.
    const bool kept = partialRedraw_ && interfaceKept_ && frameBuilds_ == frame_.builds;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, width, height);
    drawCalls_ += ui_->drawAlone(engine, *this, frame_, kept);
    frame_.resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    interfaceKept_ = true;
    frameBuilds_ = frame_.builds;
    frameDrawn_ = frameFresh_ = true;
    if (frames_ % 120 == 0) sweep();
}

void Renderer::submitFrame() {
    if (submitted_) {
        glClientWaitSync(submitted_, GL_SYNC_FLUSH_COMMANDS_BIT,
                         std::numeric_limits<GLuint64>::max());
        glDeleteSync(submitted_);
    }
    submitted_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void windowCamerasShown(const std::vector<Camera*>& cameras, std::vector<Camera*>& shown) {
    auto area = [](const Camera& c) { return glm::clamp(c.viewport, Vec4(0.f), Vec4(1.f)); };
    auto fills = [&](const Camera& later, const Camera& earlier) {
        if (later.target || later.clear == Camera::Clear::DepthOnly) return false;
        const Vec4 a = area(later), b = area(earlier);
        return a.x <= b.x && a.y <= b.y && std::min(a.x + a.z, 1.f) >= std::min(b.x + b.z, 1.f) &&
               std::min(a.y + a.w, 1.f) >= std::min(b.y + b.w, 1.f);
    };
    shown.clear();
    for (auto c = cameras.begin(); c != cameras.end(); ++c)
        if (!(*c)->target && std::none_of(c + 1, cameras.end(),
                                          [&](const Camera* later) { return fills(*later, **c); }))
            shown.push_back(*c);
}

template <typename T>
const std::vector<T*>& Renderer::ShownList<T>::of(const Engine& e) {
    if (engine != &e || version != e.treeVersion()) {
        list = e.findAll<T>(false);
        engine = &e;
        version = e.treeVersion();
    }
    return list;
}

const std::vector<Camera*>& Renderer::camerasInWindow(const std::vector<Camera*>& cameras) {
    windowCamerasShown(cameras, windowCameras_);
    return windowCameras_;
}

const std::vector<Camera*>& Renderer::shownCameras(Engine& engine) {
    cameras_.clear();
    for (Camera* c : cameraList_.of(engine)) {
        if (!c->enabled || !c->object().shown()) continue;
        // After those of the same depth: in tree order among equals (a sort would allocate).
        const auto at =
            std::upper_bound(cameras_.begin(), cameras_.end(), c,
                             [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
        cameras_.insert(at, c);
    }
    return cameras_;
}

void Renderer::renderFloor(Engine& engine) {
    if (!frameDrawn_) return;
    drawCalls_ = 0;
    triangles_ = 0;
    const int w = frame_.width, h = frame_.height;
    if (!frame_.ensure(w, h, frame_.requested, true)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, w, h);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    windingFlipped_ = false;
    for (Camera* c : camerasInWindow(shownCameras(engine))) {
        const View view = makeView(*c, w, h, true, false);
        collectDraws(view);
        glViewport(view.x, view.y, view.width, view.height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.x, view.y, view.width, view.height);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The shadow pass's program: a placed position, and white.
        depth_.use();
        glUniformMatrix4fv(depth_.uniform("uViewProjection"), 1, GL_FALSE,
                           &view.viewProjection[0][0]);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (bool transparent : {false, true}) {
            if (transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            for (const Draw& d : transparent ? transparent_ : opaque_) {
                setFrontFace(d);
                draw(d);
            }
        }
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    drawCalls_ += ui_->draw(engine, *this, w, h, true);
    frame_.resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    interfaceKept_ = false;  // the next frame of interface alone is drawn whole again
}

std::shared_ptr<Texture> Renderer::renderToTexture(Engine& engine, Camera& camera, int width,
                                                   int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    if (!capture_.ensure(width, height, samplesWanted()))
        return std::make_shared<Texture>(width, height, camera.clearColor);
    glBindFramebuffer(GL_FRAMEBUFFER, capture_.fbo);
    glViewport(0, 0, width, height);
    glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b,
                 camera.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    track(engine);
    drawCamera(engine, camera, capture_, false);
    capture_.resolve();
    auto out = readBack(capture_.resolveFbo, width, height, false);
    out->name = "capture";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

std::shared_ptr<Texture> Renderer::captureFrame(Engine&) {
    if (!frameDrawn_) return nullptr;
    auto out = readBack(frame_.resolveFbo, frame_.width, frame_.height, true);
    out->name = "frame";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

void Renderer::blitToWindow(int width, int height) const {
    if (!frameDrawn_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool same = width == frame_.width && height == frame_.height;
    if (!same) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// One triangle (or a strip of four) over all of `to`, shaded by `program` from `from`'s picture.
void drawPictureOver(GlProgram& program, const RenderBuffers& from, const RenderBuffers& to,
                     GLuint emptyVao, GLenum mode = GL_TRIANGLES, GLsizei vertices = 3) {
    glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
    glViewport(0, 0, to.width, to.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    program.use();
    glUniform2f(program.uniform("uTexel"), 1.f / to.width, 1.f / to.height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, from.resolved);
    glBindVertexArray(emptyVao);
    glDrawArrays(mode, 0, vertices);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace

GlProgram* Renderer::passProgram(PassProgram& pass, std::string_view name, std::string_view vertex,
                                 std::string_view fragment) {
    if (!pass.tried) {
        pass.tried = true;
        pass.built = pass.program.build(name, vertex, fragment, gles_, log_);
        if (pass.built) {
            pass.program.use();
            glUniform1i(pass.program.uniform("uScene"), 0);
        }
    }
    return pass.built ? &pass.program : nullptr;
}

void Renderer::smoothEdges(const RenderBuffers& from, const RenderBuffers& to) {
    GlProgram* p =
        passProgram(fxaa_, "edge smoothing", shaders::kScreenVertex, shaders::kFxaaFragment);
    if (!p) return;
    drawPictureOver(*p, from, to, emptyVao_);
    ++drawCalls_;
}

void Renderer::scaleUp(const RenderBuffers& from, const RenderBuffers& to) {
    GlProgram* p =
        passProgram(scaleUp_, "scaling up", shaders::kScaleUpVertex, shaders::kScaleUpFragment);
    if (!p) return;
    // A fan of four: the software rasteriser takes it for the one rectangle it is.
    drawPictureOver(*p, from, to, emptyVao_, GL_TRIANGLE_FAN, 4);
    ++drawCalls_;
}

void Renderer::drawScaledScene(Engine& engine, const std::vector<Camera*>& cameras, int width,
                               int height) {
    const int w = std::max(1, static_cast<int>(std::lround(width * sceneScale())));
    const int h = std::max(1, static_cast<int>(std::lround(height * sceneScale())));
    // Smoothed where the full-size frame would be (see setMultisampling), before its pixels grow.
    const bool smooth = postAntialias_ || samplesWanted() > 0;
    if (!scene_.ensure(w, h, 0) || (smooth && !smoothed_.ensure(w, h, 0, false))) return;
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glViewport(0, 0, w, h);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* c : camerasInWindow(cameras)) drawCamera(engine, *c, scene_, true);
    // Scaling the scene up waits until the rasteriser has drawn all of it: handed over now,
    // it is drawn while the interface is laid out.
    glFlush();
    ui_->prepare(engine, *this, width, height);
    if (smooth) {
        smoothEdges(scene_, smoothed_);
        scaleUp(smoothed_, frame_);
    } else {
        scaleUp(scene_, frame_);
    }
    // Rasterised alone, the scaled-up picture takes the fast copy in every tile; a tile that
    // also holds interface draws would copy it the slow way.
    glFlush();
}

// --- a camera ---

Renderer::View Renderer::makeView(const Camera& camera, int targetWidth, int targetHeight,
                                  bool useViewport, bool upsideDown) const {
    View v{};
    v.x = 0, v.y = 0, v.width = targetWidth, v.height = targetHeight;
    if (useViewport) {
        const Vec4 vp = glm::clamp(camera.viewport, Vec4(0.f), Vec4(1.f));
        const int x0 = static_cast<int>(std::lround(vp.x * targetWidth));
        const int x1 = static_cast<int>(std::lround(std::min(vp.x + vp.z, 1.f) * targetWidth));
        const int top = static_cast<int>(std::lround(vp.y * targetHeight));
        const int bottom = static_cast<int>(std::lround(std::min(vp.y + vp.w, 1.f) * targetHeight));
        v.x = x0;
        v.width = std::max(1, x1 - x0);
        v.y = targetHeight - bottom;  // GL counts rows from the bottom
        v.height = std::max(1, bottom - top);
    }
    const Object& o = camera.object();
    v.eye = o.position();
    const Quat rotation = o.rotation();
    v.forward = rotation * kForward;
    // The world is left-handed (+z forward, +x right); GL looks down -z, so mirror z.
    const Mat4 world = glm::translate(Mat4(1.f), v.eye) * glm::mat4_cast(rotation);
    v.view = glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
    const float nearClip = std::max(camera.nearClip, 0.001f);
    const float farClip = std::max(camera.farClip, nearClip + 0.01f);
    v.projection = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)),
                                    static_cast<float>(v.width) / static_cast<float>(v.height),
                                    nearClip, farClip);
    // Into a texture, row 0 is the top, as in the model's textures: GL's rows run upwards.
    if (upsideDown) v.projection = glm::scale(Mat4(1.f), Vec3(1.f, -1.f, 1.f)) * v.projection;
    v.upsideDown = upsideDown;
    v.viewProjection = v.projection * v.view;
    return v;
}

// Brings the record of every shown renderer up to date, and the merged batches with it.
void Renderer::track(Engine& engine) {
    ++pass_;
    live_.clear();
    bool dirty = false;
    for (MeshRenderer* r : rendererList_.of(engine)) {
        if (!r->enabled || !r->object().shown()) continue;
        GpuMesh* m = mesh(drawn(r->mesh));
        if (!m || m->count == 0) continue;
        Tracked& t = tracked_[r];
        if (t.object != r->object().id()) {               // a new renderer where a freed one was
            dirty = dirty || t.merged || t.casterMerged;  // its batches must go
            t = Tracked{};
            t.object = r->object().id();
        }
        // Placed relative to its root, which moves the whole (a car and its parts) together.
        Mat4 relative(1.f);
        const Object* root = &r->object();
        for (; root->parent(); root = root->parent()) relative = root->localMatrix() * relative;
        const Mat4 anchor = root->localMatrix();
        const Mat4 model = anchor * relative;
        const Mesh* stand = r->shadowMesh.get();
        if (stand) mesh(drawn(r->shadowMesh));
        const Material* material = r->sharedMaterial().get();
        Look look;
        if (material)
            look = {material->color(),         material->emission, material->smoothness,
                    material->texture().get(), material->unlit,    material->transparent};
        const bool first = t.seen == 0;
        if (first) ++work_.firstSeen;
        // A script will move it within its root: merged, it would take a rebuild of its batch
        // and a redraw of the still shadows the first time it does.
        if (first || root->id() != t.anchor) t.onMover = underMover(r->object());
        const bool moved = first || model != t.model;
        const bool recoloured = !first && t.look != look;
        const bool replaced =
            first || relative != t.relative || root->id() != t.anchor || t.mesh.lock() != r->mesh ||
            t.meshVersion != r->mesh->version || t.shadowMesh.lock() != r->shadowMesh ||
            (stand && t.shadowVersion != stand->version) || t.casts != r->castShadows;
        const bool reshaped = replaced || t.material != material;
        const bool changed = reshaped || recoloured;
        // Under a root that has moved, it is merged in the root's space from then on.
        if (!first && anchor != t.anchorModel && !t.anchorMoved) {
            t.anchorMoved = true;
            dirty = dirty || t.merged || t.casterMerged;
        }
        t.anchorModel = anchor;
        // A new colour moves it to another batch; only a colour that keeps changing (or
        // anything else that changes) keeps it out of them.
        if (recoloured && t.merged) dirty = true;
        if ((reshaped && !first) || (recoloured && ++t.recolours > 2)) t.moving = true;
        if (replaced && !first) t.shapeMoving = true;
        if (moved) {
            t.model = model;
            t.normal = glm::transpose(glm::inverse(glm::mat3(model)));
            t.mirrored = glm::determinant(glm::mat3(model)) < 0.f;
        }
        if (changed) {
            t.mesh = r->mesh;
            t.meshVersion = r->mesh->version;
            t.shadowMesh = r->shadowMesh;
            t.shadowVersion = stand ? stand->version : 0;
            t.material = material;
            t.look = look;
            t.casts = r->castShadows;
            t.relative = relative;
            t.anchor = root->id();
        }
        if (moved) worldBounds(model, m->centre, m->extent, t.centre, t.extent);
        t.still = changed ? 0 : t.still + 1;
        t.shapeStill = replaced ? 0 : t.shapeStill + 1;
        t.seen = pass_;
        live_.push_back({r, &t, m});
    }
    for (const Live& l : live_)
        dirty =
            dirty || canMerge(l) != l.state->merged || canMergeCaster(l) != l.state->casterMerged;
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        Tracked& t = it->second;
        if (t.seen != pass_ && (t.merged || t.casterMerged)) {  // hidden, off or gone
            dirty = true;
            t.merged = t.casterMerged = false;
            t.moving = t.shapeMoving = true;
        }
        if (t.seen < pass_ - 600 && !t.merged && !t.casterMerged)
            it = tracked_.erase(it);
        else
            ++it;
    }
    if (dirty) rebuildBatches();
    for (auto& list : {&batches_, &casterBatches_})
        for (auto& b : *list) {
            const Mat4& anchor = b->world ? kIdentity : b->member->anchorModel;
            if (anchor == b->model && b->placed) continue;
            b->placed = true;
            b->model = anchor;
            b->normal = glm::transpose(glm::inverse(glm::mat3(anchor)));
            b->mirrored = glm::determinant(glm::mat3(anchor)) < 0.f;
            worldBounds(anchor, b->gpu.centre, b->gpu.extent, b->centre, b->extent);
        }
}

// A box's world centre and half size, from its local ones.
void Renderer::worldBounds(const Mat4& model, Vec3 centre, Vec3 extent, Vec3& worldCentre,
                           Vec3& worldExtent) {
    worldCentre = Vec3(model * Vec4(centre, 1.f));
    const Mat4 absolute{glm::abs(model[0]), glm::abs(model[1]), glm::abs(model[2]), Vec4(0.f)};
    worldExtent = Vec3(absolute * Vec4(extent, 0.f));
}

bool Renderer::underMover(const Object& o) {
    for (const Object* at = &o; at->parent(); at = at->parent())
        if (const RigidBody* body = at->get<RigidBody>(); body && body->kind == BodyKind::Kinematic)
            return true;
    return false;
}

bool Renderer::canMerge(const Live& l) const {
    const Tracked& t = *l.state;
    const MeshRenderer& r = *l.renderer;
    // A moving root on its own is drawn as it is, with other copies of its mesh.
    const bool movingRoot = t.anchorMoved && !r.object().parent();
    if (t.moving || t.onMover || movingRoot || t.still < 2 || !l.mesh->mergeable || r.farMesh ||
        !t.material)
        return false;
    // With its shadow merged too, or none.
    return !t.casts || canMergeCaster(l);
}

bool Renderer::canMergeCaster(const Live& l) const {
    const Tracked& t = *l.state;
    const MeshRenderer& r = *l.renderer;
    const bool movingRoot = t.anchorMoved && !r.object().parent();
    if (!t.casts || t.shapeMoving || t.onMover || movingRoot || t.shapeStill < 2) return false;
    if (!r.shadowMesh) return l.mesh->mergeable;
    const auto found = meshes_.find(drawn(r.shadowMesh).get());
    return found != meshes_.end() && found->second.mergeable;
}

void Renderer::rebuildBatches() {
    // A batch whose renderers are all as they were stays as it is: no merging, no upload, and
    // while the casters' batches all stay, the sun's still map stays too.
    std::map<BatchKey, std::unique_ptr<Batch>> oldSurfaces, oldCasters;
    for (auto& b : batches_) oldSurfaces[b->key] = std::move(b);
    for (auto& b : casterBatches_) oldCasters[b->key] = std::move(b);
    batches_.clear();
    casterBatches_.clear();
    mergedCount_ = 0;
    ++work_.rebuilds;
    // Patches of the world, so that a batch still leaves the view when its patch does.
    constexpr float kPatch = 64.f;  // with the origin in the middle of one
    auto patch = [](float at) { return static_cast<int>(std::floor(at / kPatch + 0.5f)); };
    struct Group {
        std::shared_ptr<Material> material;
        std::vector<meshes::MeshPart> parts;
        std::vector<Batch::Part> members;
        const Tracked* member = nullptr;
    };
    // What the shader must draw alike: the texture, and which of its variants.
    std::map<BatchKey, Group> surfaces, casters;
    for (const Live& l : live_) {
        Tracked& t = *l.state;
        const MeshRenderer& r = *l.renderer;
        t.merged = canMerge(l);
        t.casterMerged = canMergeCaster(l);
        if (!t.merged && !t.casterMerged) continue;
        // Where the root holds still, in the world; where it moves, in the root's space.
        const ObjectId frame = t.anchorMoved ? t.anchor : 0;
        const Mat4& place = t.anchorMoved ? t.relative : t.model;
        const Vec3 at = Vec3(place * Vec4(l.mesh->centre, 1.f));
        const int x = patch(at.x), z = patch(at.z);
        if (t.casterMerged) {
            Group& c = casters[{frame, nullptr, false, false, false, x, z, false}];
            c.member = &t;
            const auto& caster = drawn(r.shadowMesh ? r.shadowMesh : r.mesh);
            c.parts.push_back({caster, place});
            c.members.push_back({caster, caster->version, place});
        }
        if (!t.merged) continue;
        ++mergedCount_;
        const Look& look = t.look;
        Group& g = surfaces[{frame, look.texture, look.unlit, look.transparent,
                             look.smoothness >= kSpecularFrom, x, z,
                             glm::length(t.extent) > kLargeRadius}];
        if (!g.material) g.material = r.sharedMaterial();
        g.member = &t;
        const auto& shape = drawn(r.mesh);
        g.parts.push_back({shape, place});
        const Vec4 surface(Vec3(look.emission), look.smoothness);
        g.members.push_back({shape, shape->version, place, look.color, surface});
    }
    auto kept = [](std::map<BatchKey, std::unique_ptr<Batch>>& old, const BatchKey& key,
                   const Group& g) -> std::unique_ptr<Batch> {
        const auto found = old.find(key);
        if (found == old.end()) return nullptr;
        const Batch& b = *found->second;
        const bool same = std::equal(
            b.parts.begin(), b.parts.end(), g.members.begin(), g.members.end(),
            [](const Batch::Part& was, const Batch::Part& is) {
                return was.mesh.lock() == is.mesh.lock() && was.version == is.version &&
                       was.place == is.place && was.tint == is.tint && was.surface == is.surface;
            });
        if (!same) return nullptr;
        auto out = std::move(found->second);
        old.erase(found);
        return out;
    };
    auto made = [&](const BatchKey& key, Group& g) {
        ++work_.batchesMerged;
        auto b = std::make_unique<Batch>();
        b->key = key;
        b->parts = std::move(g.members);
        b->world = std::get<0>(key) == 0;
        if (g.material) {
            b->material = g.material.get();
            b->keep = g.material;
            b->large = std::get<7>(key);
            // A tint and a surface per vertex, made only for a batch merged anew.
            std::vector<Vec4> looks;
            for (std::size_t i = 0; i < g.parts.size(); ++i)
                for (std::size_t v = 0; v < g.parts[i].mesh->positions.size(); ++v)
                    looks.insert(looks.end(), {b->parts[i].tint, b->parts[i].surface});
            upload(b->gpu, *meshes::merge(g.parts, g.material->name), &looks);
        } else {
            upload(b->gpu, *meshes::merge(g.parts, "casters"), nullptr, true);
        }
        g.parts = {};
        return b;
    };
    // What stays is picked first, and what goes is released before anything new is merged:
    // held to the end, a rebuilt batch's old copy and its new one were both resident.
    std::vector<std::unique_ptr<Batch>> keptSurfaces, keptCasters;
    for (auto& [key, g] : surfaces) keptSurfaces.push_back(kept(oldSurfaces, key, g));
    for (auto& [key, c] : casters) keptCasters.push_back(kept(oldCasters, key, c));
    if (!oldCasters.empty()) stillDirty_ = true;
    for (auto* old : {&oldSurfaces, &oldCasters})
        for (auto& [key, b] : *old) release(b->gpu);
    std::size_t i = 0;
    for (auto& [key, g] : surfaces) {
        auto b = std::move(keptSurfaces[i++]);
        if (!b) b = made(key, g);
        b->member = g.member;
        batches_.push_back(std::move(b));
    }
    i = 0;
    for (auto& [key, c] : casters) {
        auto b = std::move(keptCasters[i++]);
        if (!b) {
            b = made(key, c);
            stillDirty_ = true;
        }
        b->member = c.member;
        casterBatches_.push_back(std::move(b));
    }
}

void Renderer::uploadInstances() {
    if (instanceData_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
}

void Renderer::instance(std::vector<Draw>& draws) {
    static const Material kDefault;
    // The draws of each kind side by side, in their order; the scratch is kept from frame to
    // frame, so nothing is allocated once it has grown.
    auto& keys = instanceKeys_;
    keys.clear();
    std::vector<Draw>& kept = instanceKept_;
    kept.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const Draw& d = draws[i];
        if (d.mesh->looked) {
            kept.push_back(d);
            continue;
        }
        const Material& m = d.material ? *d.material : kDefault;
        // Copies that differ only in whether their shadows fade go together, fading.
        keys.push_back({{d.mesh, m.texture().get(), d.flags & ~kUnfaded, d.lights, d.mirrored},
                        static_cast<std::uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end());
    // Each kind's first draw, in the order of those: the order the kinds were met in.
    auto& runs = instanceRuns_;
    runs.clear();
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (k == 0 || keys[k].first != keys[k - 1].first)
            runs.push_back({keys[k].second, static_cast<std::uint32_t>(k)});
    std::sort(runs.begin(), runs.end());
    for (const auto& [first, from] : runs) {
        std::size_t to = from + 1;
        while (to < keys.size() && keys[to].first == keys[from].first) ++to;
        Draw lead = draws[first];
        for (std::size_t k = from; k < to; ++k)
            lead.flags &= draws[keys[k].second].flags | ~kUnfaded;
        if (to - from > 1) {
            lead.firstInstance = static_cast<std::uint32_t>(instanceData_.size() / kInstanceFloats);
            lead.instances = static_cast<std::uint32_t>(to - from);
            for (std::size_t k = from; k < to; ++k) {
                const Draw* d = &draws[keys[k].second];
                const Material& m = d->material ? *d->material : kDefault;
                const float* model = &(*d->model)[0][0];
                const float* normal = &(*d->normal)[0][0];
                const Color c = m.color();
                instanceData_.insert(instanceData_.end(), model, model + 16);
                instanceData_.insert(instanceData_.end(), normal, normal + 9);
                instanceData_.insert(
                    instanceData_.end(),
                    {c.r, c.g, c.b, c.a, m.emission.r, m.emission.g, m.emission.b, m.smoothness});
                lead.distance = std::min(lead.distance, d->distance);
                lead.bottom = std::min(lead.bottom, d->bottom);
            }
        }
        kept.push_back(lead);
    }
    draws.swap(kept);
}

void Renderer::collectDraws(const View& view) {
    opaque_.clear();
    transparent_.clear();
    casters_.clear();
    const auto planes = frustumPlanes(view.viewProjection);
    auto placed = [&](const Material* material, GpuMesh* gpu, const Mat4& model,
                      const glm::mat3& normal, Vec3 centre, Vec3 extent, bool mirrored,
                      bool large) {
        Draw d{material,
               gpu,
               &model,
               &normal,
               centre,
               glm::length(extent),
               glm::dot(centre - view.eye, view.forward),
               mirrored,
               large,
               0u,
               0u};
        d.bottom = centre.y - extent.y;
        return d;
    };
    auto classify = [&](Draw& d, const Material* material) {
        if (material && hasPixels(material->texture().get())) d.flags = kTextured;
        // The fog's curve bends little over a short edge: once per vertex is as good there.
        const glm::mat3 m(*d.model);
        const float scale = std::max({glm::length(m[0]), glm::length(m[1]), glm::length(m[2])});
        if (d.mesh->longestEdge * scale <= fogEdge_) d.flags |= kVertexFog;
        if (!material || !material->unlit) {
            d.lights = lightsReaching(d.centre, d.radius);
            d.lights &= pixelLights_;  // the software preset's fills are per vertex
            d.flags |= kLit | (d.lights ? kLights : 0u) |
                       (!material || material->smoothness >= kSpecularFrom ? kSpecular : 0u) |
                       (beyondShadows(d.centre, d.radius) ? kBeyondShadows : 0u);
            // The builds that spare each pixel a few steps (no fade, one normal) serve large
            // surfaces alone: on small ones they save little, and each build they would add
            // keeps about 2 MB resident.
            if (d.large)
                d.flags |= (withinShadows(d.centre, d.radius) ? kUnfaded : 0u) |
                           (d.mesh->flat ? kFlat : 0u);
        }
    };
    auto file = [&](const Draw& d, const Material* material, Vec3 extent) {
        if (material && material->transparent) {
            transparent_.push_back(d);
            return;
        }
        opaque_.push_back(d);
        // Of two large surfaces, the one whose box comes nearer lies on top (a car park on a
        // lawn): their centres would say little.
        if (d.large)
            opaque_.back().distance =
                glm::length(glm::max(glm::abs(view.eye - d.centre) - extent, Vec3(0.f)));
    };
    for (const Live& l : live_) {
        const Tracked& t = *l.state;
        if (t.merged && (t.casterMerged || !t.casts)) continue;
        const MeshRenderer& r = *l.renderer;
        Draw d = placed(t.material, l.mesh, t.model, t.normal, t.centre, t.extent, t.mirrored,
                        glm::length(t.extent) > kLargeRadius);
        if (t.casts && !t.casterMerged) {
            casters_.push_back(d);
            if (r.shadowMesh)
                if (GpuMesh* stand = mesh(drawn(r.shadowMesh))) {
                    Draw& c = casters_.back();
                    c.mesh = stand;
                    Vec3 extent;
                    worldBounds(t.model, stand->centre, stand->extent, c.centre, extent);
                    c.radius = glm::length(extent);
                }
        }
        if (t.merged || !boxVisible(planes, t.centre, t.extent)) continue;
        // Coarse only where all of it lies that far: a long part's near end counts.
        if (r.farMesh && glm::length(glm::max(glm::abs(view.eye - t.centre) - t.extent,
                                              Vec3(0.f))) > r.farDistance)
            if (GpuMesh* coarse = mesh(drawn(r.farMesh))) d.mesh = coarse;
        classify(d, t.material);
        file(d, t.material, t.extent);
    }
    auto batchDraw = [&](Batch& b) {
        return placed(b.material, &b.gpu, b.model, b.normal, b.centre, b.extent, b.mirrored,
                      b.large);
    };
    for (auto& b : casterBatches_) {
        casters_.push_back(batchDraw(*b));
        casters_.back().still = b->world;
    }
    for (auto& b : batches_) {
        if (!boxVisible(planes, b->centre, b->extent)) continue;
        Draw d = batchDraw(*b);
        classify(d, b->material);
        file(d, b->material, b->extent);
    }
    instanceData_.clear();
    instance(opaque_);
    uploadInstances();
    // Small things first, nearest first, then the large surfaces (ground, walls) they stand on,
    // nearest first too: what they hide of those is then never shaded. Small things alike in
    // shading together, so the program seldom changes.
    std::sort(opaque_.begin(), opaque_.end(), [](const Draw& a, const Draw& b) {
        if (a.large != b.large) return b.large;
        if (!a.large && a.flags != b.flags) return a.flags < b.flags;
        // Standing on both (a car park on a lawn), the smaller one lies on top.
        if (a.large && a.distance == b.distance) return a.radius < b.radius;
        return a.distance < b.distance;
    });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
}

void Renderer::drawCamera(Engine& engine, Camera& camera, const RenderBuffers& target,
                          bool useViewport, bool upsideDown) {
    const View view = makeView(camera, target.width, target.height, useViewport, upsideDown);
    const RenderSettings& settings = engine.renderSettings();

    const Light* sun = nullptr;
    for (Light* l : lightList_.of(engine))
        if (l->enabled && l->type == Light::Type::Directional && l->object().shown()) {
            sun = l;
            break;
        }

    gatherLights(engine, view, sun);
    // Interpolated along an edge, the fog's exp(-(d x density)^2) is off by at most a quarter
    // of (density x edge)^2: 1/1024 at this length, far below a colour step.
    fogEdge_ = settings.fog && settings.fogDensity > 0.f ? 1.f / (16.f * settings.fogDensity) : 0.f;
    shadowsOn_ = false;
    const bool shadows = sun && sun->shadows && sun->intensity > 0.f &&
                         settings.shadowDistance > 0.f && shadowMapsReady();
    reach_ =
        shadows ? shadowReach(view, camera, sun->object(), settings.shadowDistance) : ShadowReach{};
    collectDraws(view);
    if (shadows) renderShadows(view);
    windingFlipped_ = upsideDown;

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    glDepthMask(GL_TRUE);
    if (camera.clear == Camera::Clear::SolidColor) {
        glClearColor(camera.clearColor.r, camera.clearColor.g, camera.clearColor.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    uploadView(view, settings, sun);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    depthPrepass(view);
    drawSurfaces(view, false);
    if (camera.clear == Camera::Clear::Sky) {
        // A software rasteriser visits every block of the sky's triangle, hidden or not: it is
        // left out where the ground surely covers the view (with two rows to spare).
        const float cover = floorCover(view);
        const int rows = std::max(0, static_cast<int>(std::floor((cover + 1.f) * 0.5f *
                                                                 static_cast<float>(view.height))) -
                                         2);
        if (rows < view.height) {
            glScissor(view.x, view.y + rows, view.width, view.height - rows);
            drawSky(engine, view, sun, sun ? &sun->object() : nullptr);
            glScissor(view.x, view.y, view.width, view.height);
        }
    }
    drawSurfaces(view, true);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// What every surface program reads of the view, in one buffer (laid out as ViewBlock).
void Renderer::uploadView(const View& view, const RenderSettings& settings, const Light* sun) {
    struct Block {
        Mat4 viewProjection, shadowMatrix;
        Vec4 cameraPosition, ambientMiddle, ambientRise, sunDirection, sunColor;
        Vec4 shadowParams, shadowFade, fog;
    };
    static_assert(sizeof(Block) == 2 * 64 + 8 * 16, "std140 packs these without gaps");
    const Vec3 ambient = rgb(settings.ambient);
    Block b{};
    b.viewProjection = view.viewProjection;
    b.shadowMatrix = shadowMatrix_;
    b.cameraPosition = Vec4(view.eye, 1.f);
    // From the ground's colour below to the sky's above, as a surface's normal rises.
    const Vec3 sky = ambient * 1.1f;
    const Vec3 ground = glm::mix(ambient, rgb(settings.ground), 0.3f) * 0.75f;
    b.ambientMiddle = Vec4((sky + ground) * 0.5f, 0.f);
    b.ambientRise = Vec4((sky - ground) * 0.5f, 0.f);
    b.sunDirection =
        Vec4(sun ? -glm::normalize(sun->object().forward()) : Vec3(0.f, 1.f, 0.f), 0.f);
    b.sunColor = Vec4(sun ? rgb(sun->color) * sun->intensity : Vec3(0.f), 0.f);
    b.shadowParams =
        Vec4(1.f / static_cast<float>(shadowSize_), shadowTexelWorld_ * 1.5f, 0.0004f, 0.f);
    b.shadowFade = shadowFade_;
    b.fog = Vec4(rgb(settings.fogColor),
                 settings.fogDensity * settings.fogDensity / std::numbers::ln2_v<float>);
    // A new store each time: a view drawn earlier this frame may still be reading the old one.
    glBindBuffer(GL_UNIFORM_BUFFER, viewBlock_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Block), &b, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, viewBlock_);
    viewFlags_ = (shadowsOn_ ? kShadowed : 0u) | (settings.fog ? kFogged : 0u) |
                 (preset_ == RenderPreset::Software ? kCheap : 0u);
}

// The sun is the first directional light; further ones light as fills, without shadows.
void Renderer::gatherLights(Engine& engine, const View& view, const Light* sun) {
    std::vector<LightCandidate>& found = lightCandidates_;
    found.clear();
    for (Light* l : lightList_.of(engine)) {
        if (l == sun || !l->enabled || l->intensity <= 0.f || !l->object().shown()) continue;
        const auto order = static_cast<std::uint32_t>(found.size());
        if (l->type == Light::Type::Directional) {
            found.push_back({l, -1e30f, order});
        } else if (l->range > 0.f) {
            found.push_back({l, glm::length(l->object().position() - view.eye) - l->range, order});
        }
    }
    // In tree order among equals, without the buffer a stable sort would allocate.
    std::sort(found.begin(), found.end(), [](const LightCandidate& a, const LightCandidate& b) {
        return std::tie(a.reach, a.order) < std::tie(b.reach, b.order);
    });
    lights_.clear();
    lightsEye_ = view.eye;
    for (const LightCandidate& c : found) {
        if (lights_.size() == static_cast<std::size_t>(shaders::kMaxLights)) break;
        const Light& l = *c.light;
        const float kind = l.type == Light::Type::Directional ? 2.f
                           : l.type == Light::Type::Spot      ? 1.f
                                                              : 0.f;
        const float range = kind == 2.f ? 1e6f : l.range;
        const float half = glm::radians(std::clamp(l.spotAngle, 1.f, 179.f) * 0.5f);
        lights_.push_back({Vec4(l.object().position(), range),
                           Vec4(rgb(l.color) * l.intensity, kind),
                           Vec4(glm::normalize(l.object().forward()), std::cos(half))});
    }
    lightMask_ = ~0u;
    fillMask_ = 0;
    int fills = 0;
    for (std::size_t i = 0; i < lights_.size() && fills < kMaxVertexFills; ++i)
        if (lights_[i].color.w == 2.f) {
            fillMask_ |= 1u << i;
            ++fills;
        }
    pixelLights_ = everywhereLights_ = 0;
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        const std::uint32_t bit = 1u << i;
        if (preset_ == RenderPreset::Software && (fillMask_ & bit)) continue;  // per vertex
        pixelLights_ |= bit;
        if (lights_[i].color.w == 2.f) everywhereLights_ |= bit;
    }
}

// The directional fills, for a program that lights by them per vertex.
void Renderer::useFills() {
    if (current_->fillCount < 0) return;
    std::array<Vec4, kMaxVertexFills> direction{}, color{};
    int count = 0;
    for (std::size_t i = 0; i < lights_.size(); ++i)
        if (fillMask_ & (1u << i)) {
            direction[count] = Vec4(-Vec3(lights_[i].direction), 0.f);
            color[count] = lights_[i].color;
            ++count;
        }
    glUniform1i(current_->fillCount, count);
    if (count == 0) return;
    glUniform4fv(current_->fillDirection, count, &direction[0][0]);
    glUniform4fv(current_->fillColor, count, &color[0][0]);
}

std::uint32_t Renderer::lightsReaching(Vec3 centre, float radius) const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        const Vec4& p = lights_[i].position;
        if (lights_[i].color.w == 2.f || glm::length(Vec3(p) - centre) < p.w + radius)
            mask |= 1u << i;
    }
    return mask;
}

void Renderer::useLightsFor(const Draw& d) {
    const std::uint32_t mask = d.lights;
    if (mask == lightMask_) return;
    lightMask_ = mask;
    std::array<Vec4, shaders::kMaxLights> position{}, color{}, direction{};
    int count = 0;
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        if (!(mask & (1u << i))) continue;
        // From the eye, as the shader has the way to it.
        position[count] = lights_[i].position - Vec4(lightsEye_, 0.f);
        color[count] = lights_[i].color;
        direction[count] = lights_[i].direction;
        ++count;
    }
    glUniform1i(current_->lightCount, count);
    if (count == 0) return;
    glUniform4fv(current_->lightPosition, count, &position[0][0]);
    glUniform4fv(current_->lightColor, count, &color[0][0]);
    glUniform4fv(current_->lightDirection, count, &direction[0][0]);
}

// Depths of the large opaque surfaces first, so that what lies under or behind them (a lawn
// under a car park) is never shaded. The last one drawn would hide only its own folds.
// Not in the software preset: there its cheap shading of the few pixels shaded twice costs less
// than laying the depths of every large surface once more.
void Renderer::depthPrepass(const View& view) {
    if (opaque_.empty() || !opaque_.back().large || preset_ == RenderPreset::Software) return;
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("uViewProjection"), 1, GL_FALSE, &view.viewProjection[0][0]);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (auto d = opaque_.begin(); d != opaque_.end(); ++d) {
        if (!d->large) continue;
        // A level floor seen from above hides only what lies below it: not needed unless
        // something drawn before it does (a lawn drawn before the car park over it). What
        // stands on it may reach a little below.
        float height = 0.f;
        if (floorBelow(*d, view.eye, height)) {
            const bool under = std::any_of(opaque_.begin(), d, [&](const Draw& earlier) {
                float level = 0.f;
                return floorBelow(earlier, view.eye, level) ? level < height
                                                            : earlier.bottom < height - 0.05f;
            });
            if (!under) continue;
        } else if (d + 1 == opaque_.end()) {
            continue;
        }
        setFrontFace(*d);
        draw(*d);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

bool Renderer::floorBelow(const Draw& d, Vec3 eye, float& height) {
    if (!d.mesh->floor || d.mirrored || d.instances > 0) return false;
    const Vec3 up = *d.normal * Vec3(0.f, 1.f, 0.f);
    if (up.y <= 0.f || std::max(std::abs(up.x), std::abs(up.z)) > 1e-6f * up.y) return false;
    height = (*d.model * Vec4(d.mesh->centre, 1.f)).y;
    return eye.y > height;
}

// A mirrored object turns its triangles around. Only changes reach GL: a software
// rasteriser rebuilds its state on each.
void Renderer::setFrontFace(const Draw& d) {
    const bool mirrored = d.mirrored != windingFlipped_;
    if (mirrored == frontFaceMirrored_) return;
    frontFaceMirrored_ = mirrored;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// Where a single draw goes, as constant vertex attributes.
void Renderer::place(const Draw& d) {
    for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttribute + c, &(*d.model)[c][0]);
    for (GLuint c = 0; c < 3; ++c) glVertexAttrib3fv(kNormalAttribute + c, &(*d.normal)[c][0]);
}

void Renderer::draw(const Draw& d) {
    if (d.instances == 0) {
        place(d);
        drawMesh(*d.mesh);
        return;
    }
    const GpuMesh& mesh = *d.mesh;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    constexpr auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    const std::size_t base = d.firstInstance * kInstanceFloats;
    auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((base + offset) * sizeof(float)));
        glVertexAttribDivisor(location, 1);
    };
    for (GLuint c = 0; c < 4; ++c) attribute(kModelAttribute + c, 4, c * 4);
    for (GLuint c = 0; c < 3; ++c) attribute(kNormalAttribute + c, 3, 16 + c * 3);
    attribute(kTintAttribute, 4, 25);
    attribute(kSurfaceAttribute, 4, 29);
    const auto count = static_cast<GLsizei>(d.instances);
    if (mesh.indexed) {
        glDrawElementsInstanced(GL_TRIANGLES, mesh.count, mesh.indexType, nullptr, count);
    } else {
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh.count, count);
    }
    // Back to constants, as the mesh's other draws expect.
    for (GLuint location = kModelAttribute; location <= kSurfaceAttribute; ++location) {
        glVertexAttribDivisor(location, 0);
        glDisableVertexAttribArray(location);
    }
    ++drawCalls_;
    triangles_ += static_cast<long>(mesh.count / 3) * count;
}

void Renderer::drawMesh(const GpuMesh& mesh) {
    glBindVertexArray(mesh.vao);
    if (mesh.indexed) {
        glDrawElements(GL_TRIANGLES, mesh.count, mesh.indexType, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    }
    // No flushes along the way: each one wakes every thread of a software rasteriser, which
    // on a virtual machine costs more than the head start it gives them.
    ++drawCalls_;
    triangles_ += mesh.count / 3;
}

void Renderer::drawSurfaces(const View& view, bool transparent) {
    const auto& list = transparent ? transparent_ : opaque_;
    if (list.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    static const Material kDefault;
    current_ = nullptr;
    unsigned currentFlags = ~0u;
    GLuint bound = 0;
    auto use = [&](unsigned flags, const Draw& d) {
        if (flags == currentFlags) return current_ != nullptr;
        const long builds = work_.programBuilds;
        SurfaceProgram* p = surfaceProgram(flags);
        if (work_.programBuilds != builds) buildSiblings(flags, d.large);
        if (!p) p = surfaceProgram(d.flags & kLit ? kEveryFeature : kTextured);
        currentFlags = flags;
        current_ = p;
        if (!p) return false;
        p->program.use();
        glUniform1f(p->transparent, transparent ? 1.f : 0.f);
        lightMask_ = ~0u;
        useFills();
        return true;
    };
    // A software rasteriser turns a shader into machine code for each state it is drawn in, at
    // the first such draw: tens of milliseconds. The first time a kind of draw is drawn, it is
    // drawn again with each variant it may turn to as the view moves, scissored to nothing, so
    // that none is built in the middle of a drive.
    auto warm = [&](const Draw& d, unsigned flags, GLuint tex) {
        auto kind = [&](unsigned f) {
            return static_cast<std::uint64_t>(tex) << 32 | f << 3 | (transparent ? 4u : 0u) |
                   (d.mesh->looked ? 2u : 0u) | (d.instances > 0 ? 1u : 0u);
        };
        if (!warmed_.insert(kind(flags)).second) return;
        std::array<unsigned, 6> all{};
        const int n = siblings(flags, d.large, all);
        const int calls = drawCalls_;
        const long triangles = triangles_;
        for (int i = 0; i < n; ++i) {
            if (!warmed_.insert(kind(all[i])).second || !use(all[i], d)) continue;
            glScissor(view.x, view.y, 0, 0);
            draw(d);
        }
        drawCalls_ = calls, triangles_ = triangles;
        use(flags, d);
        glScissor(view.x, view.y, view.width, view.height);
    };
    std::array<Band, kMostBands> bands{};
    // A software rasteriser starts on a pass only once it is handed over, and sits idle while
    // this thread prepares the draws: the opaque ones go in thirds (by triangles), so that its
    // threads draw the first while this one prepares the rest. Each hand-over wakes them all,
    // so no more than that (see drawMesh).
    constexpr long kParts = 3;
    auto weight = [](const Draw& d) {
        return static_cast<long>(d.mesh->count / 3) * std::max(1u, d.instances);
    };
    long total = 0, prepared = 0, handedOver = 1;
    if (software_ && !transparent)
        for (const Draw& d : list) total += weight(d);
    for (const Draw& d : list) {
        if (total > 0 && handedOver < kParts && prepared * kParts >= total * handedOver) {
            glFlush();
            ++handedOver;
        }
        prepared += weight(d);
        unsigned flags = d.flags | viewFlags_;
        if (flags & kBeyondShadows) flags &= ~(kShadowed | kBeyondShadows);
        if (!(flags & kShadowed)) flags &= ~kUnfaded;
        const int count = transparent ? 0 : floorBands(view, d, flags, bands);
        if (count == 0) bands[0] = {0, view.height, flags};
        for (int b = 0; b < std::max(count, 1); ++b) {
            if (!use(bands[b].flags, d)) continue;
            if (count > 0)
                glScissor(view.x, view.y + bands[b].from, view.width, bands[b].to - bands[b].from);
            const Material& m = d.material ? *d.material : kDefault;
            setFrontFace(d);
            if (!d.mesh->looked && d.instances == 0) {
                const Color c = m.color();
                glVertexAttrib4f(kTintAttribute, c.r, c.g, c.b, c.a);
                glVertexAttrib4f(kSurfaceAttribute, m.emission.r, m.emission.g, m.emission.b,
                                 m.smoothness);
            }
            if (d.flags & kLights) useLightsFor(d);
            const GLuint tex = texture(m.texture());
            if (tex != bound) {
                glBindTexture(GL_TEXTURE_2D, tex);
                bound = tex;
            }
            draw(d);
            if (software_) warm(d, bands[b].flags, tex);
            if (count > 0)
                glScissor(view.x, view.y + bands[b].from, view.width, bands[b].to - bands[b].from);
        }
        if (count > 0) glScissor(view.x, view.y, view.width, view.height);
    }
    glBindVertexArray(0);
}

int Renderer::floorBands(const View& view, const Draw& d, unsigned flags,
                         std::array<Band, kMostBands>& bands) const {
    float height = 0.f;
    if (!floorBands_ || !(flags & kShadowed) || (flags & kUnfaded) || !d.large ||
        !floorBelow(d, view.eye, height))
        return 0;
    // Where the shader reads the map for a point of the floor (pushed off it as there), and
    // how far towards the fade that lies: up to 0, not yet faded at all.
    const Vec3 sun = -reach_.direction;
    const float push =
        shadowTexelWorld_ * 1.5f * (0.35f + std::clamp(1.f - std::max(sun.y, 0.f), 0.f, 1.f));
    const Mat4 toMap = shadowMatrix_ * glm::translate(Mat4(1.f), Vec3(0.f, push, 0.f));
    auto mapAt = [&](Vec3 p) {
        return Vec2(toMap * Vec4(p, 1.f)) * shadowFade_.x - Vec2(shadowFade_.y, shadowFade_.z);
    };
    const Mat4 inverse = glm::inverse(view.viewProjection);
    // The floor under a pixel's centre of this row, at the view's left (0) or right (1) edge.
    auto under = [&](float ndcX, float ndcY, Vec2& map) {
        const Vec4 n = inverse * Vec4(ndcX, ndcY, -1.f, 1.f);
        const Vec4 f = inverse * Vec4(ndcX, ndcY, 1.f, 1.f);
        const Vec3 a = Vec3(n) / n.w, b = Vec3(f) / f.w;
        if (!(b.y < a.y) || a.y <= height) return false;  // the ray must come down onto it
        map = mapAt(a + (b - a) * ((height - a.y) / (b.y - a.y)));
        return true;
    };
    // Whole along a row where both its ends are: the reach is convex along it.
    auto whole = [&](int row) {
        const float y =
            (static_cast<float>(row) + 0.5f) / static_cast<float>(view.height) * 2.f - 1.f;
        const float x = 1.f - 1.f / static_cast<float>(view.width);
        Vec2 left(0.f), right(0.f);
        auto reach = [](Vec2 m) { return std::max(std::abs(m.x), std::abs(m.y)); };
        return under(-x, y, left) && under(x, y, right) &&
               std::max(reach(left), reach(right)) <= shadowFade_.w - 0.02f;
    };
    int count = 0;
    for (int row = 0; row < view.height; ++row) {
        const unsigned f = whole(row) ? flags | kUnfaded : flags;
        if (count > 0 && bands[count - 1].flags == f) {
            bands[count - 1].to = row + 1;
        } else {
            if (count == kMostBands) return 0;
            bands[count++] = {row, row + 1, f};
        }
    }
    // Thin bands cost a draw for little: into the fading ones beside them.
    constexpr int kThinnest = 8;
    int kept = 0;
    for (int b = 0; b < count; ++b) {
        Band band = bands[b];
        if (band.to - band.from < kThinnest) band.flags = flags;
        if (kept > 0 && bands[kept - 1].flags == band.flags) {
            bands[kept - 1].to = band.to;
        } else {
            bands[kept++] = band;
        }
    }
    return kept > 1 ? kept : 0;
}

// How far up from the view's bottom edge (in its clip space, -1 to 1) the floors among the
// opaque draws cover it from side to side; -1 where none reaches both bottom corners. What a
// convex shape covers of a view is convex, so the corners of that band tell it.
float Renderer::floorCover(const View& view) const {
    const Mat4 inverse = glm::inverse(view.viewProjection);
    float best = -1.f;
    for (const Draw& d : opaque_) {
        if (!d.large || !d.mesh->floor || d.mirrored || d.instances > 0) continue;
        const Mat4 toLocal = glm::inverse(*d.model);
        const Vec3 c = d.mesh->centre, e = d.mesh->extent;
        if ((toLocal * Vec4(view.eye, 1.f)).y <= c.y) continue;  // from below it is culled
        const Mat4 clipToLocal = toLocal * inverse;
        auto covered = [&](float x, float y) {
            const Vec4 n = clipToLocal * Vec4(x, y, -1.f, 1.f);
            const Vec4 f = clipToLocal * Vec4(x, y, 1.f, 1.f);
            const Vec3 a = Vec3(n) / n.w, b = Vec3(f) / f.w;
            if (a.y == b.y) return false;
            const float t = (c.y - a.y) / (b.y - a.y);  // from the near plane to the far one
            if (!(t > 0.f && t < 0.99f)) return false;
            const Vec3 p = a + (b - a) * t;
            return std::abs(p.x - c.x) < e.x * 0.999f && std::abs(p.z - c.z) < e.z * 0.999f;
        };
        auto across = [&](float y) { return covered(-1.f, y) && covered(1.f, y); };
        if (!across(-1.f)) continue;
        float lo = -1.f, hi = 1.f;
        if (across(hi)) {
            lo = hi;
        } else {
            for (int i = 0; i < 16; ++i) {
                const float mid = (lo + hi) * 0.5f;
                (across(mid) ? lo : hi) = mid;
            }
        }
        best = std::max(best, lo);
    }
    return best;
}

// The sky's two meshes, made once. The dome blends by the square root of the height (see
// shaders::kSkyVertex), which bends hardest at the horizon: its rings crowd there, so that
// between two of them the blend is straight to within a level or two. The sun's cap has
// rings under a third of a degree apart across the disc, then wider ones out to where the glow
// is gone. Few triangles: each edge through a block of pixels has it shaded once more.
void Renderer::makeSky() {
    // A pole and rings of `around` directions at these heights along the axis, and with
    // `closed` a pole at the last height instead of a ring.
    auto rings = [&](const std::vector<float>& heights, int around, bool closed,
                     Vec3 (*direction)(float, float)) {
        Mesh m;
        m.positions.push_back(direction(heights.front(), 0.f));
        const std::size_t ringEnd = closed ? heights.size() - 1 : heights.size();
        for (std::size_t r = 1; r < ringEnd; ++r)
            for (int i = 0; i < around; ++i)
                m.positions.push_back(
                    direction(heights[r], 2.f * std::numbers::pi_v<float> * i / around));
        const auto ringCount = static_cast<std::uint32_t>(ringEnd - 1);
        auto at = [&](std::uint32_t ring, int i) {
            return 1 + ring * around + static_cast<std::uint32_t>(i % around);
        };
        for (int i = 0; i < around; ++i) {
            m.indices.insert(m.indices.end(), {0u, at(0, i + 1), at(0, i)});
            for (std::uint32_t r = 0; r + 1 < ringCount; ++r)
                m.indices.insert(m.indices.end(), {at(r, i), at(r, i + 1), at(r + 1, i + 1),
                                                   at(r, i), at(r + 1, i + 1), at(r + 1, i)});
        }
        if (closed) {
            m.positions.push_back(direction(heights.back(), 0.f));
            const auto pole = static_cast<std::uint32_t>(m.positions.size() - 1);
            for (int i = 0; i < around; ++i)
                m.indices.insert(m.indices.end(),
                                 {at(ringCount - 1, i), at(ringCount - 1, i + 1), pole});
        }
        return m;
    };
    // Elevations in degrees, top down to the horizon; below it the same six times nearer,
    // down to where the ground's colour is reached, then the nadir.
    constexpr std::array<float, 19> kElevations{90.f, 72.f, 57.f, 45.f,  35.f, 28.f, 22.f,
                                                17.f, 13.f, 10.f, 7.5f,  5.5f, 4.f,  2.7f,
                                                1.8f, 1.1f, 0.6f, 0.25f, 0.f};
    std::vector<float> heights;
    for (float e : kElevations) heights.push_back(std::sin(glm::radians(e)));
    for (auto e = kElevations.rbegin() + 1; e != kElevations.rend(); ++e)
        heights.push_back(-std::sin(glm::radians(*e)) / 6.f);
    heights.push_back(-1.f);
    upload(skyDome_, rings(heights, 16, true, [](float h, float a) {
               const float across = std::sqrt(std::max(0.f, 1.f - h * h));
               return Vec3(across * std::cos(a), h, across * std::sin(a));
           }));
    // The cap around +z, by cosines of the angle from the axis.
    std::vector<float> cosines;
    for (float degrees = 0.f; degrees < 6.f; degrees += 0.3f)
        cosines.push_back(std::cos(glm::radians(degrees)));
    for (float degrees = 6.f; degrees <= kGlowReach; degrees += 2.f)
        cosines.push_back(std::cos(glm::radians(degrees)));
    upload(sunCap_, rings(cosines, 32, false, [](float c, float a) {
               const float across = std::sqrt(std::max(0.f, 1.f - c * c));
               return Vec3(across * std::cos(a), across * std::sin(a), c);
           }));
}

void Renderer::drawSkyMesh(const GpuMesh& mesh) {
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, mesh.indexType, nullptr);
    ++drawCalls_;
}

void Renderer::drawSky(Engine& engine, const View& view, const Light* sun,
                       const Object* sunObject) {
    const RenderSettings& s = engine.renderSettings();
    // Directions from the eye: the view without the eye's place.
    const Mat4 rotation = view.viewProjection * glm::translate(Mat4(1.f), view.eye);
    sky_.use();
    glUniformMatrix4fv(sky_.uniform("uViewRotationProjection"), 1, GL_FALSE, &rotation[0][0]);
    glUniform3fv(sky_.uniform("uSkyTop"), 1, &rgb(s.skyTop)[0]);
    glUniform3fv(sky_.uniform("uSkyHorizon"), 1, &rgb(s.skyHorizon)[0]);
    glUniform3fv(sky_.uniform("uSkyGround"), 1, &rgb(s.ground)[0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    drawSkyMesh(skyDome_);

    const Vec3 sunDirection =
        sunObject ? -glm::normalize(sunObject->forward()) : Vec3(0.f, 1.f, 0.f);
    const Vec3 sunColor = sun ? rgb(sun->color) * std::min(sun->intensity, 1.5f) : Vec3(0.f);
    // The glow only where the view can see some of it.
    const float tanX = 1.f / std::abs(view.projection[0][0]);
    const float tanY = 1.f / std::abs(view.projection[1][1]);
    const float viewReach = std::atan(std::sqrt(tanX * tanX + tanY * tanY));
    const float apart = std::acos(std::clamp(glm::dot(view.forward, sunDirection), -1.f, 1.f));
    if (sunColor != Vec3(0.f) && apart < viewReach + glm::radians(kGlowReach)) {
        const Vec3 side = glm::normalize(
            glm::cross(std::abs(sunDirection.y) < 0.99f ? Vec3(0.f, 1.f, 0.f) : Vec3(1.f, 0.f, 0.f),
                       sunDirection));
        const glm::mat3 frame(side, glm::cross(sunDirection, side), sunDirection);
        sunGlow_.use();
        glUniformMatrix4fv(sunGlow_.uniform("uViewRotationProjection"), 1, GL_FALSE,
                           &rotation[0][0]);
        glUniformMatrix3fv(sunGlow_.uniform("uSunFrame"), 1, GL_FALSE, &frame[0][0]);
        glUniform3fv(sunGlow_.uniform("uSunDirection"), 1, &sunDirection[0]);
        glUniform3fv(sunGlow_.uniform("uSunColor"), 1, &sunColor[0]);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        drawSkyMesh(sunCap_);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

// A sphere around the near part of the view, so the sun's map moves with the camera.
Renderer::ShadowReach Renderer::shadowReach(const View& view, const Camera& camera,
                                            const Object& sunObject, float shadowDistance) {
    const Object& co = camera.object();
    const Quat rotation = co.rotation();
    const Vec3 forward = rotation * kForward, right = rotation * kRight, up = rotation * kUp;
    const float nearClip = std::max(camera.nearClip, 0.001f);
    const float farClip = std::min(std::max(camera.farClip, nearClip + 0.01f), shadowDistance);
    const float tanHalf = std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.f, 179.f)) * 0.5f);
    const float aspect = static_cast<float>(view.width) / static_cast<float>(view.height);
    std::array<Vec3, 8> corners{};
    int k = 0;
    for (float z : {nearClip, farClip}) {
        const float hh = z * tanHalf, hw = hh * aspect;
        for (float sy : {-1.f, 1.f})
            for (float sx : {-1.f, 1.f})
                corners[k++] = view.eye + forward * z + right * (sx * hw) + up * (sy * hh);
    }
    Vec3 centre(0.f);
    for (const Vec3& c : corners) centre += c;
    centre /= 8.f;
    float radius = 0.f;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    radius = std::ceil(radius);  // whole metres, so the map's scale holds still as the camera turns
    const Vec3 direction = glm::normalize(sunObject.forward());
    const Vec3 lightUp = std::abs(direction.y) > 0.99f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
    return {centre, radius, direction, lightUp,
            glm::mat3(glm::lookAt(Vec3(0.f), direction, lightUp))};
}

bool Renderer::beyondShadows(Vec3 centre, float radius) const {
    if (reach_.radius <= 0.f) return false;
    // Past the sphere's side across the sun's rays, the shadows have faded out (see
    // shaders::kSurfaceFragment); a little more for the offset off the surface.
    const Vec3 p = reach_.axes * (centre - reach_.centre);
    return std::max(std::abs(p.x), std::abs(p.y)) - radius > reach_.radius + 0.5f;
}

bool Renderer::withinShadows(Vec3 centre, float radius) const {
    if (reach_.radius <= 0.f) return false;
    // The fade begins at 0.8 of the sphere's radius.
    const Vec3 p = reach_.axes * (centre - reach_.centre);
    return std::max(std::abs(p.x), std::abs(p.y)) + radius < reach_.radius * 0.8f - 0.5f;
}

ShadowRegion fitShadowRegion(const ShadowRegion& last, Vec3 centre, float radius, Vec3 direction) {
    const bool alike =
        last.radius > 0.f && last.direction == direction && last.viewRadius == radius;
    if (alike && glm::length(centre - last.centre) + radius <= last.radius) return last;
    ShadowRegion next{centre, std::ceil(radius * 1.25f), radius, direction, centre};
    const Vec3 went = centre - last.fittedAt;
    const float distance = glm::length(went);
    // Not quite to the edge: the sphere stays inside with rounding to spare.
    if (alike && distance > 1e-3f) next.centre += went * ((next.radius - radius) * 0.9f / distance);
    return next;
}

void Renderer::renderShadows(const View& view) {
    const Vec3 centre = reach_.centre, direction = reach_.direction, lightUp = reach_.lightUp;
    const float radius = reach_.radius;
    // The map covers a region a quarter wider than the sphere and stays put while the sphere
    // lies inside it: the still casters are drawn again only when the view leaves it (or they
    // change), and each frame only the moving ones are drawn over a copy of them.
    const ShadowRegion region = fitShadowRegion(shadowRegion_, centre, radius, direction);
    const bool redraw = region != shadowRegion_ || stillDirty_;
    if (redraw) ++work_.stillRedraws;
    if (region != shadowRegion_) ++work_.regionMoves;
    shadowRegion_ = region;
    const float reach = shadowRegion_.radius;
    const Vec3 middle = shadowRegion_.centre;
    const float back = reach + 80.f;  // casters up-sun of the region still throw shadows into it
    const Mat4 lightView = glm::lookAt(middle - direction * back, middle, lightUp);
    Mat4 lightProjection = glm::ortho(-reach, reach, -reach, reach, 0.f, back + reach);
    // Snap to whole texels, so shadow edges do not crawl as the camera moves.
    const Mat4 unsnapped = lightProjection * lightView;
    Vec4 origin = unsnapped * Vec4(0.f, 0.f, 0.f, 1.f);
    origin *= shadowSize_ * 0.5f;
    const Vec2 offset = (glm::round(Vec2(origin)) - Vec2(origin)) * (2.f / shadowSize_);
    lightProjection[3][0] += offset.x;
    lightProjection[3][1] += offset.y;
    const Mat4 lightViewProjection = lightProjection * lightView;
    const Mat4 bias = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    shadowMatrix_ = bias * lightViewProjection;
    shadowTexelWorld_ = 2.f * reach / shadowSize_;
    // Shadows fade out towards the sphere's edge, wherever it lies in the region.
    // From 0.8 of the radius out, over a fifth of it; scaled so the shader only subtracts.
    const float fadeScale = 5.f * 2.f * reach / radius;
    shadowFade_ = Vec4(fadeScale, Vec2(shadowMatrix_ * Vec4(centre, 1.f)) * fadeScale, 0.8f * 5.f);
    shadowsOn_ = true;

    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Only the sides facing the sun: half the work, and a closed mesh's shadow is the same.
    // The light's view is not mirrored, so the winding is the meshes' own.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    windingFlipped_ = true;
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("uViewProjection"), 1, GL_FALSE, &lightViewProjection[0][0]);
    auto inRegion = [&](const Draw& d) {
        const Vec3 p = Vec3(lightView * Vec4(d.centre, 1.f));
        return std::abs(p.x) <= reach + d.radius && std::abs(p.y) <= reach + d.radius;
    };
    const int size = shadowSize_;
    auto copyStill = [&](int x0, int y0, int x1, int y1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    };
    if (redraw) {
        glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
        glViewport(0, 0, size, size);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const Draw& d : casters_) {
            if (!d.still || !inRegion(d)) continue;
            setFrontFace(d);
            draw(d);
        }
        stillDirty_ = false;
        copyStill(0, 0, size, size);
    } else if (movedRect_[2] > movedRect_[0]) {
        // Where the moving casters were last time, back to the still ones alone.
        copyStill(movedRect_[0], movedRect_[1], movedRect_[2], movedRect_[3]);
    }
    movedRect_ = {size, size, 0, 0};

    // The moving casters whose shadows can fall where the view sees: the segment from a
    // caster down-sun to the ground must reach inside every plane of the view.
    const auto planes = frustumPlanes(view.viewProjection);
    std::vector<Draw>& moving = moving_;
    moving.clear();
    for (const Draw& d : casters_) {
        if (d.still || !inRegion(d)) continue;
        const float fall =
            std::min((d.centre.y + d.radius + 1.f) / std::max(-direction.y, 0.2f), back);
        const Vec3 end = d.centre + direction * std::max(fall, 0.f);
        const bool seen = std::all_of(planes.begin(), planes.end(), [&](const Vec4& p) {
            const Vec3 n(p);
            return std::max(glm::dot(n, d.centre), glm::dot(n, end)) + p.w >= -d.radius;
        });
        if (!seen) continue;
        moving.push_back(d);
        // Its texels, with a margin for the snapping and the filter.
        const Vec3 q = Vec3(lightView * Vec4(d.centre, 1.f));
        auto texel = [&](float v) { return (v / reach * 0.5f + 0.5f) * static_cast<float>(size); };
        const float r = d.radius;
        movedRect_[0] = std::min(movedRect_[0], static_cast<int>(std::floor(texel(q.x - r))) - 2);
        movedRect_[1] = std::min(movedRect_[1], static_cast<int>(std::floor(texel(q.y - r))) - 2);
        movedRect_[2] = std::max(movedRect_[2], static_cast<int>(std::ceil(texel(q.x + r))) + 2);
        movedRect_[3] = std::max(movedRect_[3], static_cast<int>(std::ceil(texel(q.y + r))) + 2);
    }
    movedRect_ = {std::clamp(movedRect_[0], 0, size), std::clamp(movedRect_[1], 0, size),
                  std::clamp(movedRect_[2], 0, size), std::clamp(movedRect_[3], 0, size)};
    instance(moving);
    uploadInstances();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    for (const Draw& d : moving) {
        setFrontFace(d);
        draw(d);
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace lumi::desktop
