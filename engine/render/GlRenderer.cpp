/*
 * Draws a frame with OpenGL: the registered cameras in rising depth order, then the interface's
 * quads and models over them. DrawFrame drives this. DrawCamera sorts renderers into lists and
 * draws those in a fixed order, because later stages rely on the depth and stencil values left by
 * earlier ones. Upload and Texture make the card's copies on demand and refresh them when the
 * source's version changes; Purge frees copies whose source is gone. GL state carries over between
 * methods, so reordering calls can change the picture. The GL context must be current throughout,
 * in the destructor too.
 */
#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Image.h"

namespace ash {

namespace {

// Both limits are repeated by hand in the arrays of kLitFragment (uDirDir[2], uLightPos[8] and
// their companions) and in DrawCamera's float arrays: 2 × 3 = 6 for directions, 8 × 4 = 32 for
// positions, 8 × 3 = 24 for colours. Raising a limit here alone would make DrawCamera write past
// those arrays.
constexpr int kMaxDirLights = 2;
constexpr int kMaxLocalLights = 8;
// See-through surfaces: at most this many kept boxes behind one surface (the nearest count).
constexpr int kMaxHoles = 16;
// A kept box is cleared this much beyond its own outline (m) before the surface fades back in over
// kHoleSoft (m); inside, the surface keeps kHoleAlpha of its colour, and kGhostAlpha over the pixels
// of a kept transparent surface (a view cone behind a wall).
constexpr float kHoleMargin = 0.15f;
// Counted from the kept box itself, the surface is whole again 0.15 + 0.3 = 0.45 m out.
constexpr float kHoleSoft = 0.3f;
constexpr float kHoleAlpha = 0.2f;
constexpr float kGhostAlpha = 0.3f;
// Stencil bits: a pixel tinted by a tint-once surface; a pixel of a kept transparent surface.
constexpr unsigned kTintedBit = 0x01, kKeptBit = 0x80;

// Kept within what OpenGL ES 3.0 also compiles (only the version line differs).
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

// HoleAlpha measures how far the line of sight passes outside each box's widened outline: 0.15 m
// gives smoothstep(0, 0.3, 0.15) = 0.5, so alpha mix(0.2, 1, 0.5) = 0.6. Pass 1 discards that
// fragment and pass 2 draws it at 0.6; both split at 0.999, so together they cover the surface
// without gap or overlap. Pass 3 takes the smaller of this alpha and uFade.z. A local light falls
// with the square of the range left, to 0.25 at half range.
const char* kLitFragment = R"(#version 330 core
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz position, w range
uniform vec3 uLightColor[8];  // colour × intensity
uniform vec4 uLightSpot[8];   // xyz direction, w cosine of the half angle (< -1: point light)
// See-through surfaces: boxes kept in view behind them (centre and half width across the view; half
// height), the camera's level forward and right, and what the surface does with them.
uniform int uHolePass;        // 0 plain, 1 solid part only, 2 faded part only, 3 faded everywhere
uniform int uHoleCount;
uniform vec4 uHoleCentre[16];
uniform vec4 uHoleSize[16];
uniform vec3 uViewFlat;
uniform vec3 uViewRight;
uniform vec3 uFade;           // x alpha over a kept box, y soft edge (m), z alpha over a kept pixel
out vec4 fragColor;
float HoleAlpha() {
    float a = 1.0;
    vec3 d = vWorld - uCamPos;
    float dn = max(dot(d, uViewFlat), 1e-3);
    for (int i = 0; i < uHoleCount; ++i) {
        vec3 c = uHoleCentre[i].xyz;
        // Only a surface nearer to the camera than the box can hide it.
        if (dot(c - vWorld, uViewFlat) < 0.05) continue;
        // Where this fragment's line of sight meets the upright plane through the box's centre.
        vec3 q = uCamPos + d * (dot(c - uCamPos, uViewFlat) / dn) - c;
        vec2 off = abs(vec2(dot(q, uViewRight), q.y)) - vec2(uHoleCentre[i].w, uHoleSize[i].x);
        float e = length(max(off, vec2(0.0)));
        a = min(a, mix(uFade.x, 1.0, smoothstep(0.0, uFade.y, e)));
    }
    return a;
}
void main() {
    vec4 base = vColor * uColor;
    if (uHolePass != 0) {
        float h = HoleAlpha();
        if (uHolePass == 1 && h < 0.999) discard;
        if (uHolePass == 2 && h >= 0.999) discard;
        if (uHolePass == 3) h = min(h, uFade.z);
        base.a *= uHolePass == 1 ? 1.0 : h;
    }
    if (uLit == 0) { fragColor = base; return; }
    vec3 n = normalize(vNormal);
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;  // two-sided: run-time meshes may face either way
    // Sky light falls mostly from above: tops read brighter than the sides of walls and furniture.
    vec3 light = uAmbient * (0.72 + 0.28 * n.y);
    for (int i = 0; i < uDirCount; ++i) light += uDirColor[i] * max(dot(n, -uDirDir[i]), 0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = uLightPos[i].xyz - vWorld;
        float d = length(l);
        l /= max(d, 1e-4);
        float fall = clamp(1.0 - d / uLightPos[i].w, 0.0, 1.0);
        fall *= fall;
        if (uLightSpot[i].w >= -1.0) {
            float c = dot(-l, uLightSpot[i].xyz);
            float outer = uLightSpot[i].w;
            fall *= smoothstep(outer, mix(outer, 1.0, 0.3), c);
        }
        // Half-wrapped diffuse keeps the floor around a carried light readable.
        light += uLightColor[i] * fall * (0.35 + 0.65 * max(dot(n, l), 0.0));
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Positions arrive already placed, in world space for sprites and particles and in window pixels
// for interface quads; the matrix given to DrawQuads tells them apart.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kQuadFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

unsigned Compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // The log has to be read before the shader is deleted. GL never uses 0 as a shader name, so
    // Link can take it to mean failure.
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Debug::Log(std::string("Renderer: a shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    if (!v || !f) {
        // The one that compiled is not needed without its partner.
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only flagged for deletion and goes when the program does.
    // Deleting both now leaves the program as the one thing to track, whether or not linking
    // worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Debug::Log(std::string("Renderer: shaders do not link: ") + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The inverse transpose of the upper 3 × 3 of a model matrix, for normals under uneven scale.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12f) det = 1e-12f;
    float inv = 1.0f / det;
    // Column-major inverse transpose = cofactor matrix / det.
    out[0] = A * inv, out[1] = B * inv, out[2] = C * inv;
    out[3] = -(b * i - c * h) * inv, out[4] = (a * i - c * g) * inv, out[5] = -(a * h - b * g) * inv;
    out[6] = (b * f - c * e) * inv, out[7] = -(a * f - c * d) * inv, out[8] = (a * e - b * d) * inv;
}

Matrix4x4 WorldMatrix(const Transform* t) { return Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale()); }

// One mesh waiting to be drawn. `gpu` points into meshes_ and `material` is a bare pointer, so an
// item must not be kept beyond the pass that built it; Purge, which erases from meshes_, runs
// after those passes.
struct DrawItem {
    const void* gpu;
    Matrix4x4 model;
    const Material* material;
    float depth;
    Vector3 lo, hi;  // world bounds, for kept and see-through items only
};

// A box on screen in normalised device coordinates (x0, y0, x1, y1); empty when behind the camera.
struct ScreenBox {
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    bool Overlaps(const ScreenBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Bounds the eight projected corners of a world box. Bit 0 of i picks x, bit 1 y and bit 2 z, so i
// = 5 is (hi.x, lo.y, hi.z). Dividing by a w near or below zero would throw a corner to the wrong
// side, so one such corner makes the result cover the whole screen: the caller may then do
// needless work but misses no overlap.
ScreenBox Project(const Matrix4x4& viewProj, const Vector3& lo, const Vector3& hi) {
    ScreenBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        Vector3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const float* m = viewProj.m;
        float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w < 1e-3f) return ScreenBox{-1e9f, -1e9f, 1e9f, 1e9f};  // reaches behind the eye: anywhere
        b.x0 = std::min(b.x0, x / w), b.x1 = std::max(b.x1, x / w);
        b.y0 = std::min(b.y0, y / w), b.y1 = std::max(b.y1, y / w);
    }
    return b;
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::Create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    // If Init fails, the half-built renderer is destroyed on return and the caller gets null.
    if (!r->Init()) return nullptr;
    return r;
}

bool GlRenderer::Init() {
    // epoxy packs the version as major × 10 + minor, so OpenGL 3.1 is 31: it is refused here and
    // logged as "3.1".
    if (epoxy_gl_version() < 33) {
        Debug::Log("Renderer: OpenGL 3.3 is needed, this context offers " + std::to_string(epoxy_gl_version() / 10) +
                   "." + std::to_string(epoxy_gl_version() % 10));
        return false;
    }
    Debug::Log(std::string("Renderer: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    litProgram_ = Link(kLitVertex, kLitFragment);
    quadProgram_ = Link(kQuadVertex, kQuadFragment);
    if (!litProgram_ || !quadProgram_) return false;
    // A uniform the driver has dropped as unused gets location −1, which the glUniform calls
    // ignore, so the results need no check.
    auto U = [&](const char* n) { return glGetUniformLocation(litProgram_, n); };
    uModel_ = U("uModel"), uViewProj_ = U("uViewProj"), uNormalMat_ = U("uNormalMat"), uColor_ = U("uColor");
    uLit_ = U("uLit"), uAmbient_ = U("uAmbient"), uCamPos_ = U("uCamPos"), uDirCount_ = U("uDirCount");
    uDirDir_ = U("uDirDir"), uDirColor_ = U("uDirColor"), uLightCount_ = U("uLightCount");
    uLightPos_ = U("uLightPos"), uLightColor_ = U("uLightColor"), uLightSpot_ = U("uLightSpot");
    uHolePass_ = U("uHolePass"), uHoleCount_ = U("uHoleCount"), uHoleCentre_ = U("uHoleCentre");
    uHoleSize_ = U("uHoleSize"), uViewFlat_ = U("uViewFlat"), uViewRight_ = U("uViewRight"), uFade_ = U("uFade");
    uQuadViewProj_ = glGetUniformLocation(quadProgram_, "uViewProj");
    uQuadTex_ = glGetUniformLocation(quadProgram_, "uTex");

    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    // The vertex array remembers the layout and the buffer behind it, so DrawQuads has only to
    // refill quadVbo_. QuadVertex is read as position at float 0, picture coordinates at 3 and
    // colour at 5; its field order must keep to that.
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), (void*)(5 * sizeof(float)));
    glBindVertexArray(0);

    // Multiplying by white leaves a colour as it is, so plain coloured quads can use the same
    // shader as pictures. The filters are set because GL's default minifying filter expects
    // mipmaps, and none are uploaded.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTex_);
    glBindTexture(GL_TEXTURE_2D, whiteTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return glGetError() == GL_NO_ERROR;
}

GlRenderer::~GlRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.tex);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (fboColor_) glDeleteRenderbuffers(1, &fboColor_);
    if (fboDepth_) glDeleteRenderbuffers(1, &fboDepth_);
    glDeleteTextures(1, &whiteTex_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(quadProgram_);
}

GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->triangles().empty()) return nullptr;
    // The cache is keyed by address, which a new mesh may reuse once an old one is freed. The weak
    // owner catches this: it no longer locks to the mesh asked for, and the entry is filled again
    // under its existing GL names. An edited mesh is caught by its version.
    GpuMesh& g = meshes_[mesh.get()];
    if (g.owner.lock() == mesh && g.version == mesh->version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    g.owner = mesh;
    g.version = mesh->version();
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& c = mesh->colors();
    std::vector<float> data;
    data.reserve(v.size() * 10);
    for (size_t i = 0; i < v.size(); ++i) {
        // A mesh may have fewer normals or colours than vertices; the rest get an upward normal
        // and white. Each vertex takes 3 + 3 + 4 = 10 floats, which the stride and the offsets 0,
        // 3 and 6 below repeat.
        Vector3 nn = i < n.size() ? n[i] : Vector3::up();
        Color cc = i < c.size() ? c[i] : Color::white();
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, cc.r, cc.g, cc.b, cc.a});
    }
    std::vector<uint32_t> idx(mesh->triangles().begin(), mesh->triangles().end());
    // The vertex array has to be bound before the index buffer, because it records that binding
    // along with the attributes. Unbinding it at the end keeps later index buffer bindings from
    // altering this mesh.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<int>(idx.size());
    return &g;
}

unsigned GlRenderer::Texture(const std::shared_ptr<const OverlayImage>& image) {
    // No picture, or one with too few bytes, draws as plain white. A 64 × 32 picture needs 64 × 32
    // × 4 = 8192 bytes; with fewer, glTexImage2D would read past the end of the vector.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < static_cast<size_t>(image->width) * image->height * 4)
        return whiteTex_;
    GpuTexture& t = textures_[image.get()];
    // The owner check guards against a reused address, as in Upload. A picture whose version
    // changed is uploaded again under the same texture name.
    if (t.tex && t.owner.lock() == image && t.version == image->version) return t.tex;
    if (!t.tex) glGenTextures(1, &t.tex);
    t.owner = image;
    t.version = image->version;
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from mixing in the opposite edge along a picture's border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t.tex;
}

void GlRenderer::Purge() {
    // Every few seconds, let go of the card's copies of meshes and pictures nobody holds any more.
    if (++frame_ % 240 != 0) return;
    // The cache holds weak pointers, so it does not keep a mesh alive itself. erase returns the
    // following entry, which is why the iterator is advanced in the other branch alone.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // These entries own their merged meshes. Since this loop runs after the one above, the GL
    // buffers of a merged mesh dropped now are freed at the next pass, 240 frames later.
    for (auto it = merged_.begin(); it != merged_.end();) {
        if (!Object::Resolve(it->second.owner))
            it = merged_.erase(it);
        else
            ++it;
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned GlRenderer::OffscreenTarget(int w, int h) {
    // A request for the current size gets the existing target back. For another size the same
    // three GL names receive new storage.
    if (fbo_ && fboW_ == w && fboH_ == h) return fbo_;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &fboColor_);
        glGenRenderbuffers(1, &fboDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, fboColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, fboDepth_);
    // Stencil bits are needed beside depth, because DrawCamera marks tinted and kept pixels in
    // them.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Debug::Log("Renderer: an off-screen picture of " + std::to_string(w) + "x" + std::to_string(h) +
                   " cannot be made");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return 0;
    }
    fboW_ = w, fboH_ = h;
    return fbo_;
}

void GlRenderer::ReadPixels(unsigned fbo, int w, int h, OverlayImage& out) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    out.width = w;
    out.height = h;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    out.rgba.resize(raw.size());
    // The card's rows start at the bottom; pictures start at the top.
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, output row 0 is copied from raw row 2, the bytes from 2 × row up to 3 × row.
    for (int y = 0; y < h; ++y)
        std::copy(raw.begin() + static_cast<long>(row * (h - 1 - y)), raw.begin() + static_cast<long>(row * (h - y)),
                  out.rgba.begin() + static_cast<long>(row * y));
    // Starts at the first pixel's alpha and steps from pixel to pixel: the picture is made opaque
    // whatever alpha the drawing left behind.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    // The new version makes Texture upload these pixels again when the same picture object is
    // drawn.
    ++out.version;
}

void GlRenderer::DrawFrame(unsigned fbo, int w, int h, RenderStats& stats) {
    stats = RenderStats{};
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_CULL_FACE);
    // glClear obeys the write masks, and drawing in the frame before may have left depth writes
    // off. Without this line the depth clear below could do nothing.
    glDepthMask(GL_TRUE);
    std::vector<Camera*> cameras;
    RenderRegistry<Camera>::ForEach([&](Camera& c) { cameras.push_back(&c); });
    // A stable sort keeps cameras of equal depth in the order the registry visits them.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // The background of the lowest-depth camera fills the picture; without a camera it is black,
    // and the interface is still drawn over it.
    Color bg = cameras.empty() ? Color::black() : cameras.front()->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glStencilMask(0xff);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (Camera* c : cameras) {
        // Colour stays, so that a later camera draws over the earlier ones. Depth from another
        // view would hide things wrongly, and old stencil marks would turn tint-once surfaces
        // away.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        DrawCamera(*c, w, h, stats);
    }
    DrawOverlay(w, h, stats);
    Purge();
}

std::shared_ptr<Mesh> GlRenderer::MergeBones(BoneMeshRenderer& r) {
    // The map is keyed by slot alone, so the whole id is compared as well; on a mismatch the entry
    // gets a new mesh instead of sharing the one made for another object.
    Merged& m = merged_[r.instanceId().slot];
    if (!m.mesh || !(m.owner == r.instanceId())) {
        m.owner = r.instanceId();
        m.mesh = std::make_shared<Mesh>();
        m.mesh->name = r.name() + " (merged)";
    }
    std::vector<Vector3> v, n;
    std::vector<Color> c;
    std::vector<int> t;
    for (const auto& piece : r.pieces) {
        Transform* bone = r.BoneOf(piece);
        if (!bone || !piece.mesh) continue;
        // Vertices are baked into world space, which is why callers pass an identity model matrix.
        // The mesh holds the pose of this moment and is filled again at each call.
        const Matrix4x4 world = WorldMatrix(bone);
        float nm[9];
        NormalMatrix(world, nm);
        // A piece's indices count from its own first vertex. After an earlier piece of 24 vertices
        // base is 24, so index 3 becomes 27.
        const int base = static_cast<int>(v.size());
        const auto& pv = piece.mesh->vertices();
        const auto& pn = piece.mesh->normals();
        const auto& pc = piece.mesh->colors();
        for (size_t i = 0; i < pv.size(); ++i) {
            v.push_back(world.MultiplyPoint(pv[i]));
            Vector3 a = i < pn.size() ? pn[i] : Vector3::up();
            n.push_back(Vector3{nm[0] * a.x + nm[3] * a.y + nm[6] * a.z, nm[1] * a.x + nm[4] * a.y + nm[7] * a.z,
                                nm[2] * a.x + nm[5] * a.y + nm[8] * a.z}
                            .normalized());
            c.push_back(i < pc.size() ? pc[i] : Color::white());
        }
        for (int idx : piece.mesh->triangles()) t.push_back(base + idx);
    }
    m.mesh->SetVertices(std::move(v));
    m.mesh->SetNormals(std::move(n));
    m.mesh->SetColors(std::move(c));
    m.mesh->SetTriangles(std::move(t));
    return m.mesh;
}

void GlRenderer::DrawLitMesh(const void* gpu, const Matrix4x4& model, const Material& material, RenderStats& stats) {
    // Expects litProgram_ to be in use with its view and light uniforms set. Blending, depth and
    // stencil are left as the caller chose them, and so is unbinding the vertex array afterwards.
    const GpuMesh* g = static_cast<const GpuMesh*>(gpu);
    float nm[9];
    NormalMatrix(model, nm);
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, nm);
    const Color& c = material.color;
    glUniform4f(uColor_, c.r, c.g, c.b, c.a);
    glUniform1i(uLit_, material.lit ? 1 : 0);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += g->indexCount / 3;
}

void GlRenderer::DrawCamera(Camera& cam, int w, int h, RenderStats& stats) {
    const Matrix4x4 view = cam.worldToCameraMatrix();
    const Matrix4x4 viewProj = cam.projectionMatrix() * view;
    const Vector3 camPos = cam.transform()->position();
    const Vector3 camFwd = cam.transform()->forward();

    // What the interface shows as a picture of its own stays out of the world view, lights included.
    std::vector<ObjectId> overlayRoots;
    for (const OverlayModel& om : Overlay::Models()) overlayRoots.push_back(om.root);
    auto inOverlay = [&](const Transform* t) {
        // Climbs the parents, so everything below an overlay root is left out. Otherwise it would
        // appear twice, here and through DrawOverlayModel.
        if (overlayRoots.empty()) return false;
        for (; t; t = t->parent())
            if (std::find(overlayRoots.begin(), overlayRoots.end(), t->gameObject()->instanceId()) != overlayRoots.end())
                return true;
        return false;
    };

    // Lights: the directional ones, then the local lights nearest to where the camera looks.
    std::vector<const Light*> dirs, locals;
    RenderRegistry<Light>::ForEach([&](Light& l) {
        if (l.intensity <= 0 || inOverlay(l.transform())) return;
        (l.lightType == LightType::Directional ? dirs : locals).push_back(&l);
    });
    // For a camera above the ground looking down, the focus is where its view line meets the plane
    // y = 0: from height 10 with camFwd.y = −0.5 that is 20 units ahead. A level or rising view
    // has no such point, so 10 units ahead is used.
    Vector3 focus = camPos + camFwd * 10.0f;
    if (camFwd.y < -1e-3f) focus = camPos + camFwd * (-camPos.y / camFwd.y);
    // Subtracting the range favours lights whose reach comes close to the focus: one 12 away with
    // range 10 scores 2 and goes before one 5 away with range 1, which scores 4. The sort must
    // come before the cut below, which drops the end of the list.
    std::sort(locals.begin(), locals.end(), [&](const Light* a, const Light* b) {
        return Vector3::Distance(a->transform()->position(), focus) - a->range <
               Vector3::Distance(b->transform()->position(), focus) - b->range;
    });
    if (dirs.size() > kMaxDirLights) dirs.resize(kMaxDirLights);
    if (locals.size() > kMaxLocalLights) locals.resize(kMaxLocalLights);
    stats.lights += static_cast<int>(dirs.size() + locals.size());

    glUseProgram(litProgram_);
    glUniform1i(uHolePass_, 0);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
    // The directional lights kept add their own ambient to the global one; those cut off above add
    // nothing.
    Color ambient = RenderSettings::ambientLight;
    for (const Light* d : dirs) ambient = ambient + d->ambient;
    glUniform3f(uAmbient_, ambient.r, ambient.g, ambient.b);
    glUniform3f(uCamPos_, camPos.x, camPos.y, camPos.z);
    // Zero-filled because the whole array is uploaded whatever the number of lights; the shader
    // stops at uDirCount.
    float dd[6] = {}, dc[6] = {};
    for (size_t i = 0; i < dirs.size(); ++i) {
        Vector3 d = dirs[i]->transform()->forward().normalized();
        Color c = dirs[i]->color * dirs[i]->intensity;
        dd[i * 3] = d.x, dd[i * 3 + 1] = d.y, dd[i * 3 + 2] = d.z;
        dc[i * 3] = c.r, dc[i * 3 + 1] = c.g, dc[i * 3 + 2] = c.b;
    }
    glUniform1i(uDirCount_, static_cast<int>(dirs.size()));
    glUniform3fv(uDirDir_, kMaxDirLights, dd);
    glUniform3fv(uDirColor_, kMaxDirLights, dc);
    float lp[32] = {}, lc[24] = {}, ls[32] = {};
    for (size_t i = 0; i < locals.size(); ++i) {
        const Light* l = locals[i];
        Vector3 p = l->transform()->position();
        Color c = l->color * l->intensity;
        Vector3 d = l->transform()->forward().normalized();
        // The shader divides by the range, so it is held at 0.01 or more.
        lp[i * 4] = p.x, lp[i * 4 + 1] = p.y, lp[i * 4 + 2] = p.z, lp[i * 4 + 3] = std::max(0.01f, l->range);
        lc[i * 3] = c.r, lc[i * 3 + 1] = c.g, lc[i * 3 + 2] = c.b;
        ls[i * 4] = d.x, ls[i * 4 + 1] = d.y, ls[i * 4 + 2] = d.z;
        // A 60 degree spot stores cos 30° ≈ 0.866. Clamping to 1..179 degrees keeps the cosine
        // above zero, well clear of −2, the value that makes the shader skip the cone test.
        ls[i * 4 + 3] = l->lightType == LightType::Spot
                            ? std::cos(Mathf::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad)
                            : -2.0f;
    }
    glUniform1i(uLightCount_, static_cast<int>(locals.size()));
    glUniform4fv(uLightPos_, kMaxLocalLights, lp);
    glUniform3fv(uLightColor_, kMaxLocalLights, lc);
    glUniform4fv(uLightSpot_, kMaxLocalLights, ls);

    // A mesh goes into one of these lists. The drawing order is opaque, keptClear, the solid part
    // of seeThrough, transparent, sprites and particles, the faded part of seeThrough, overlay,
    // and last the signs.
    std::vector<DrawItem> opaque, transparent, overlay, seeThrough, keptClear;
    std::vector<std::pair<Vector3, Vector3>> keptBoxes;  // opaque things kept in view: world bounds
    // `kept`: kept in view whatever the material says (a character's body in any clothes, a dead one's too).
    auto add = [&](const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, const Material* mat, bool kept = false) {
        // Null for a mesh that is missing or has no triangles; there is then nothing to draw.
        GpuMesh* g = Upload(mesh);
        if (!g) return;
        Vector3 centre = model.MultiplyPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
        // Sorting uses one depth per mesh, that of the centre of its bounds along the view
        // direction.
        DrawItem item{g, model, mat, Vector3::Dot(centre - camPos, camFwd), {}, {}};
        kept = kept || mat->keepInView;
        if (kept || mat->seeThrough) {
            // All eight corners have to be transformed, since after a turn the images of the
            // lowest and highest corner alone no longer bound the mesh. A unit cube turned 45
            // degrees about y grows from 1 to about 1.41 across.
            const Vector3 a = mesh->boundsMin(), b = mesh->boundsMax();
            item.lo = Vector3{1e9f, 1e9f, 1e9f}, item.hi = Vector3{-1e9f, -1e9f, -1e9f};
            for (int i = 0; i < 8; ++i) {
                Vector3 p = model.MultiplyPoint({(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z});
                item.lo = Vector3::Min(item.lo, p), item.hi = Vector3::Max(item.hi, p);
            }
        }
        // The order of the tests matters. Overlay wins over everything else, and a see-through
        // material that is itself transparent is handled as a kept or plain transparent one,
        // because the solid and faded split below is for opaque surfaces.
        if (mat->overlay)
            overlay.push_back(item);
        else if (mat->seeThrough && !mat->transparent())
            seeThrough.push_back(item);
        else if (kept && mat->transparent())
            keptClear.push_back(item);
        else
            (mat->transparent() ? transparent : opaque).push_back(item);
        // Opaque kept things are protected by a box that walls open up around; transparent ones
        // are protected pixel by pixel through the stencil instead.
        if (kept && !mat->transparent() && !mat->overlay) keptBoxes.emplace_back(item.lo, item.hi);
    };
    // Static, because the draw items hold a bare pointer to it.
    static const Material kDefault{};
    RenderRegistry<MeshRenderer>::ForEach([&](MeshRenderer& r) {
        if (!r.mesh || inOverlay(r.transform())) return;
        add(r.mesh, WorldMatrix(r.transform()), r.material ? r.material.get() : &kDefault);
    });
    RenderRegistry<BoneMeshRenderer>::ForEach([&](BoneMeshRenderer& r) {
        if (inOverlay(r.transform())) return;
        add(MergeBones(r), Matrix4x4::identity(), r.material ? r.material.get() : &kDefault, true);
    });

    auto draw = [&](const DrawItem& it) { DrawLitMesh(it.gpu, it.model, *it.material, stats); };
    auto blendFor = [](const Material& m) {
        if (m.blend == Material::Blend::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    };
    // A transparent surface; tint-once ones take each pixel only once, kept ones mark their pixels.
    auto drawClear = [&](const DrawItem& it) {
        const Material& m = *it.material;
        blendFor(m);
        if (m.tintOnce || m.keepInView) {
            // For tint-once alone the mark is 0x01: the test passes while bit 0 is clear and
            // drawing sets it, so further tint-once surfaces of this camera are refused at that
            // pixel. With both flags the mark is 0x81, still tested on bit 0 but setting both
            // bits. Using the mark as write mask leaves the other bit alone.
            const unsigned mark = (m.tintOnce ? kTintedBit : 0u) | (m.keepInView ? kKeptBit : 0u);
            glEnable(GL_STENCIL_TEST);
            if (m.tintOnce)
                glStencilFunc(GL_NOTEQUAL, static_cast<GLint>(mark), kTintedBit);  // not yet tinted
            else
                glStencilFunc(GL_ALWAYS, static_cast<GLint>(mark), 0);
            // The mark is written only where the depth test passes too, so parts hidden behind
            // opaque things leave none.
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glStencilMask(mark);
        }
        draw(it);
        if (m.tintOnce || m.keepInView) {
            // Opened again because glClear obeys this mask, and the stencil clear before the next
            // camera would otherwise miss bits.
            glStencilMask(0xff);
            glDisable(GL_STENCIL_TEST);
        }
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Near to far, so that hidden surfaces fail the depth test before they are shaded.
    auto nearFirst = [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; };
    // Sorting also fixes a rule for ties: with GL_LEQUAL, of two surfaces at equal depth the one
    // drawn later shows.
    std::sort(opaque.begin(), opaque.end(), nearFirst);
    for (const auto& it : opaque) draw(it);

    // Kept transparent surfaces (view cones) before the see-through ones, so that their pixels are
    // marked wherever a wall would stand in front of them.
    glEnable(GL_BLEND);
    // Without depth writes a kept transparent surface does not hide what is drawn after it; its
    // stencil marks hold its place against the see-through surfaces.
    glDepthMask(GL_FALSE);
    for (const auto& it : keptClear) drawClear(it);

    // See-through surfaces: for each, the kept boxes it could hide (in front of them and over them
    // on screen) and whether it covers a kept transparent surface.
    const Vector3 viewFlat = Vector3{camFwd.x, 0, camFwd.z}.sqrMagnitude() > 1e-6f
                                 ? Vector3{camFwd.x, 0, camFwd.z}.normalized()
                                 : cam.transform()->up();
    // A camera looking straight up or down has no level forward, so its up direction, which is
    // then level, stands in. Both axes are therefore horizontal, as the upright plane in HoleAlpha
    // requires.
    const Vector3 viewRight = Vector3::Cross(Vector3::up(), viewFlat).normalized();
    struct Hole {
        Vector3 centre;
        float halfWidth, halfHeight, depth;
        ScreenBox screen;
    };
    std::vector<Hole> holes;
    for (const auto& [lo, hi] : keptBoxes) {
        Vector3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
        // The half width is the box's reach along viewRight. With viewRight (0.6, 0, 0.8) and half
        // sizes of 0.5 in x and 0.25 in z it is 0.3 + 0.2 + 0.15 = 0.65.
        Hole hole{c, std::fabs(h.x * viewRight.x) + std::fabs(h.z * viewRight.z) + kHoleMargin, h.y + kHoleMargin,
                  Vector3::Dot(c - camPos, viewFlat), {}};
        Vector3 grow{kHoleMargin + kHoleSoft, kHoleMargin + kHoleSoft, kHoleMargin + kHoleSoft};
        // The box is grown by the margin and the soft edge, so a wall that touches just the fading
        // rim on screen still gets this hole.
        hole.screen = Project(viewProj, lo - grow, hi + grow);
        holes.push_back(hole);
    }
    std::vector<ScreenBox> keptScreens;
    for (const auto& it : keptClear) keptScreens.push_back(Project(viewProj, it.lo, it.hi));
    struct SeeThroughDraw {
        // Points into seeThrough, which must not be sorted again or grown once these are filled.
        const DrawItem* item;
        // Four floats per hole, as the shader's vec4 arrays expect: centre and half width in one,
        // half height and three zeros in the other.
        std::vector<float> centres, sizes;
        bool overKept = false;
    };
    std::vector<SeeThroughDraw> seeDraws;
    std::sort(seeThrough.begin(), seeThrough.end(), nearFirst);
    for (const auto& it : seeThrough) {
        SeeThroughDraw d{&it, {}, {}, false};
        ScreenBox box = Project(viewProj, it.lo, it.hi);
        // The surface's nearest point to the camera along the level view.
        float nearest = 1e9f;
        for (int i = 0; i < 8; ++i)
            nearest = std::min(nearest, Vector3::Dot(Vector3{(i & 1) ? it.hi.x : it.lo.x, 0, (i & 4) ? it.hi.z : it.lo.z} -
                                                         Vector3{camPos.x, 0, camPos.z},
                                                     viewFlat));
        std::vector<const Hole*> hits;
        // A coarse choice for the whole surface, which HoleAlpha repeats for each fragment with
        // the same 0.05 m. A surface level with a kept box or behind it gets no hole for that box.
        for (const Hole& h : holes)
            if (nearest < h.depth - 0.05f && box.Overlaps(h.screen)) hits.push_back(&h);
        // The limit equals the length of the shader's hole arrays. Only the first 16 places need
        // to be in order, so a partial sort is enough.
        if (hits.size() > static_cast<size_t>(kMaxHoles)) {
            std::partial_sort(hits.begin(), hits.begin() + kMaxHoles, hits.end(),
                              [](const Hole* a, const Hole* b) { return a->depth < b->depth; });
            hits.resize(kMaxHoles);
        }
        for (const Hole* h : hits) {
            d.centres.insert(d.centres.end(), {h->centre.x, h->centre.y, h->centre.z, h->halfWidth});
            d.sizes.insert(d.sizes.end(), {h->halfHeight, 0, 0, 0});
        }
        for (const ScreenBox& k : keptScreens) d.overKept = d.overKept || box.Overlaps(k);
        seeDraws.push_back(std::move(d));
    }
    auto holeUniforms = [&](const SeeThroughDraw& d, int pass) {
        glUniform1i(uHolePass_, pass);
        // With a count of zero the arrays keep their old values, which the shader's loop then does
        // not read.
        glUniform1i(uHoleCount_, static_cast<int>(d.centres.size() / 4));
        if (!d.centres.empty()) {
            glUniform4fv(uHoleCentre_, static_cast<GLsizei>(d.centres.size() / 4), d.centres.data());
            glUniform4fv(uHoleSize_, static_cast<GLsizei>(d.sizes.size() / 4), d.sizes.data());
        }
    };
    glUniform3f(uViewFlat_, viewFlat.x, viewFlat.y, viewFlat.z);
    glUniform3f(uViewRight_, viewRight.x, viewRight.y, viewRight.z);
    glUniform3f(uFade_, kHoleAlpha, kHoleSoft, kGhostAlpha);
    // Their solid part: not over kept pixels, not over kept boxes.
    glDisable(GL_BLEND);
    // Depth writes were off for the kept surfaces. The solid part of a wall needs them, so that
    // sprites and transparent surfaces behind it are hidden.
    glDepthMask(GL_TRUE);
    glEnable(GL_STENCIL_TEST);
    // drawClear may have left the replace operation set; a write mask of 0 keeps the marks
    // unchanged all the same. The test passes where the kept bit is clear.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, 0, kKeptBit);
    for (const auto& d : seeDraws) {
        // A surface without holes is drawn whole with pass 0, which spares the work per fragment.
        // It comes up again later only if it overlaps a kept surface on screen.
        holeUniforms(d, d.centres.empty() ? 0 : 1);
        draw(*d.item);
    }
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glUniform1i(uHolePass_, 0);

    // Other transparent surfaces back to front, without writing depth.
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const auto& it : transparent) drawClear(it);

    // Sprites and particles: camera-facing quads, one batch per system or sprite picture; signs
    // drawn over the scene come last.
    const Vector3 camRight = cam.transform()->right(), camUp = cam.transform()->up();
    struct Sorted {
        float depth;
        QuadBatch batch;
    };
    std::vector<Sorted> quads, signs;
    auto pushQuad = [](QuadBatch& b, const Vector3& centre, const Vector3& right, const Vector3& up, const Color& c) {
        // `right` and `up` are half extents. The corners run from bottom left round to top left,
        // and the picture's v is 1 at the bottom because pictures store their top row first. The
        // two triangles share the diagonal from p0 to p2.
        Vector3 p0 = centre - right - up, p1 = centre + right - up, p2 = centre + right + up, p3 = centre - right + up;
        QuadVertex v0{p0.x, p0.y, p0.z, 0, 1, c.r, c.g, c.b, c.a}, v1{p1.x, p1.y, p1.z, 1, 1, c.r, c.g, c.b, c.a},
            v2{p2.x, p2.y, p2.z, 1, 0, c.r, c.g, c.b, c.a}, v3{p3.x, p3.y, p3.z, 0, 0, c.r, c.g, c.b, c.a};
        b.vertices.insert(b.vertices.end(), {v0, v1, v2, v0, v2, v3});
    };
    RenderRegistry<SpriteRenderer>::ForEach([&](SpriteRenderer& s) {
        if (inOverlay(s.transform())) return;
        Sorted q;
        // `keep` shares ownership, so the picture lives until the batch is drawn; `image` is the
        // bare pointer.
        q.batch.keep = s.sprite;
        q.batch.image = s.sprite.get();
        q.batch.additive = s.additive;
        Vector3 pos = s.transform()->position();
        Vector3 scale = s.transform()->lossyScale();
        Vector3 r, u;
        if (s.billboard) {
            // A billboard uses the size of the scale without its sign, so a negative scale does
            // not flip it. A fixed sprite keeps the sign and is mirrored.
            r = camRight * (s.size.x * 0.5f * std::fabs(scale.x));
            u = camUp * (s.size.y * 0.5f * std::fabs(scale.y));
        } else {
            r = s.transform()->right() * (s.size.x * 0.5f * scale.x);
            u = s.transform()->up() * (s.size.y * 0.5f * scale.y);
        }
        pushQuad(q.batch, pos, r, u, s.color);
        q.depth = Vector3::Dot(pos - camPos, camFwd);
        (s.overScene ? signs : quads).push_back(std::move(q));
    });
    static const auto disc = NamedImage("disc");
    RenderRegistry<ParticleSystem>::ForEach([&](ParticleSystem& ps) {
        if (ps.particles().empty() || inOverlay(ps.transform())) return;
        Sorted q;
        q.batch.keep = disc;
        q.batch.image = disc.get();
        q.batch.additive = ps.additive;
        for (const auto& p : ps.particles()) {
            float half = ps.SizeAt(p) * 0.5f;
            pushQuad(q.batch, p.position, camRight * half, camUp * half, ps.ColorAt(p));
        }
        // A whole system is sorted by its own position; its particles stay in the order they are
        // stored.
        q.depth = Vector3::Dot(ps.transform()->position() - camPos, camFwd);
        quads.push_back(std::move(q));
    });
    auto batchesOf = [](std::vector<Sorted>& list) {
        // Farthest first, because blending builds up from back to front. The batches are moved
        // out, so the list is spent after this.
        std::sort(list.begin(), list.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
        std::vector<QuadBatch> batches;
        for (auto& q : list) batches.push_back(std::move(q.batch));
        return batches;
    };
    // Drawn before the faded wall parts, so that sprites and particles standing behind a hole show
    // through it. The solid pass wrote no depth there, so they are not rejected.
    DrawQuads(batchesOf(quads), viewProj, true, stats);

    // The see-through surfaces' faded part, over what stands behind them: faint over kept boxes,
    // fainter still over kept pixels.
    glUseProgram(litProgram_);
    // DrawQuads may have switched programs and blending. GL stores uniforms per program, so the
    // lit program still has this camera's matrices, lights and view axes.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    for (const auto& d : seeDraws) {
        if (!d.centres.empty()) {
            // Marked pixels are left to the block below, so this surface is not blended over the
            // same pixel by both passes.
            glStencilFunc(GL_EQUAL, 0, kKeptBit);
            holeUniforms(d, 2);
            draw(*d.item);
        }
        if (d.overKept) {
            // Passes on marked pixels alone, the ones the solid part left out. The alpha is 0.3
            // away from the holes and 0.2 well inside one, as the shader takes the smaller value.
            glStencilFunc(GL_EQUAL, static_cast<GLint>(kKeptBit), kKeptBit);
            holeUniforms(d, 3);
            draw(*d.item);
        }
    }
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glUniform1i(uHolePass_, 0);

    // Overlay materials and signs last, over everything.
    if (!overlay.empty()) {
        glUseProgram(litProgram_);
        // With the depth test off, the item drawn later covers the earlier one; this list is in
        // the order the renderers were visited.
        glDisable(GL_DEPTH_TEST);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (const auto& it : overlay) draw(it);
    }
    DrawQuads(batchesOf(signs), viewProj, false, stats);
    // The blended stages turned depth writes off, and the depth clear before the next camera would
    // have no effect without them.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlRenderer::DrawQuads(const std::vector<QuadBatch>& batches, const Matrix4x4& viewProj, bool depthTest,
                           RenderStats& stats) {
    // An empty list leaves the GL state untouched, so callers cannot count on the quad program
    // being in use afterwards.
    if (batches.empty()) return;
    glUseProgram(quadProgram_);
    glUniformMatrix4fv(uQuadViewProj_, 1, GL_FALSE, viewProj.m);
    glUniform1i(uQuadTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(quadVao_);
    // The array buffer binding is not part of the vertex array, so it is made here for
    // glBufferData to reach quadVbo_.
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    for (const auto& b : batches) {
        if (b.vertices.empty()) continue;
        // A batch without a picture gets the white texel, so its vertex colours show as they are.
        glBindTexture(GL_TEXTURE_2D, Texture(b.keep));
        if (b.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Each batch is given fresh storage, so draws already queued keep their own data and the
        // driver need not wait for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(QuadVertex)),
                     b.vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.vertices.size() / 3);
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawOverlay(int w, int h, RenderStats& stats) {
    auto& list = Overlay::Quads();
    const auto& models = Overlay::Models();
    if (list.empty() && models.empty()) return;
    // Window pixels from the bottom left to clip space.
    Matrix4x4 ortho;
    // x = 0 maps to −1 and x = w to 2 − 1 = 1. The lower limit of 1 avoids a division by zero for
    // a window without size.
    ortho.at(0, 0) = 2.0f / std::max(1, w);
    ortho.at(1, 1) = 2.0f / std::max(1, h);
    ortho.at(0, 3) = -1.0f;
    ortho.at(1, 3) = -1.0f;
    // The quads go down in runs; a model placed after quad k is drawn between run [.., k) and [k, ..).
    size_t next = 0;
    auto drawQuadsUpTo = [&](size_t end) {
        // `next` carries on between calls. With 10 quads and a model after quad count 4, quads 0
        // to 3 are drawn, then the model, then quads 4 to 9. An end beyond the list is cut to its
        // size, and one already passed draws nothing.
        end = std::min(end, list.size());
        std::vector<QuadBatch> batches;
        for (; next < end; ++next) {
            const OverlayQuad& q = list[next];
            // Only neighbours with the same picture share a batch; gathering them from farther
            // apart would change which quad covers which.
            if (batches.empty() || batches.back().image != q.image.get()) {
                batches.emplace_back();
                batches.back().image = q.image.get();
                batches.back().keep = q.image;
            }
            const Color& c = q.color;
            QuadVertex v[4];
            for (int i = 0; i < 4; ++i) v[i] = {q.corners[i].x, q.corners[i].y, 0, q.uv[i].x, q.uv[i].y, c.r, c.g, c.b, c.a};
            batches.back().vertices.insert(batches.back().vertices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
        }
        DrawQuads(batches, ortho, false, stats);
    };
    for (const OverlayModel& m : models) {
        drawQuadsUpTo(m.afterQuads);
        DrawOverlayModel(m, w, h, stats);
    }
    // Draws what follows the last model, or the whole list when there are no models.
    drawQuadsUpTo(list.size());
}

void GlRenderer::DrawOverlayModel(const OverlayModel& om, int w, int h, RenderStats& stats) {
    auto* root = dynamic_cast<GameObject*>(Object::Resolve(om.root));
    // A root that no longer resolves, is not a GameObject or is inactive is passed over.
    if (!root || !root->activeInHierarchy()) return;
    const Transform* rt = root->transform();
    // World to the root's own frame, then its local turn and scale about the pivot, in window pixels;
    // z runs away from the viewer, as in a camera's view.
    const Vector3 ws = rt->lossyScale();
    // A scale of zero on one axis cannot be undone by the divisions below.
    if (ws.x == 0 || ws.y == 0 || ws.z == 0) return;
    const Matrix4x4 toLocal = Matrix4x4::TRS({}, Quaternion::identity(), {1 / ws.x, 1 / ws.y, 1 / ws.z}) *
                              Matrix4x4::TRS({}, Quaternion::Inverse(rt->rotation()), Vector3::one()) *
                              Matrix4x4::TRS(rt->position() * -1.0f, Quaternion::identity(), Vector3::one());
    const float k = om.pixelsPerUnit;
    // Read from right to left: world to root frame, local turn and scale, then pixels. With k =
    // 100, no local turn and a local scale of 1, a point 0.5 units above the root lands 50 pixels
    // above the pivot. The root's local position plays no part.
    const Matrix4x4 place = Matrix4x4::TRS({om.pivot.x, om.pivot.y, om.depth * k}, Quaternion::identity(), {k, k, k}) *
                            Matrix4x4::TRS({}, rt->localRotation(), rt->localScale()) * toLocal;
    const float range = 4.0f * static_cast<float>(std::max(w, h));
    Matrix4x4 proj;
    proj.at(0, 0) = 2.0f / std::max(1, w);
    proj.at(1, 1) = 2.0f / std::max(1, h);
    // Depth is in pixels too: for a 1920 × 1080 window range is 7680, so z from −7680 to 7680
    // stays inside clip space.
    proj.at(2, 2) = 1.0f / range;
    proj.at(0, 3) = -1.0f;
    proj.at(1, 3) = -1.0f;

    static const Material kDefault{};
    std::vector<DrawItem> items;
    auto add = [&](const std::shared_ptr<Mesh>& mesh, const Matrix4x4& model, const Material* mat) {
        // `place` is multiplied in here, so the items are in window pixels. Their bounds stay
        // empty, as this pass does no see-through work.
        if (GpuMesh* g = Upload(mesh)) items.push_back(DrawItem{g, place * model, mat, 0});
    };
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>())
        if (r->enabled() && r->mesh) add(r->mesh, WorldMatrix(r->transform()), r->material ? r->material.get() : &kDefault);
    for (BoneMeshRenderer* r : root->GetComponentsInChildren<BoneMeshRenderer>())
        if (r->enabled()) add(MergeBones(*r), Matrix4x4::identity(), r->material ? r->material.get() : &kDefault);
    if (items.empty()) return;

    // Its own studio light: soft all round, a key light from the viewer's upper left.
    glUseProgram(litProgram_);
    glUniform1i(uHolePass_, 0);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, proj.m);
    glUniform3f(uAmbient_, 0.55f, 0.55f, 0.58f);
    // The viewer is put far out on −z at the middle of the window, so sight lines are close to
    // parallel when the shader decides which side of a surface faces it.
    glUniform3f(uCamPos_, w * 0.5f, h * 0.5f, -2.0f * range);
    const Vector3 key = Vector3{0.4f, -0.5f, 0.75f}.normalized();
    const float dd[6] = {key.x, key.y, key.z, 0, 0, 0}, dc[6] = {0.7f, 0.68f, 0.64f, 0, 0, 0};
    // These replace the light values a camera left in the lit program; DrawCamera sets its own
    // again before drawing.
    glUniform1i(uDirCount_, 1);
    glUniform3fv(uDirDir_, kMaxDirLights, dd);
    glUniform3fv(uDirColor_, kMaxDirLights, dc);
    glUniform1i(uLightCount_, 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const DrawItem& it : items) DrawLitMesh(it.gpu, it.model, *it.material, stats);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace ash
