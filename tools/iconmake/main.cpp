// Draws the launcher icon: a survivor seen from above, as on the game's floors, caught at the tip of
// a zombie's view cone on a dark hospital floor. The shapes are distances in a unit square, so every
// size is drawn afresh (no scaling of a big picture), with 4 × 4 samples per pixel.
//   iconmake OUT_DIR SIZE...   writes OUT_DIR/SIZE.png for each size
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Rgba {
    float r, g, b, a;
};

// Paints `top` over `under`.
Rgba Over(Rgba under, Rgba top) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float u, float t) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b), a};
}

Rgba Hex(unsigned rgb, float alpha = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distances (negative inside), coordinates 0..1 from the top left.
float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    return (Length((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry);
}

// A cone from the apex (ax, ay) opening downwards by `halfAngle` radians, `reach` long.
bool InCone(float x, float y, float ax, float ay, float halfAngle, float reach) {
    const float dx = x - ax, dy = y - ay;
    const float d = Length(dx, dy);
    if (d > reach || dy <= 0) return false;
    return std::atan2(std::fabs(dx), dy) <= halfAngle;
}

Rgba Sample(float x, float y) {
    Rgba c{0, 0, 0, 0};
    // The tile: the interface's dark panel colour, with a lighter floor inside.
    if (RoundedBox(x, y, 0.5f, 0.5f, 0.48f, 0.48f, 0.12f) > 0) return c;
    c = Hex(0x141b20);
    if (RoundedBox(x, y, 0.5f, 0.5f, 0.42f, 0.42f, 0.08f) < 0) c = Hex(0x2c3a43);
    // Floor tiles, 4 across.
    const float gx = std::fmod(x - 0.08f + 1, 0.21f), gy = std::fmod(y - 0.08f + 1, 0.21f);
    if ((gx < 0.008f || gy < 0.008f) && RoundedBox(x, y, 0.5f, 0.5f, 0.42f, 0.42f, 0.08f) < 0)
        c = Over(c, Hex(0x1c262d, 0.8f));
    // The zombie's view cone, drawn on the floor as in play.
    if (InCone(x, y, 0.5f, 0.2f, 0.42f, 0.62f) && RoundedBox(x, y, 0.5f, 0.5f, 0.42f, 0.42f, 0.08f) < 0)
        c = Over(c, Hex(0xffb030, 0.38f));
    // The zombie at the apex: green head over grey-green shoulders.
    if (Ellipse(x, y, 0.5f, 0.19f, 0.17f, 0.075f) < 0) c = Over(c, Hex(0x4c6b4a));
    if (Ellipse(x, y, 0.5f, 0.2f, 0.075f, 0.075f) < 0) c = Over(c, Hex(0x8fbf6a));
    // The survivor in the cone: blue jacket, skin-coloured head, dark hair.
    if (Ellipse(x, y, 0.5f, 0.66f, 0.15f, 0.07f) < 0) c = Over(c, Hex(0x2f6fb0));
    if (Ellipse(x, y, 0.5f, 0.655f, 0.07f, 0.07f) < 0) c = Over(c, Hex(0xe0b48c));
    if (Ellipse(x, y, 0.5f, 0.64f, 0.062f, 0.05f) < 0) c = Over(c, Hex(0x3a2618));
    // The hearing sign over the zombie: the sharp red of the game's noise bar.
    if (Ellipse(x, y, 0.78f, 0.16f, 0.055f, 0.055f) < 0) c = Over(c, Hex(0xe03a2a));
    if (RoundedBox(x, y, 0.78f, 0.147f, 0.011f, 0.028f, 0.008f) < 0 || Ellipse(x, y, 0.78f, 0.19f, 0.011f, 0.011f) < 0)
        c = Over(c, Hex(0xffffff));
    return c;
}

bool Write(const std::string& path, int size) {
    constexpr int kSamples = 4;
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int pxi = 0; pxi < size; ++pxi) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba s = Sample((pxi + (sx + 0.5f) / kSamples) / size, (py + (sy + 0.5f) / kSamples) / size);
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            unsigned char* o = &px[(static_cast<size_t>(py) * size + pxi) * 4];
            const float n = kSamples * kSamples;
            auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
            o[0] = byte(a > 0 ? r / a : 0), o[1] = byte(a > 0 ? g / a : 0), o[2] = byte(a > 0 ? b / a : 0);
            o[3] = byte(a / n);
        }
    return stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconmake OUT_DIR SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 4096) {
            std::fprintf(stderr, "iconmake: '%s' is no icon size (8-4096)\n", argv[i]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/" + std::to_string(size) + ".png";
        if (!Write(path, size)) {
            std::fprintf(stderr, "iconmake: %s cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
