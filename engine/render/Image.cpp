#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/Debug.h"
#include "engine/math/Mathf.h"

#include <zlib.h>

namespace {

// PNG's deflate through zlib at its fastest level: stb's own compressor took about 40 ms for a
// 540 × 960 frame (a screenshot, F12 in play, the picture at the end of a --screenshot start),
// zlib a few. The pixels are the same; the file is somewhat larger. Returns a buffer stb frees
// with free(), or null.
unsigned char* DeflateForPng(unsigned char* data, int length, int* outLength, int /*stbQuality*/) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out) return nullptr;
    if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(size);
    return out;
}

}  // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FILENAME_WIDE
#define STBIW_ZLIB_COMPRESS DeflateForPng
#include <stb_image_write.h>

namespace ash {

bool WritePng(const std::string& path, const OverlayImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        Debug::Log("Screenshot " + path + " not written: the picture is empty");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Debug::Log("Screenshot " + path + " could not be written");
        return false;
    }
    return true;
}

namespace {

std::shared_ptr<OverlayImage> Draw(int size, float (*alpha)(float x, float y)) {
    auto img = std::make_shared<OverlayImage>();
    img->width = img->height = size;
    img->rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Centred coordinates in −1..1.
            float fx = (x + 0.5f) / size * 2 - 1, fy = (y + 0.5f) / size * 2 - 1;
            float a = Mathf::Clamp01(alpha(fx, fy));
            uint8_t* p = &img->rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
        }
    img->version = 1;
    return img;
}

// A picture in colour: `paint` gives each pixel's colour (alpha included) at centred coordinates in
// −1..1, y down, and the size of one pixel in those units (for smooth edges).
std::shared_ptr<OverlayImage> Paint(int size, Color (*paint)(float x, float y, float pixel)) {
    auto img = std::make_shared<OverlayImage>();
    img->width = img->height = size;
    img->rgba.resize(static_cast<size_t>(size) * size * 4);
    const float pixel = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color c = paint((x + 0.5f) * pixel - 1, (y + 0.5f) * pixel - 1, pixel);
            uint8_t* p = &img->rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.0f + 0.5f);
            p[3] = static_cast<uint8_t>(Mathf::Clamp01(c.a) * 255.0f + 0.5f);
        }
    img->version = 1;
    return img;
}

// Signed distances (negative inside) of the shapes the signs are drawn from.
float RoundBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
           std::min(std::max(qx, qy), 0.0f) - r;
}
float Circle(float x, float y, float cx, float cy, float r) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r; }

// Layers a shape of distance `d` in `fill` over `under`, with a smooth edge one pixel wide.
Color Over(Color under, float d, Color fill, float pixel) {
    // Straight (not premultiplied) alpha, so that edges over the clear background keep their colour.
    float a = Mathf::Clamp01(0.5f - d / pixel) * fill.a;
    float outA = a + under.a * (1.0f - a);
    if (outA <= 0) return Color::clear();
    float k = under.a * (1.0f - a);
    return Color{(fill.r * a + under.r * k) / outA, (fill.g * a + under.g * k) / outA, (fill.b * a + under.b * k) / outA, outA};
}

// A padlock: steel shackle over a brass body with a keyhole, outlined dark so that it reads over
// floor, wall and door alike.
Color Padlock(float x, float y, float px) {
    const float outline = 0.09f;
    // The shackle: an arch of radius 0.36 about (0, −0.22) whose legs run down into the body.
    float ring = y < -0.22f ? std::fabs(Circle(x, y, 0, -0.22f, 0.36f)) : std::fabs(std::fabs(x) - 0.36f);
    float shackle = std::max(ring - 0.085f, y - 0.1f);
    float body = RoundBox(x, y, 0, 0.42f, 0.62f, 0.46f, 0.14f);
    float hole = std::min(Circle(x, y, 0, 0.33f, 0.12f), RoundBox(x, y, 0, 0.52f, 0.05f, 0.18f, 0.03f));
    Color c = Color::clear();
    const Color dark{0.12f, 0.08f, 0.03f, 1};
    c = Over(c, std::min(shackle, body) - outline, dark, px);
    c = Over(c, shackle, Color{0.78f, 0.81f, 0.85f, 1}, px);
    c = Over(c, body, Color{0.95f, 0.68f, 0.12f, 1}, px);
    c = Over(c, RoundBox(x, y, 0, 0.16f, 0.5f, 0.08f, 0.06f), Color{1.0f, 0.85f, 0.4f, 1}, px);  // the lit top edge
    c = Over(c, hole, dark, px);
    return c;
}

// "Heard something": a yellow bubble with a dark exclamation mark and a tail pointing down at the
// one who heard.
Color Alert(float x, float y, float px) {
    const float outline = 0.08f;
    float bubble = Circle(x, y, 0, -0.12f, 0.72f);
    // The tail: a wedge under the bubble, narrowing to a point at y = 0.95.
    float tail = std::max(std::fabs(x) - (0.95f - y) * 0.32f, std::max(0.45f - y, y - 0.95f));
    float shape = std::min(bubble, tail);
    float bar = RoundBox(x, y, 0, -0.27f, 0.11f, 0.33f, 0.1f);
    float dot = Circle(x, y, 0, 0.26f, 0.12f);
    Color c = Color::clear();
    const Color dark{0.1f, 0.06f, 0.04f, 1};
    c = Over(c, shape - outline, dark, px);
    c = Over(c, shape, Color{1.0f, 0.83f, 0.18f, 1}, px);
    c = Over(c, std::min(bar, dot), dark, px);
    return c;
}

}  // namespace

std::shared_ptr<const OverlayImage> NamedImage(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const OverlayImage>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::shared_ptr<OverlayImage> img;
    if (name == "glow") {
        img = Draw(64, [](float x, float y) {
            float r = std::sqrt(x * x + y * y);
            return std::pow(std::max(0.0f, 1.0f - r), 2.2f);
        });
    } else if (name == "disc") {
        img = Draw(32, [](float x, float y) { return (1.0f - std::sqrt(x * x + y * y)) * 6.0f; });
    } else if (name == "ring") {
        img = Draw(64, [](float x, float y) {
            float r = std::sqrt(x * x + y * y);
            return 1.0f - std::fabs(r - 0.8f) * 10.0f;
        });
    } else if (name == "spark") {
        img = Draw(64, [](float x, float y) {
            float ax = std::fabs(x), ay = std::fabs(y);
            float star = std::max(1.0f - ay * 12.0f - ax, 1.0f - ax * 12.0f - ay);
            float core = 1.0f - std::sqrt(x * x + y * y) * 2.5f;
            return std::max(star, core);
        });
    } else if (name == "smoke") {
        img = Draw(32, [](float x, float y) { return (1.0f - std::sqrt(x * x + y * y)) * 0.6f; });
    } else if (name == "padlock") {
        img = Paint(96, Padlock);
    } else if (name == "alert") {
        img = Paint(96, Alert);
    } else {
        return nullptr;
    }
    cache[name] = img;
    return img;
}

Color MeanColor(const OverlayImage& image, int x0, int y0, int x1, int y1) {
    x0 = std::max(0, x0), y0 = std::max(0, y0);
    x1 = std::min(image.width, x1), y1 = std::min(image.height, y1);
    double s[4] = {0, 0, 0, 0};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int k = 0; k < 4; ++k) s[k] += image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + k];
    if (n == 0) return Color::clear();
    return {float(s[0] / n / 255), float(s[1] / n / 255), float(s[2] / n / 255), float(s[3] / n / 255)};
}

}  // namespace ash
