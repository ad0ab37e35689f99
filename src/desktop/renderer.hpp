#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "desktop/gl_program.hpp"
#include "engine/render.hpp"
#include "platform/render_preset.hpp"

namespace lumi {
class Log;
}

namespace lumi::desktop {

class UiRenderer;

// Where the sun's map lies: a sphere around the view's (see Renderer::renderShadows); radius 0:
// nowhere yet.
struct ShadowRegion {
    Vec3 centre{0.f};
    float radius = 0.f;
    float viewRadius = 0.f;  // the view sphere's it was made for
    Vec3 direction{0.f};     // the sun's
    Vec3 fittedAt{0.f};      // where the view sphere was when it was made
    bool operator==(const ShadowRegion&) const = default;
};
// `last` while the view sphere lies inside it, else a region a quarter wider than the sphere,
// led along the way the sphere went since `last` was made: a view that keeps going keeps the
// new one about twice as long before the still casters must be drawn again.
ShadowRegion fitShadowRegion(const ShadowRegion& last, Vec3 centre, float radius, Vec3 direction);

// Of `cameras` (in depth order), those that draw into the window and show there: one whose
// viewport a later one fills whole, with its sky or its clear colour, shows nothing.
void windowCamerasShown(const std::vector<Camera*>& cameras, std::vector<Camera*>& shown);

// Colour and depth buffers to draw into, multisampled where the driver allows, with a
// single-sample colour texture they resolve to.
// Storage for the bound 2D texture as a picture drawn into and shown again (frames, render
// targets): blue first where the API allows it, for a software rasteriser copies, scales and
// blends 2D work along its fast paths in that order only.
void allocatePicture(int width, int height, bool multisampled = false);

struct RenderBuffers {
    GLuint fbo = 0;    // drawn into (multisampled when samples > 0)
    GLuint color = 0;  // renderbuffer when multisampled
    GLuint depth = 0;
    GLuint resolveFbo = 0;  // the resolved picture; the same as fbo without multisampling
    GLuint resolved = 0;    // its colour texture
    int width = 0;
    int height = 0;
    int samples = 0;
    int requested = -1;  // what ensure() was asked for (samples is what the driver gave)
    int builds = 0;      // times (re)created: what was drawn into them before is gone

    RenderBuffers() = default;
    RenderBuffers(const RenderBuffers&) = delete;
    RenderBuffers& operator=(const RenderBuffers&) = delete;
    ~RenderBuffers() { release(); }
    // (Re)creates them at this size; false when the driver refuses even without multisampling.
    // Without depth where nothing 3D is drawn into them (a software rasteriser draws 2D into
    // colour alone much faster); asking again with the other keeps the picture.
    bool ensure(int w, int h, int wantedSamples, bool withDepth = true);
    void resolve() const;
    void release();

private:
    void attachDepth();
};

// Draws the render model with OpenGL: every enabled camera in depth order, lit forward with
// a shadowing sun (the first directional light) and up to 16 more lights (point, spot, and
// directional fills), then the interface on top. GPU copies
// of meshes and textures are made on first use and refreshed when their version changes.
class Renderer : public RenderBackend {
public:
    // Null (with the reason logged) when the shaders do not build.
    static std::unique_ptr<Renderer> create(Log& log, bool gles,
                                            RenderPreset preset = RenderPreset::Auto);
    ~Renderer() override;

    void render(Engine& engine) override;
    std::shared_ptr<Texture> renderToTexture(Engine& engine, Camera& camera, int width,
                                             int height) override;
    std::shared_ptr<Texture> captureFrame(Engine& engine) override;

    // What a frame costs at the least, for benchmarks: the last frame's state drawn again into
    // the same frame buffer, the same draws after culling and the same interface triangles,
    // each in one flat colour: no shadows, sky, lighting, textures or shapes. The draw calls
    // and triangles then count the floor's.
    void renderFloor(Engine& engine);

    // The last frame, resolved; shown in the window by present().
    const RenderBuffers& frame() const { return frame_; }
    bool hasFrame() const { return frameDrawn_; }
    // Copies the last frame to the window's framebuffer, scaled to `width` x `height`.
    void blitToWindow(int width, int height) const;
    // Off screen, where no swap paces the frames: hands the frame to the driver, after waiting
    // for the one before it. A software rasteriser let run behind queues frame after frame of
    // commands, tens of megabytes.
    void submitFrame();
    // Whether render() ran since the last blit (so present() need not draw again).
    bool frameFresh() const { return frameFresh_; }
    void markPresented() { frameFresh_ = false; }

    int samples() const { return frame_.samples; }
    // Samples per pixel wanted (0 or 1: none); the driver's maximum caps it. 4x multisampling
    // is the default; without it, FXAA after drawing (on a software rasteriser: neither, as
    // both cost too much there; its screenshots are smoothed).
    void setMultisampling(int samples) { wantedSamples_ = std::max(samples, 0); }
    void setPostAntialiasing(bool on) { postAntialias_ = on; }
    bool postAntialiasing() const { return postAntialias_; }
    bool smoothsEdges() const { return postAntialias_ || samplesWanted() > 0; }
    bool softwareRasteriser() const { return software_; }
    // The preset asked for (Auto: Software on a software rasteriser, else Full), from the next
    // frame on.
    void setPreset(RenderPreset wanted);
    // The one drawn with: Full or Software.
    RenderPreset preset() const { return preset_; }
    // The share of the frame's width and height the cameras draw at (the interface: all of it).
    float sceneScale() const { return preset_ == RenderPreset::Software ? kSoftwareScale : 1.f; }
    // Draw calls and triangles of the last frame (3D and interface batches), for benchmarks.
    int drawCalls() const { return drawCalls_; }
    long triangles() const { return triangles_; }
    // Merged draws of still geometry in use, and the renderers they stand for.
    std::size_t mergedBatches() const { return batches_.size(); }
    std::size_t mergedRenderers() const { return mergedCount_; }

    // The GL texture for a model texture, uploaded or refreshed as needed.
    GLuint texture(const std::shared_ptr<Texture>& texture);
    // The same pixels as a software rasteriser's 2D path samples them, one level and blue
    // first (drawn no smaller than its texels, it looks as texture() does); texture() itself
    // where that one already is so, or on another rasteriser.
    GLuint levelTexture(const std::shared_ptr<Texture>& texture);
    GLuint whiteTexture() const { return white_; }
    // Rises with every texture upload: a texture's GL name may stay while its pixels change.
    long textureUploads() const { return textureUploads_; }
    // What the renderer did besides drawing, counted from its start: benchmarks trace which of
    // it a slow frame did.
    struct Work {
        long firstSeen = 0;      // renderers seen for the first time
        long rebuilds = 0;       // times the merged batches were sorted again
        long batchesMerged = 0;  // batches merged and uploaded anew there
        long stillRedraws = 0;   // the sun's still map drawn again
        long regionMoves = 0;    // of those, because the view left the map's region
        long meshUploads = 0;    // vertex buffers filled (merged batches' included)
        long programBuilds = 0;  // shader programs compiled and linked
    };
    const Work& work() const { return work_; }
    // Off: frames without a camera are drawn whole, not only where they changed (to compare).
    void setPartialRedraw(bool on) { partialRedraw_ = on; }
    // Off: level floors are drawn whole with the fading shadows, not in bands (to compare).
    void setFloorBands(bool on) { floorBands_ = on; }
    // What draws the interface, for tests that look at its glyphs.
    UiRenderer& ui() { return *ui_; }

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        GLenum indexType = GL_UNSIGNED_INT;
        bool indexed = false;
        bool mergeable = false;         // indexed, with every index in range
        bool looked = false;            // a tint and a surface per vertex
        bool floor = false;             // flat, facing up, filling its box (see tilesFloor)
        bool flat = false;              // every vertex's normal the same
        float longestEdge = 0.f;        // of its triangles, in its own units
        Vec3 centre{0.f}, extent{0.f};  // local bounds
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        std::uint64_t version = 0;
        GLuint id = 0;
        bool owned = true;  // false: a render target's own texture
    };
    struct TargetBuffers {
        std::weak_ptr<RenderTarget> source;
        std::unique_ptr<RenderBuffers> buffers;
    };
    struct Draw {
        const Material* material;  // null: the default look
        GpuMesh* mesh;
        const Mat4* model;
        const glm::mat3* normal;  // the model's inverse transpose
        Vec3 centre;              // world bounds
        float radius;
        float distance;  // along the view
        bool mirrored;
        bool large;            // ground, walls: drawn after what stands on them
        unsigned flags;        // kLit, kSpecular, kLights: what its material and place ask for
        std::uint32_t lights;  // which of the view's lights reach it
        std::uint32_t firstInstance = 0, instances = 0;  // 0 instances: drawn once, as placed
        bool still = false;  // a shadow caster that holds still in the world
        float bottom = 0.f;  // the world bounds' lowest height (of all its instances)
    };
    struct View {
        Mat4 view, projection, viewProjection;
        Vec3 eye;
        Vec3 forward;
        int x, y, width, height;  // GL viewport, origin bottom-left
        bool upsideDown;
    };

    Renderer(Log& log, bool gles);
    // The engine's components of one kind that are not hidden, walked for again only when the
    // tree has changed since (see Engine::treeVersion): no walk, no allocation in a frame.
    template <typename T>
    struct ShownList {
        const Engine* engine = nullptr;
        std::uint64_t version = 0;
        std::vector<T*> list;
        const std::vector<T*>& of(const Engine& e);
    };
    ShownList<Camera> cameraList_;
    ShownList<MeshRenderer> rendererList_;
    ShownList<Light> lightList_;
    std::vector<Camera*> cameras_;
    std::vector<Camera*> windowCameras_;  // of those, the ones the window shows
    // windowCamerasShown of `cameras` (valid until the next call).
    const std::vector<Camera*>& camerasInWindow(const std::vector<Camera*>& cameras);
    // The enabled cameras, in depth order (valid until the next call).
    const std::vector<Camera*>& shownCameras(Engine& engine);
    bool init(RenderPreset preset);
    // (Re)makes the sun's two maps at `size` texels a side.
    void makeShadowMaps(int size);
    // The sun's maps, made on first use; false when the driver cannot draw into them.
    bool shadowMapsReady();
    // The cameras drawn at the scene's scale, smoothed there, then scaled up into the frame.
    void drawScaledScene(Engine& engine, const std::vector<Camera*>& cameras, int width,
                         int height);
    void drawCamera(Engine& engine, Camera& camera, const RenderBuffers& target, bool useViewport,
                    bool upsideDown = false);
    View makeView(const Camera& camera, int targetWidth, int targetHeight, bool useViewport,
                  bool upsideDown) const;
    void track(Engine& engine);
    void rebuildBatches();
    static void worldBounds(const Mat4& model, Vec3 centre, Vec3 extent, Vec3& worldCentre,
                            Vec3& worldExtent);
    void collectDraws(const View& view);
    struct ShadowReach {
        Vec3 centre{0.f};
        float radius = 0.f;  // 0: no sun shadows in this view
        Vec3 direction{0.f, -1.f, 0.f}, lightUp{0.f, 1.f, 0.f};
        glm::mat3 axes{1.f};  // world to the sun's view
    };
    static ShadowReach shadowReach(const View& view, const Camera& camera, const Object& sunObject,
                                   float shadowDistance);
    // Whether a sphere lies where the sun's shadows have faded out in this view, or wholly
    // where they have not begun to.
    bool beyondShadows(Vec3 centre, float radius) const;
    bool withinShadows(Vec3 centre, float radius) const;
    // The height of a draw that is a level floor with the eye above it.
    static bool floorBelow(const Draw& draw, Vec3 eye, float& height);
    void renderShadows(const View& view);
    void drawSky(Engine& engine, const View& view, const Light* sun, const Object* sunObject);
    void drawSkyMesh(const GpuMesh& mesh);
    void depthPrepass(const View& view);
    float floorCover(const View& view) const;
    static bool tilesFloor(const Mesh& mesh, const std::vector<std::uint32_t>& indices,
                           Vec3 extent);
    // `from`'s picture into `to`, smoothed along its edges (the same size), or scaled up.
    void smoothEdges(const RenderBuffers& from, const RenderBuffers& to);
    void scaleUp(const RenderBuffers& from, const RenderBuffers& to);
    // A frame of interface alone (splash, loading): redrawn only where it changed.
    void drawInterfaceAlone(Engine& engine, int width, int height);
    void drawSurfaces(const View& view, bool transparent);
    // Rows of the view (from its bottom) and the surface flags to draw them with.
    struct Band {
        int from, to;
        unsigned flags;
    };
    static constexpr int kMostBands = 5;
    // A level floor's rows split where its shadows are whole and where they fade: the rows
    // where they are whole (the near part of the view) skip the fade. 0: not split.
    int floorBands(const View& view, const Draw& draw, unsigned flags,
                   std::array<Band, kMostBands>& bands) const;
    void drawMesh(const GpuMesh& mesh);
    // A single draw as placed, or all of its instances.
    void draw(const Draw& draw);
    void place(const Draw& draw);
    // Turns draws of one mesh alike in all but place and colour into one instanced draw.
    void instance(std::vector<Draw>& draws);
    // What instance() sorts with, kept from frame to frame: each draw's kind and place, and
    // each kind's first draw and first place in that order.
    using InstanceKey = std::tuple<const GpuMesh*, const Texture*, unsigned, std::uint32_t, bool>;
    std::vector<std::pair<InstanceKey, std::uint32_t>> instanceKeys_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> instanceRuns_;
    std::vector<Draw> instanceKept_;
    std::vector<Draw> moving_;  // the moving casters drawn into the sun's map
    void uploadInstances();
    void setFrontFace(const Draw& draw);
    void gatherLights(Engine& engine, const View& view, const Light* sun);
    std::uint32_t lightsReaching(Vec3 centre, float radius) const;
    void useLightsFor(const Draw& draw);
    GpuMesh* mesh(const std::shared_ptr<Mesh>& mesh);
    // The mesh as this preset draws it: in the software preset, its coarse stand-in if it has one.
    const std::shared_ptr<Mesh>& drawn(const std::shared_ptr<Mesh>& mesh) const {
        return preset_ == RenderPreset::Software && mesh && mesh->coarse ? mesh->coarse : mesh;
    }
    // With `looks` (a tint and a surface per vertex, see shaders::kSurfaceVertex), the mesh
    // carries its materials' looks itself; `shapeOnly` (a batch of shadow casters, drawn for
    // depth alone) keeps its positions alone.
    void upload(GpuMesh& gpu, const Mesh& mesh, const std::vector<Vec4>* looks = nullptr,
                bool shapeOnly = false);
    static void release(GpuMesh& gpu);
    void sweep();
    int samplesWanted() const;

    Log& log_;
    bool gles_;
    // A surface program for each combination of these, built on first use.
    enum SurfaceFlags : unsigned {
        kLit = 1,
        kShadowed = 2,
        kFogged = 4,
        kLights = 8,
        kSpecular = 16,
        kFlat = 32,            // one normal all over
        kCheap = 64,           // the software preset's lighting
        kTextured = 128,       // a texture to fetch (without, the tint is the colour)
        kUnfaded = 256,        // shadowed all over: wholly inside where the shadows fade out
        kVertexFog = 512,      // fogged per vertex: triangles small enough for the curve
        kBeyondShadows = 1024  // a draw's own: where the view's shadows have faded out, none
    };
    static constexpr unsigned kEveryFeature =
        kLit | kShadowed | kFogged | kLights | kSpecular | kTextured;
    struct SurfaceProgram {
        GlProgram program;
        bool tried = false, built = false;
        GLint transparent = -1;
        GLint lightCount = -1, lightPosition = -1, lightColor = -1, lightDirection = -1;
        GLint fillCount = -1, fillDirection = -1, fillColor = -1;
    };
    // Null (logged once) when that combination does not build.
    SurfaceProgram* surfaceProgram(unsigned flags);
    // Builds the variants a surface drawn with `flags` may turn to as the view moves (lights
    // coming into reach, its shadows whole, fading or gone), so that none is compiled in the
    // middle of a drive, the frame that first needs it (whole shadows: a large one's alone).
    void buildSiblings(unsigned flags, bool large);
    // Those variants, `flags` among them; their count.
    int siblings(unsigned flags, bool large, std::array<unsigned, 6>& out) const;
    // Kinds of draw (variant, texture, vertex layout, blending) a software rasteriser has
    // drawn, each with its siblings (see drawSurfaces).
    std::unordered_set<std::uint64_t> warmed_;
    void uploadView(const View& view, const RenderSettings& settings, const Light* sun);

    std::array<SurfaceProgram, 1024> surfaces_;
    SurfaceProgram* current_ = nullptr;  // the surface program in use while drawing surfaces
    unsigned viewFlags_ = 0;  // kShadowed, kFogged and kCheap, as the view being drawn has them
    float fogEdge_ = 0.f;     // metres: triangles no longer than this are fogged per vertex
    GLuint viewBlock_ = 0;    // the uniform buffer every surface program reads
    GlProgram depth_, sky_, sunGlow_;
    // Passes over the whole picture, built when first drawn: on a software rasteriser edge
    // smoothing serves screenshots alone, scaling up the software preset alone, and each build
    // keeps about a megabyte resident. Null (logged) when it does not build.
    struct PassProgram {
        GlProgram program;
        bool tried = false, built = false;
    };
    PassProgram fxaa_, scaleUp_;
    GlProgram* passProgram(PassProgram& pass, std::string_view name, std::string_view vertex,
                           std::string_view fragment);
    // The sky's dome, and the cap of rings around the sun (see makeSky).
    GpuMesh skyDome_, sunCap_;
    void makeSky();
    static constexpr float kGlowReach = 40.f;  // degrees from the sun, past which the glow is nil
    std::unique_ptr<UiRenderer> ui_;
    RenderBuffers frame_;
    RenderBuffers capture_;
    RenderBuffers scene_;     // the cameras' picture before edge smoothing
    RenderBuffers smoothed_;  // and after, at the scene's scale, before it is scaled up
    GLuint emptyVao_ = 0;
    GLuint white_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    GLuint stillFbo_ = 0, stillMap_ = 0;
    ShadowRegion shadowRegion_;
    bool stillDirty_ = true;
    std::array<int, 4> movedRect_{0, 0, 0, 0};  // texels the moving casters drew last
    Vec4 shadowFade_{10.f, 5.f, 5.f, 4.f};
    int shadowSize_ = 0;  // texels a side
    bool shadowMapsFailed_ = false;
    float anisotropy_ = 0.f;
    bool software_ = false;
    std::string device_;  // GL_RENDERER
    RenderPreset preset_ = RenderPreset::Full;
    // Half the width and height: a quarter of the pixels to shade, each one smoothed.
    static constexpr float kSoftwareScale = 0.5f;
    int wantedSamples_ = 4;
    bool postAntialias_ = false;
    bool frontFaceMirrored_ = false;
    bool windingFlipped_ = false;  // drawing upside down into a render target
    int maxSamples_ = 0;
    bool frameDrawn_ = false;
    bool frameFresh_ = false;
    int drawCalls_ = 0;
    long triangles_ = 0;
    long frames_ = 0;
    long textureUploads_ = 0;
    Work work_;
    GLsync submitted_ = nullptr;  // the last frame handed over by submitFrame()
    bool partialRedraw_ = true;
    bool floorBands_ = true;
    bool interfaceKept_ = false;  // the frame holds what drawInterfaceAlone drew last
    int frameBuilds_ = 0;         // frame_.builds when it was drawn

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<const Texture*, GpuTexture> levelTextures_;  // levelTexture's copies
    std::unordered_map<const RenderTarget*, TargetBuffers> targets_;
    std::vector<Draw> opaque_, transparent_, casters_;
    // Per instance: model matrix, normal matrix, tint, surface (as the attributes at 3 to 11).
    static constexpr std::size_t kInstanceFloats = 16 + 9 + 4 + 4;
    std::vector<float> instanceData_;
    GLuint instanceBuffer_ = 0;

    // What each shown renderer looked like when last drawn. One that stays as it was joins the
    // merged batches; one that changes after it was first seen (moves, swaps its mesh or
    // material, hides) is drawn on its own from then on, so each causes one rebuild at most.
    // What of a material shows in a picture: materials that look alike share a batch.
    struct Look {
        Color color{1.f}, emission{0.f};
        float smoothness = 0.f;
        const Texture* texture = nullptr;
        bool unlit = false, transparent = false;
        bool operator==(const Look&) const = default;
        auto key() const {
            return std::tuple(color.r, color.g, color.b, color.a, emission.r, emission.g,
                              emission.b, smoothness, texture, unlit, transparent);
        }
    };
    struct Tracked {
        ObjectId object = 0;
        std::weak_ptr<const Mesh> mesh;  // a new mesh where a freed one was is still new
        std::uint64_t meshVersion = 0;
        std::weak_ptr<const Mesh> shadowMesh;
        std::uint64_t shadowVersion = 0;
        const Material* material = nullptr;
        Look look;
        bool casts = false;
        Mat4 model{1.f};
        glm::mat3 normal{1.f};          // computed once per move, not per draw
        Vec3 centre{0.f}, extent{0.f};  // world bounds
        bool mirrored = false;
        ObjectId anchor = 0;    // the root it moves with
        Mat4 relative{1.f};     // its place under that root
        Mat4 anchorModel{1.f};  // the root's place in the world
        bool anchorMoved = false;
        bool onMover = false;  // under a scripted body short of its root (a barrier's arm)
        long seen = 0;         // the pass that last saw it
        int still = 0;         // passes in a row without a change
        int recolours = 0;     // looks it has had since first seen
        bool moving = false;
        bool merged = false;
        // Its shadow alone: what a caster is does not change with its looks.
        int shapeStill = 0;  // passes in a row without a change of place or shape
        bool shapeMoving = false;
        bool casterMerged = false;
    };
    struct Live {
        MeshRenderer* renderer;
        Tracked* state;
        GpuMesh* mesh;
    };
    // Whether a kinematic body between it and its root (itself included) moves it there.
    static bool underMover(const Object& object);
    bool canMerge(const Live& live) const;
    bool canMergeCaster(const Live& live) const;
    // What a batch's renderers share: the root they move with (0: the world), and for surfaces
    // the texture and the shader's variant; the patch; whether they are large.
    using BatchKey = std::tuple<ObjectId, const Texture*, bool, bool, bool, int, int, bool>;
    // One draw for many still renderers of one material in one patch of the world, their
    // meshes placed in world space (mirrored ones turned back), or for their shadow casters.
    struct Batch {
        BatchKey key{};
        // What it was merged from, to keep it while that stays the same.
        struct Part {
            std::weak_ptr<const Mesh> mesh;
            std::uint64_t version = 0;
            Mat4 place{1.f};
            Vec4 tint{0.f}, surface{0.f};
        };
        std::vector<Part> parts;
        const Material* material = nullptr;  // null: the casters' batch
        std::shared_ptr<const Material> keep;
        GpuMesh gpu;  // in its root's space
        bool large = false;
        const Tracked* member = nullptr;  // one of the renderers in it, for the root's place
        Mat4 model{1.f};
        glm::mat3 normal{1.f};
        Vec3 centre{0.f}, extent{0.f};  // world bounds
        bool mirrored = false;
        bool placed = false;
        bool world = true;  // false: in the space of a root that moves
    };
    static inline const Mat4 kIdentity{1.f};
    std::unordered_map<const MeshRenderer*, Tracked> tracked_;
    std::vector<Live> live_;  // this pass's renderers, in scene order
    std::vector<std::unique_ptr<Batch>> batches_, casterBatches_;
    std::size_t mergedCount_ = 0;
    long pass_ = 0;
    static constexpr float kLargeRadius = 10.f;  // metres: ground, walls
    // Below a quarter the highlight peaks under 6% of the sun: not worth a pixel's time.
    static constexpr float kSpecularFrom = 0.25f;
    // Vertex attributes past position, normal and uv (see shaders::kPlacement).
    static constexpr GLuint kModelAttribute = 3, kNormalAttribute = 7, kTintAttribute = 10,
                            kSurfaceAttribute = 11;

    // Per-view shading state, set while drawing a camera.
    bool shadowsOn_ = false;
    ShadowReach reach_;
    Mat4 shadowMatrix_{1.f};
    float shadowTexelWorld_ = 0.f;

    // The point and spot lights of the view, nearest first; each draw gets those that reach it.
    struct ViewLight {
        Vec4 position, color, direction;
    };
    std::vector<ViewLight> lights_;
    struct LightCandidate {
        const Light* light;
        float reach;  // how far outside its range the camera is; fills first, then nearer first
        std::uint32_t order;
    };
    std::vector<LightCandidate> lightCandidates_;
    Vec3 lightsEye_{0.f};            // the eye of the view they were gathered for
    std::uint32_t lightMask_ = ~0u;  // the set last sent to the shader
    // The directional fills among them, which the software preset lights by per vertex.
    std::uint32_t fillMask_ = 0;
    // Those lit per pixel (LIGHTS), and the directional ones among them, which reach every draw.
    std::uint32_t pixelLights_ = 0, everywhereLights_ = 0;
    static constexpr int kMaxVertexFills = 4;  // MAX_FILLS in shaders::kSurfaceVertex
    void useFills();
};

}  // namespace lumi::desktop
