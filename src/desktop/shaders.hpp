#pragma once

#include <string_view>

// Shader sources, in the subset shared by GLSL 3.30 core and GLSL ES 3.00 (the version line
// is added when they are compiled).
namespace lumi::desktop::shaders {

inline constexpr int kMaxLights = 16;

// --- lit and unlit surfaces ---
inline constexpr std::string_view kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
invariant gl_Position;  // the depth pre-pass must land on exactly the same depths
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr std::string_view kSurfaceFragment = R"(
#define MAX_LIGHTS 16
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform int uUnlit;
uniform int uTransparent;

uniform vec3 uCameraPosition;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColor;       // colour x intensity; black when there is no sun

uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;   // texel size, normal offset (world), depth bias, fade start (world)
uniform vec3 uShadowCentre;
uniform float uShadowRadius;

uniform int uLightCount;
uniform vec4 uLightPosition[MAX_LIGHTS];   // xyz, range
uniform vec4 uLightColor[MAX_LIGHTS];      // rgb x intensity, kind (0 point, 1 spot, 2 directional)
uniform vec4 uLightDirection[MAX_LIGHTS];  // where it shines, cos of the spot's half angle

uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogDensity;

float sunShadow(vec3 n, float ndl) {
    if (uShadows == 0) return 1.0;
    float slope = clamp(1.0 - ndl, 0.0, 1.0);
    vec3 p = vWorld + n * uShadowParams.y * (0.35 + slope);
    vec4 s = uShadowMatrix * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    c.z -= uShadowParams.z;
    float t = uShadowParams.x * 0.75;
    // Four bilinear comparisons: a smooth tent over about three texels.
    float lit = 0.25 * (texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z)));
    float fade = clamp((length(vWorld - uShadowCentre) - uShadowParams.w) /
                       max(uShadowRadius - uShadowParams.w, 0.001), 0.0, 1.0);
    return mix(lit, 1.0, fade);
}

// Bright colours roll off instead of clipping flat.
vec3 shoulder(vec3 c) {
    vec3 over = max(c - 0.8, 0.0);
    return min(c, 0.8) + 0.2 * (1.0 - exp(-over / 0.2));
}

void main() {
    vec4 albedo = texture(uMainTex, vec2(vUv.x, 1.0 - vUv.y)) * uColor;
    vec3 color;
    if (uUnlit != 0) {
        color = albedo.rgb + uEmission;
    } else {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCameraPosition - vWorld);
        float shininess = exp2(3.0 + 8.0 * uSmoothness);
        float specScale = uSmoothness * uSmoothness * 0.9;
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 diffuse = ambient;
        vec3 specular = vec3(0.0);

        float ndl = dot(n, uSunDirection);
        if (ndl > 0.0) {
            float shadow = sunShadow(n, ndl);
            vec3 h = normalize(uSunDirection + v);
            diffuse += uSunColor * ndl * shadow;
            specular += uSunColor * pow(max(dot(n, h), 0.0), shininess) * specScale * shadow;
        }
        // Fill, point and spot lights: diffuse only, without branches, as they are many.
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            if (i >= uLightCount) break;
            float kind = uLightColor[i].w;  // 0 point, 1 spot, 2 directional
            float directional = step(1.5, kind);
            vec3 toLight = mix(uLightPosition[i].xyz - vWorld, -uLightDirection[i].xyz, directional);
            float d2 = dot(toLight, toLight);
            float inverseRange2 = 1.0 / (uLightPosition[i].w * uLightPosition[i].w);
            float k = max(1.0 - d2 * inverseRange2, 0.0);
            vec3 l = toLight * inversesqrt(max(d2, 0.000001));
            float atten = mix(k * k / (1.0 + 4.0 * d2 * inverseRange2), 1.0, directional);
            float cosOuter = uLightDirection[i].w;
            float cone = smoothstep(cosOuter, mix(cosOuter, 1.0, 0.25), dot(-l, uLightDirection[i].xyz));
            atten *= mix(1.0, cone, step(0.5, kind) - directional);
            diffuse += uLightColor[i].rgb * (atten * max(dot(n, l), 0.0));
        }
        color = shoulder(albedo.rgb * diffuse + specular) + uEmission;
    }
    if (uFog != 0) {
        float d = length(uCameraPosition - vWorld) * uFogDensity;
        color = mix(uFogColor, color, exp(-d * d));
    }
    fragColor = vec4(color, uTransparent != 0 ? albedo.a : 1.0);
}
)";

// --- depth only: shadow casters, and the pre-pass that lets every pixel be shaded once ---
inline constexpr std::string_view kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
}
)";

inline constexpr std::string_view kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// --- sky gradient: one triangle over the viewport, at the far plane ---
inline constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
void main() {
    vec4 p = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - uCameraPosition);
    float h = dir.y;
    vec3 color;
    if (h >= 0.0) {
        color = mix(uSkyHorizon, uSkyTop, pow(h, 0.55));
    } else {
        color = mix(uSkyHorizon, uSkyGround, clamp(sqrt(-h * 6.0), 0.0, 1.0));
    }
    float sun = max(dot(dir, uSunDirection), 0.0);
    color += uSunColor * (pow(sun, 900.0) * 1.2 + pow(sun, 24.0) * 0.18) * step(0.0, h);
    fragColor = vec4(color, 1.0);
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
out vec2 vUv;
out vec2 vLocal;
flat out vec2 vHalf;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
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

inline constexpr std::string_view kUiFragment = R"(
in vec2 vUv;
in vec2 vLocal;
flat in vec2 vHalf;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2D uAtlas;

float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    int mode = int(vShape.x + 0.5);
    vec4 c = vColor;
    if (mode >= 4) {
        float d = texture(uAtlas, vUv).r;
        float soft = vFill.z;
        if (soft > 0.0) {
            c.a *= smoothstep(0.5 - soft, 0.5 + soft * 0.5, d);
        } else {
            float w = max(fwidth(d), 0.0001) * 0.75;
            c.a *= clamp((d - 0.5) / w + 0.5, 0.0, 1.0);
        }
    } else {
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
        c.a *= clamp(0.5 - d, 0.0, 1.0);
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
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

}  // namespace lumi::desktop::shaders
