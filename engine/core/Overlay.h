#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace ash {

// A picture in memory (RGBA, 8 bits a channel, rows from the top). `version` changes when the pixels
// change so that a renderer can keep its own copy on the graphics card.
struct OverlayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;
};

// One textured, tinted quad of the 2D overlay drawn over the 3D view, in window pixels from the
// bottom left. Corners go bottom-left, bottom-right, top-right, top-left.
struct OverlayQuad {
    Vector2 corners[4];
    Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Color color = Color::white();
    std::shared_ptr<const OverlayImage> image;  // null: a plain coloured quad
};

// A 3D object shown inside the 2D overlay (a character's portrait in a panel). The meshes under
// `root` are left out of the camera views and drawn instead once the first `afterQuads` quads of the
// overlay are down, by root's own local rotation and scale about `pivot` (window pixels from the bottom
// left), with `pixelsPerUnit` window pixels per unit of root's parent's frame.
struct OverlayModel {
    ObjectId root;
    Vector2 pivot;
    float pixelsPerUnit = 1.0f;
    float depth = 0.0f;  // root's local z in its parent's units, positive away from the viewer
    size_t afterQuads = 0;
};

// The frame's overlay: the interface fills it during its Render phase, in drawing order (first
// behind); the renderer draws it last and clears it.
class Overlay {
public:
    static void Add(const OverlayQuad& quad) { Quads().push_back(quad); }
    static std::vector<OverlayQuad>& Quads() {
        static std::vector<OverlayQuad> quads;
        return quads;
    }
    // Models placed between the quads, in drawing order.
    static void AddModel(const OverlayModel& model) { Models().push_back(model); }
    static std::vector<OverlayModel>& Models() {
        static std::vector<OverlayModel> models;
        return models;
    }
    static void Clear() {
        Quads().clear();
        Models().clear();
    }
};

}  // namespace ash
