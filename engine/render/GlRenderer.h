#pragma once

// Private to the render module: the OpenGL drawing of one frame.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Overlay.h"
#include "engine/render/Matrix4x4.h"
#include "engine/render/Mesh.h"

namespace ash {

struct RenderStats;
struct Material;
class Camera;
class BoneMeshRenderer;
class Transform;

class GlRenderer {
public:
    // Null when the current context cannot run our shaders (with a log line).
    static std::unique_ptr<GlRenderer> Create();
    ~GlRenderer();

    // Draws every camera and the overlay into framebuffer `fbo` (0: the window) of w × h pixels.
    void DrawFrame(unsigned fbo, int w, int h, RenderStats& stats);
    // Reads the framebuffer just drawn (rows from the top).
    void ReadPixels(unsigned fbo, int w, int h, OverlayImage& out);
    // An off-screen framebuffer of this size, made or resized on demand.
    unsigned OffscreenTarget(int w, int h);

private:
    GlRenderer() = default;
    struct GpuMesh {
        std::weak_ptr<Mesh> owner;
        uint64_t version = 0;
        unsigned vao = 0, vbo = 0, ebo = 0;
        int indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const OverlayImage> owner;
        uint64_t version = 0;
        unsigned tex = 0;
    };
    struct QuadVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct QuadBatch {
        const OverlayImage* image = nullptr;
        std::shared_ptr<const OverlayImage> keep;
        bool additive = false;
        std::vector<QuadVertex> vertices;
    };

    bool Init();
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    unsigned Texture(const std::shared_ptr<const OverlayImage>& image);
    void DrawCamera(Camera& cam, int w, int h, RenderStats& stats);
    void DrawQuads(const std::vector<QuadBatch>& batches, const Matrix4x4& viewProj, bool depthTest, RenderStats& stats);
    void DrawOverlay(int w, int h, RenderStats& stats);
    // A 3D object the interface placed in the overlay, drawn over what is already on screen.
    void DrawOverlayModel(const OverlayModel& model, int w, int h, RenderStats& stats);
    // One uploaded mesh with the lit program bound: its model and normal matrices, colour, one draw.
    void DrawLitMesh(const void* gpu, const Matrix4x4& model, const Material& material, RenderStats& stats);
    // A character's bone pieces as one world-space mesh, rebuilt from the current pose.
    std::shared_ptr<Mesh> MergeBones(BoneMeshRenderer& r);
    void Purge();

    unsigned litProgram_ = 0, quadProgram_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned whiteTex_ = 0;
    unsigned fbo_ = 0, fboColor_ = 0, fboDepth_ = 0;
    int fboW_ = 0, fboH_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    // Characters' body pieces merged into one world-space mesh per renderer each frame, so that a
    // character is one draw instead of one per bone (keyed by the renderer's id slot).
    struct Merged {
        ObjectId owner;
        std::shared_ptr<Mesh> mesh;
    };
    std::unordered_map<uint32_t, Merged> merged_;
    std::unordered_map<const OverlayImage*, GpuTexture> textures_;
    int frame_ = 0;

    // Uniform locations of the lit program.
    int uModel_ = -1, uViewProj_ = -1, uNormalMat_ = -1, uColor_ = -1, uLit_ = -1, uAmbient_ = -1, uCamPos_ = -1,
        uDirCount_ = -1, uDirDir_ = -1, uDirColor_ = -1, uLightCount_ = -1, uLightPos_ = -1, uLightColor_ = -1,
        uLightSpot_ = -1;
    int uHolePass_ = -1, uHoleCount_ = -1, uHoleCentre_ = -1, uHoleSize_ = -1, uViewFlat_ = -1, uViewRight_ = -1,
        uFade_ = -1;
    int uQuadViewProj_ = -1, uQuadTex_ = -1;
};

}  // namespace ash
