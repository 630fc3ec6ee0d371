// levelmap: draws a level with its entities to a PNG, near edge (the camera's side) at the bottom.
// Floor the survivor can reach is light, floor it cannot reach is shaded; walls dark; doors brown
// (locked ones red), the exit green, elevators teal, furniture tan; survivors blue, zombies green
// with their patrol routes, humans yellow, the key gold, other pickups violet; a tick shows which
// way a character faces.
//
//   levelmap LEVEL.json OUT.png [--cell PIXELS] [--kit FILE]

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/core/ContentPath.h"

namespace {

struct Rgb {
    unsigned char r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 3), 0) {}
    void Put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        size_t i = static_cast<size_t>((y * w_ + x) * 3);
        px_[i] = c.r, px_[i + 1] = c.g, px_[i + 2] = c.b;
    }
    void Rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, c);
    }
    void Disc(float cx, float cy, float r, Rgb c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(x, y, c);
    }
    void Line(float x0, float y0, float x1, float y1, Rgb c, float width = 1.5f) {
        float len = std::hypot(x1 - x0, y1 - y0);
        int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; ++i) {
            float t = float(i) / steps;
            Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, c);
        }
    }
    bool Write(const std::string& path) const { return stbi_write_png(path.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0; }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string kitPath = ash::ContentPath("levels/kit.json");
    std::vector<std::string> args;
    int cellPx = 16;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--kit" && i + 1 < argc) kitPath = argv[++i];
        else if (a == "--cell" && i + 1 < argc) cellPx = std::max(4, std::atoi(argv[++i]));
        else args.push_back(a);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: levelmap LEVEL.json OUT.png [--cell PIXELS] [--kit FILE]\n");
        return 2;
    }
    game::LevelKit kit;
    game::LevelData level;
    ash::ContentError err;
    if (!game::ReadLevelKit(kitPath, kit, err) || !game::ReadLevelFile(args[0], kit, level, err)) {
        std::fprintf(stderr, "%s\n", err.Line().c_str());
        return 1;
    }

    Canvas img(level.width() * cellPx, level.height() * cellPx);
    game::WalkGrid walk = game::BuildWalkGrid(level, kit);
    // Which sub-cells the controlled survivor reaches (flood fill over the walk grid).
    std::vector<uint8_t> seen(walk.walkable.size(), 0);
    game::SurvivorStart start = game::ControlledSurvivor(level, kit);
    if (start.col >= 0) {
        std::vector<std::pair<int, int>> stack;
        for (int y = start.row * walk.sub; y < (start.row + 1) * walk.sub; ++y)
            for (int x = start.col * walk.sub; x < (start.col + 1) * walk.sub; ++x)
                if (walk.Walkable(x, y)) stack.emplace_back(x, y), seen[size_t(y * walk.width + x)] = 1;
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& o : d) {
                int nx = x + o[0], ny = y + o[1];
                if (walk.Walkable(nx, ny) && !seen[size_t(ny * walk.width + nx)])
                    seen[size_t(ny * walk.width + nx)] = 1, stack.emplace_back(nx, ny);
            }
        }
    }
    float subPx = float(cellPx) / walk.sub;
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            const game::LegendEntry& e = level.Cell(c, r);
            int x0 = c * cellPx, y0 = r * cellPx;
            Rgb col{200, 200, 196};
            switch (e.kind) {
                case game::CellKind::kWall: col = e.height < 2.0f ? Rgb{110, 110, 120} : Rgb{50, 52, 60}; break;
                case game::CellKind::kDoor: col = e.locked ? Rgb{170, 40, 40} : Rgb{150, 100, 50}; break;
                case game::CellKind::kExit: col = Rgb{40, 170, 70}; break;
                case game::CellKind::kElevator: col = Rgb{40, 150, 160}; break;
                case game::CellKind::kFurniture: col = Rgb{190, 150, 100}; break;
                case game::CellKind::kSwitch: col = Rgb{240, 200, 40}; break;
                default: break;
            }
            img.Rect(x0, y0, x0 + cellPx, y0 + cellPx, col);
            bool floorLike = e.kind == game::CellKind::kFloor || e.kind == game::CellKind::kSurvivor ||
                             e.kind == game::CellKind::kMark;
            if (floorLike)
                for (int y = 0; y < walk.sub; ++y)
                    for (int x = 0; x < walk.sub; ++x) {
                        int gx = c * walk.sub + x, gy = r * walk.sub + y;
                        if (!seen[size_t(gy * walk.width + gx)])
                            img.Rect(x0 + int(x * subPx), y0 + int(y * subPx), x0 + int((x + 1) * subPx),
                                     y0 + int((y + 1) * subPx), Rgb{150, 150, 148});
                    }
            if (e.kind == game::CellKind::kSurvivor)
                img.Disc(x0 + cellPx * 0.5f, y0 + cellPx * 0.5f, cellPx * 0.42f, Rgb{40, 90, 220});
            if (e.kind == game::CellKind::kMark)
                img.Disc(x0 + cellPx * 0.5f, y0 + cellPx * 0.5f, cellPx * 0.15f, Rgb{90, 90, 90});
        }
    // Cell grid, faint, every 2 cells (1 m).
    for (int r = 0; r <= level.height(); r += 2) img.Rect(0, r * cellPx, level.width() * cellPx, r * cellPx + 1, Rgb{175, 175, 172});
    for (int c = 0; c <= level.width(); c += 2) img.Rect(c * cellPx, 0, c * cellPx + 1, level.height() * cellPx, Rgb{175, 175, 172});

    auto centre = [&](ash::Vector2 cell) { return std::pair<float, float>{(cell.x + 0.5f) * cellPx, (cell.y + 0.5f) * cellPx}; };
    for (const auto& ent : level.entities) {
        auto [x, y] = centre(ent.cell);
        Rgb col = ent.list == "zombies" ? Rgb{60, 160, 40} : ent.list == "humans" ? Rgb{230, 190, 30} : Rgb{150, 60, 190};
        if (ent.list == "pickups" && ent.kind == kit.keyPrefab) col = Rgb{250, 200, 0};
        if (!ent.waypoints.empty()) {
            for (size_t i = 0; i < ent.waypoints.size(); ++i) {
                auto [ax, ay] = centre(ent.waypoints[i]);
                auto [bx, by] = centre(ent.waypoints[(i + 1) % ent.waypoints.size()]);
                img.Line(ax, ay, bx, by, Rgb{100, 190, 80});
                img.Disc(ax, ay, cellPx * 0.18f, Rgb{100, 190, 80});
            }
        }
        if (ent.list == "pickups") {
            float h = cellPx * 0.35f;
            for (int dy = int(-h); dy <= int(h); ++dy)
                for (int dx = int(-h); dx <= int(h); ++dx)
                    if (std::abs(dx) + std::abs(dy) <= h) img.Put(int(x) + dx, int(y) + dy, col);
        } else {
            img.Disc(x, y, cellPx * 0.42f, col);
            // Facing: rotation about y, 0 = away from the camera (up on the map), clockwise.
            float a = ent.rotation * 3.14159265f / 180.0f;
            img.Line(x, y, x + std::sin(a) * cellPx * 0.8f, y - std::cos(a) * cellPx * 0.8f, Rgb{20, 20, 20}, 2.0f);
        }
    }
    if (!img.Write(args[1])) {
        std::fprintf(stderr, "levelmap: cannot write %s\n", args[1].c_str());
        return 1;
    }
    std::printf("%s: %d x %d cells -> %s\n", args[0].c_str(), level.width(), level.height(), args[1].c_str());
    return 0;
}
