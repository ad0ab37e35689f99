#pragma once

#include <string_view>

// Shader sources, in the subset shared by GLSL 3.30 core and GLSL ES 3.00 (the version line
// is added when they are compiled).
namespace lumi::desktop::shaders {

inline constexpr int kMaxLights = 16;

// --- lit and unlit surfaces ---
// Compiled once for each combination of LIT, SHADOWS, SPECULAR, LIGHTS, FLAT, FOG, VERTEX_FOG,
// TEXTURED and CHEAP in use (without TEXTURED, a surface is its tint alone and fetches nothing;
// with VERTEX_FOG, the fog is worked out per vertex, for small triangles): a software
// rasteriser runs both sides of every branch and every turn of an unrolled loop, so a switch in a
// uniform would not spare it any work. CHEAP (the software preset) lights by the sky, the sun and
// the directional fills per vertex, and per pixel only the shadow and the point and spot lights:
// exact on flat faces, near enough on the rounded ones; SPECULAR and FLAT change nothing per pixel
// there, so CHEAP builds go without them. What the view shares, every variant reads from one
// block.
inline constexpr std::string_view kViewBlock = R"(
layout(std140) uniform ViewBlock {
    mat4 uViewProjection;
    mat4 uShadowMatrix;
    vec4 uCameraPosition;  // xyz
    vec4 uAmbientMiddle;   // rgb: the ambient of a side-facing surface, halfway from ground to sky
    vec4 uAmbientRise;     // rgb: how much more a surface facing straight up gets (less, down)
    vec4 uSunDirection;    // xyz: towards the sun
    vec4 uSunColor;        // rgb: colour x intensity; black when there is no sun
    vec4 uShadowParams;    // texel size, normal offset (world), depth bias, unused
    vec4 uShadowFade;      // the fade at a map point p: max(abs(p * x - yz)) - w, clamped to 0..1
    vec4 uFog;             // rgb, and in w the density squared over ln 2 (exp2 of it is the curve)
};
)";

// Where a draw is placed and how its material looks come in as vertex attributes: constant for
// a single draw, per instance for a mesh drawn many times, and per vertex for merged meshes of
// many materials.
inline constexpr std::string_view kPlacement = R"(
layout(location = 3) in mat4 aModel;         // 3 to 6
layout(location = 7) in mat3 aNormalMatrix;  // 7 to 9: the model's inverse transpose
)";

inline constexpr std::string_view kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 10) in vec4 aTint;     // the material's colour
layout(location = 11) in vec4 aSurface;  // its emission, and its smoothness in w
out vec3 vToEye;
#ifdef FLAT
// One normal all over (a plane): what it gets of the ambient and the sun comes once per vertex.
flat out vec3 vNormal;
flat out vec4 vFlatLight;  // the ambient, and how square the sun falls in w
#else
out vec3 vNormal;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
flat out vec4 vTint;
flat out vec3 vEmission;
flat out vec2 vSpecular;  // shininess, and the highlight's scale
#ifdef SHADOWS
out vec3 vShadow;  // where the point lies in the sun's map, pushed off the surface a little
#endif
#if defined(FOG) && defined(VERTEX_FOG)
out float vFog;  // how much of the surface's own colour shows through the fog
#endif
#if defined(LIT) && defined(CHEAP)
out vec4 vSkySun;    // rgb: the sky's, the ground's and the fills' light; a: the sun's share
out float vHighlight;  // the sun's highlight, before shadow
// Directional fills light with the sky, once per vertex; the others stay per pixel (LIGHTS).
#define MAX_FILLS 4
uniform int uFillCount;
uniform vec4 uFillDirection[MAX_FILLS];  // xyz: towards the light
uniform vec4 uFillColor[MAX_FILLS];      // rgb x intensity
#endif
invariant gl_Position;  // the depth pre-pass must land on exactly the same depths
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vToEye = uCameraPosition.xyz - world.xyz;
#if defined(FOG) && defined(VERTEX_FOG)
    vFog = exp2(-dot(vToEye, vToEye) * uFog.w);
#endif
#ifdef FLAT
    vNormal = normalize(aNormalMatrix * aNormal);
    vFlatLight = vec4(uAmbientMiddle.rgb + uAmbientRise.rgb * vNormal.y,
                      max(dot(vNormal, uSunDirection.xyz), 0.0));
#else
    vNormal = aNormalMatrix * aNormal;
#endif
#ifdef TEXTURED
    vUv = vec2(aUv.x, 1.0 - aUv.y);  // textures' rows run from the top
#endif
    vTint = aTint;
    vEmission = aSurface.rgb;
    float smoothness = clamp(aSurface.w, 0.0, 1.0);
    vSpecular = vec2(exp2(3.0 + 8.0 * smoothness), smoothness * smoothness * 0.9);
#ifdef SHADOWS
    // Affine in the position, so it interpolates exactly; more offset where the sun grazes.
    vec3 n = normalize(vNormal);
    float slope = clamp(1.0 - max(dot(n, uSunDirection.xyz), 0.0), 0.0, 1.0);
    vec3 p = world.xyz + n * uShadowParams.y * (0.35 + slope);
    vShadow = (uShadowMatrix * vec4(p, 1.0)).xyz - vec3(0.0, 0.0, uShadowParams.z);
#endif
#if defined(LIT) && defined(CHEAP)
    vec3 nv = normalize(vNormal);
    float ndl = max(dot(nv, uSunDirection.xyz), 0.0);
    vSkySun = vec4(uAmbientMiddle.rgb + uAmbientRise.rgb * nv.y, ndl);
    for (int i = 0; i < uFillCount; ++i)
        vSkySun.rgb += uFillColor[i].rgb * max(dot(nv, uFillDirection[i].xyz), 0.0);
    // Per vertex a highlight costs next to nothing, so one build serves shiny and matt surfaces
    // alike: those below SPECULAR_FROM get none, as where SPECULAR picks the build per pixel.
    vec3 h = normalize(uSunDirection.xyz + normalize(vToEye));
    vHighlight = pow(max(dot(nv, h), 0.0), vSpecular.x) * vSpecular.y * step(0.0001, ndl) *
                 step(SPECULAR_FROM, smoothness);
#endif
    gl_Position = uViewProjection * world;
}
)";

inline constexpr std::string_view kSurfaceFragment = R"(
#define MAX_LIGHTS 16
in vec3 vToEye;
#ifdef FLAT
flat in vec3 vNormal;
flat in vec4 vFlatLight;
#else
in vec3 vNormal;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
flat in vec4 vTint;
flat in vec3 vEmission;
flat in vec2 vSpecular;
out vec4 fragColor;

uniform float uTransparent;  // 1: the texture's alpha is kept; 0: opaque

#ifdef LIGHTS
uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];   // xyz from the eye, range
uniform vec4 uLightColor[MAX_LIGHTS];      // rgb x intensity, kind (0 point, 1 spot, 2 directional)
uniform vec4 uLightDirection[MAX_LIGHTS];  // where it shines, cos of the spot's half angle
#endif

#if defined(LIT) && defined(CHEAP)
in vec4 vSkySun;
in float vHighlight;
#endif
#if defined(FOG) && defined(VERTEX_FOG)
in float vFog;
#endif

#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
in vec3 vShadow;

float sunShadow() {
    vec3 c = vShadow;
    // No bounds test: whatever lies off the map is past the fade below, so it reads as lit.
#ifdef ONE_TAP
    // One bilinear comparison, where each costs a software rasteriser dearly.
    float lit = texture(uShadowMap, c);
#else
    // Four bilinear comparisons: a smooth tent over about three texels.
    float t = uShadowParams.x * 0.75;
    float lit = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z)));
#endif
#ifdef UNFADED
    return lit;
#else
    // Faded out towards the edge of the view's near part (the map reaches a little beyond).
    vec2 edge = abs(c.xy * uShadowFade.x - uShadowFade.yz);
    float fade = clamp(max(edge.x, edge.y) - uShadowFade.w, 0.0, 1.0);
    return mix(lit, 1.0, fade);
#endif
}
#endif

// Bright colours roll off instead of clipping flat.
vec3 shoulder(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + over / (1.0 + 5.0 * over);
}

void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTex, vUv) * vTint;
#else
    vec4 albedo = vTint;
#endif
#ifdef LIT
#ifdef SHADOWS
    float shadow = sunShadow();
#else
    float shadow = 1.0;
#endif
#ifdef CHEAP
    vec3 color = albedo.rgb * (vSkySun.rgb + uSunColor.rgb * (vSkySun.a * shadow)) +
                 uSunColor.rgb * (vHighlight * shadow);
#ifdef LIGHTS
    vec3 n = normalize(vNormal);
#endif
#else
#ifdef FLAT
    vec3 n = vNormal;
    vec3 diffuse = vFlatLight.rgb;
    float ndl = vFlatLight.w;
#else
    vec3 n = normalize(vNormal);
    vec3 diffuse = uAmbientMiddle.rgb + uAmbientRise.rgb * n.y;
    float ndl = max(dot(n, uSunDirection.xyz), 0.0);
#endif
    diffuse += uSunColor.rgb * (ndl * shadow);
    vec3 color = albedo.rgb * diffuse;
#ifdef SPECULAR
    vec3 v = normalize(vToEye);
    vec3 h = normalize(uSunDirection.xyz + v);
    float highlight = pow(max(dot(n, h), 0.0), vSpecular.x) * vSpecular.y * step(0.0001, ndl);
    color += uSunColor.rgb * (highlight * shadow);
#endif
#endif
#ifdef LIGHTS
    // Fill, point and spot lights: diffuse only, without branches, as they are many.
    vec3 fill = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        float kind = uLightColor[i].w;  // 0 point, 1 spot, 2 directional
        float directional = step(1.5, kind);
        vec3 toLight = mix(uLightPosition[i].xyz + vToEye, -uLightDirection[i].xyz, directional);
        float d2 = dot(toLight, toLight);
        float inverseRange2 = 1.0 / (uLightPosition[i].w * uLightPosition[i].w);
        float k = max(1.0 - d2 * inverseRange2, 0.0);
        vec3 l = toLight * inversesqrt(max(d2, 0.000001));
        float atten = mix(k * k / (1.0 + 4.0 * d2 * inverseRange2), 1.0, directional);
        float cosOuter = uLightDirection[i].w;
        float cone = smoothstep(cosOuter, mix(cosOuter, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
        atten *= mix(1.0, cone, step(0.5, kind) - directional);
        fill += uLightColor[i].rgb * (atten * max(dot(n, l), 0.0));
    }
    color += albedo.rgb * fill;
#endif
    color = shoulder(color) + vEmission;
#else
    vec3 color = albedo.rgb + vEmission;
#endif
#if defined(FOG) && defined(VERTEX_FOG)
    color = mix(uFog.rgb, color, vFog);
#elif defined(FOG)
    // exp(-(distance x density)^2), without the square root.
    color = mix(uFog.rgb, color, exp2(-dot(vToEye, vToEye) * uFog.w));
#endif
    fragColor = vec4(color, mix(1.0, albedo.a, uTransparent));
}
)";

// --- depth only: shadow casters, and the pre-pass that lets every pixel be shaded once ---
inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
invariant gl_Position;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
}
)";

inline constexpr std::string_view kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// --- one triangle over the viewport (full-screen passes) ---
inline constexpr std::string_view kScreenVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// --- the sky: a dome of directions around the eye, at the far plane ---
// Its colour is worked out per vertex and only interpolated per pixel: the rings lie where the
// gradient bends (see Renderer::makeSky). With GLOW, a cap of rings around the sun adds its
// disc and glow, cut off at the horizon.
inline constexpr std::string_view kSkyVertex = R"(
layout(location = 0) in vec3 aDirection;  // unit length
uniform mat4 uViewRotationProjection;     // the view-projection, with the eye at the origin
#ifdef GLOW
uniform mat3 uSunFrame;  // turns the cap's axis (+z) onto the sun
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out float vHeight;
#else
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
#endif
out vec3 vColor;
void main() {
#ifdef GLOW
    vec3 dir = uSunFrame * aDirection;
    // The sun's disc and glow, as powers by squaring.
    float s = max(dot(dir, uSunDirection), 0.0);
    float s8 = s * s;
    s8 *= s8;
    s8 *= s8;
    float s24 = s8 * s8 * s8;
    float s1024 = s24 * s8;  // 32
    s1024 *= s1024;          // 64
    s1024 *= s1024;          // 128
    s1024 *= s1024;          // 256
    s1024 *= s1024;          // 512
    s1024 *= s1024;          // 1024
    vColor = uSunColor * (s1024 * 1.2 + s24 * 0.18);
    vHeight = dir.y;
#else
    vec3 dir = aDirection;
    float h = dir.y;
    // From the horizon up to the top, or six times as fast down to the ground.
    bool above = h >= 0.0;
    vColor = mix(uSkyHorizon, above ? uSkyTop : uSkyGround, sqrt(above ? h : min(-h * 6.0, 1.0)));
#endif
    gl_Position = (uViewRotationProjection * vec4(dir, 1.0)).xyww;
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec3 vColor;
#ifdef GLOW
in float vHeight;
#endif
out vec4 fragColor;
void main() {
#ifdef GLOW
    fragColor = vec4(vColor * step(0.0, vHeight), 1.0);
#else
    fragColor = vec4(vColor, 1.0);
#endif
}
)";

// --- edge smoothing after the scene, where multisampling costs too much (software rasterisers) ---
inline constexpr std::string_view kFxaaFragment = R"(
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
// Green carries most of the brightness, and costs nothing to get.
float luma(vec3 c) { return c.g * 1.2 + c.r * 0.4; }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 m = texelFetch(uScene, p, 0).rgb;
    float lm = luma(m);
    float nw = luma(texelFetch(uScene, p + ivec2(-1, 1), 0).rgb);
    float ne = luma(texelFetch(uScene, p + ivec2(1, 1), 0).rgb);
    float sw = luma(texelFetch(uScene, p + ivec2(-1, -1), 0).rgb);
    float se = luma(texelFetch(uScene, p + ivec2(1, -1), 0).rgb);
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.05, hi * 0.125)) {
        fragColor = vec4(m, 1.0);
        return;
    }
    // Blur along the edge, not across it.
    vec2 uv = gl_FragCoord.xy * uTexel;
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec3 a = 0.5 * (texture(uScene, uv - dir * (1.0 / 6.0)).rgb + texture(uScene, uv + dir * (1.0 / 6.0)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
    float lb = luma(b);
    fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// --- the scene drawn at a lower resolution, scaled up to the frame (bilinear) ---
// A quad as a strip of four: coordinates interpolated cost a software rasteriser less than ones
// worked out from each pixel's place.
// Corners in a fan's order: (0,0), (1,0), (1,1), (0,1).
inline constexpr std::string_view kScaleUpVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float(((gl_VertexID + 1) >> 1) & 1), float(gl_VertexID >> 1));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr std::string_view kScaleUpFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
void main() { fragColor = texture(uScene, vUv); }
)";

// --- the interface: rects, shapes by signed distance, and text from a distance-field atlas ---
inline constexpr std::string_view kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aShape;  // mode, corner radius, ring thickness, fill amount
layout(location = 6) in vec4 aFill;   // fill method, clockwise, text softness, unused
uniform vec2 uScreen;
// Alike at a quad's four corners, yet interpolated: a software rasteriser takes a quad without
// flat inputs for the rectangle it is, and its 2D path draws only tiles of rectangles.
out vec2 vUv;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vColor;
out vec4 vShape;
out vec4 vFill;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vHalf = aHalf;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Built once for each kind of quad, with only what it needs: a software rasteriser runs every
// branch of a shader for every pixel. UI_GLYPHS: text from the distance fields; UI_TEXT: text
// from the coverage atlas, a texel a pixel, in one colour per draw (a colour from the vertices
// or a discard would keep a software rasteriser off its 2D path); UI_IMAGES: textures and
// fills, any shape; UI_BOX and UI_ROUND: the rim of a plain box or rounded box, of a circle or
// ring; UI_COVER: a plain colour where no edge shows (a background over the whole screen), and
// every quad of the floor's frame (see Renderer::renderFloor). Where no edge shows inside a
// shape, UI_SOLID is its colour and UI_PICTURE its texture by its colour, the colour a texel of
// the palette at vLocal: a software rasteriser's 2D path reads textures, not vertex colours.
inline constexpr std::string_view kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vColor;
in vec4 vShape;
in vec4 vFill;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
uniform vec4 uColor;
uniform sampler2D uPalette;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
#if defined(UI_TEXT)
    fragColor = texture(uTexture, vUv) * uColor;
#else
    vec4 c = vColor;
#if defined(UI_COVER)
#elif defined(UI_GLYPHS)
    float d = texture(uAtlas, vUv).r;
    float soft = vFill.z;
    if (soft > 0.0) {
        c.a *= smoothstep(0.5 - soft, 0.5 + soft * 0.5, d);
    } else {
        float w = max(fwidth(d), 0.0001) * 0.75;
        c.a *= clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
    }
#elif defined(UI_SOLID)
    c = texture(uPalette, vLocal);
#elif defined(UI_PICTURE)
    c = texture(uTexture, vUv) * texture(uPalette, vLocal);
#else
#if defined(UI_IMAGES)
    int mode = int(vShape.x + 0.5);
    c *= texture(uTexture, clamp(vUv, 0.0, 1.0));
    float d;
    if (mode <= 1) {
        d = roundBox(vLocal, vHalf, mode == 1 ? vShape.y : 0.0);
    } else {
        float radius = min(vHalf.x, vHalf.y);
        float r = length(vLocal);
        d = r - radius;
        if (mode == 3) d = abs(r - (radius - vShape.z * 0.5)) - vShape.z * 0.5;
    }
#elif defined(UI_BOX)
    float d = roundBox(vLocal, vHalf, vShape.y);
#else
    // A circle is a ring as thick as its radius twice: one distance serves both.
    float radius = min(vHalf.x, vHalf.y);
    float ring = vShape.x > 2.5 ? vShape.z : 2.0 * radius;
    float d = abs(length(vLocal) - (radius - ring * 0.5)) - ring * 0.5;
#endif
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#ifdef UI_IMAGES
    int method = int(vFill.x + 0.5);
    float amount = vShape.w;
    if (method == 1) {
        c.a *= clamp(amount * 2.0 * vHalf.x - (vLocal.x + vHalf.x) + 0.5, 0.0, 1.0);
    } else if (method == 2) {
        c.a *= clamp(amount * 2.0 * vHalf.y - (vHalf.y - vLocal.y) + 0.5, 0.0, 1.0);
    } else if (method == 3 && amount < 1.0) {
        // From 12 o'clock; screen y points down, so this angle grows clockwise.
        float a = atan(vLocal.x, -vLocal.y);
        if (a < 0.0) a += 6.2831853;
        if (vFill.y < 0.5) a = 6.2831853 - a;
        float edge = (amount * 6.2831853 - a) * max(length(vLocal), 1.0);
        c.a *= amount <= 0.0 ? 0.0 : clamp(edge + 0.5, 0.0, 1.0);
    }
#endif
#endif
// With nothing discarded, a software rasteriser may blend a veil or a palette's colour on its 2D
// path.
#if !defined(UI_COVER) && !defined(UI_SOLID) && !defined(UI_PICTURE)
    if (c.a <= 0.002) discard;
#endif
    fragColor = c;
#endif
}
)";

}  // namespace lumi::desktop::shaders
