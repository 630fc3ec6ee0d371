#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Debug.h"
#include "engine/math/Mathf.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FILENAME_WIDE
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
