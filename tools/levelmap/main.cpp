// levelmap: draws a level with its entities to a PNG, near edge (the camera's side) at the bottom.
// Floor the survivor can reach is light, floor it cannot reach is shaded; walls dark; doors brown
// (locked ones red), the exit green, elevators teal, furniture tan; survivors blue, zombies green
// with their patrol routes, humans yellow, the key gold, other pickups violet; a tick shows which
// way a character faces.
//
//   levelmap LEVEL.json OUT.png [--cell PIXELS] [--kit FILE]
//
// With --gallery DIR it draws every level of content/levels (or the ones named) into DIR as
// NNN.png and writes DIR/index.html, which shows them all side by side with their number, size,
// light, zombies and the level's own comment, so all levels can be looked at at once.
//
//   levelmap --gallery DIR [--cell PIXELS] [--kit FILE] [LEVEL.json ...]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "game/core/LevelCheck.h"
#include "game/core/LevelFile.h"
#include "engine/core/ContentPath.h"

namespace {

// Turns level files into flat colour pictures. The entry point reads the options and the kit, then
// either draws one level or passes the remaining arguments to Gallery, which calls Draw per level
// and builds a captioned page. Draw paints on a Canvas in layers, later ones covering earlier
// ones: cells with their unreachable parts shaded, the grid, then entities with routes and facing
// ticks. Reachability comes from a flood fill over the walk grid, begun in the controlled
// survivor's cell. The canvas goes to disk only once it is finished.
struct Rgb {
    unsigned char r, g, b;
};

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h * 3), 0) {}
    // Clips to the image. The other shapes all paint through here, so they may run over the edge,
    // as the facing tick of a character in a border cell does.
    void Put(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        // Rows run from the top, three bytes a pixel: in an image 384 wide, pixel (2, 1) starts at
        // byte (384 + 2) * 3 = 1158.
        size_t i = static_cast<size_t>((y * w_ + x) * 3);
        px_[i] = c.r, px_[i + 1] = c.g, px_[i + 2] = c.b;
    }
    // x1 and y1 are left out, so neighbouring cells share an edge without overlapping: at 16
    // pixels a cell, the first covers 0 to 15 and the next starts at 16.
    void Rect(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Put(x, y, c);
    }
    // Tests pixel centres, hence the 0.5. The box searched is a pixel larger on each side because
    // int() cuts the fraction off.
    void Disc(float cx, float cy, float r, Rgb c) {
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(x, y, c);
    }
    void Line(float x0, float y0, float x1, float y1, Rgb c, float width = 1.5f) {
        float len = std::hypot(x1 - x0, y1 - y0);
        // Stamps a disc about every half pixel, which leaves no gaps: a length of 10 gives 20
        // steps and 21 discs. At least one step keeps the division below from being by zero when
        // both ends coincide.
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

namespace {

// Draws one level's top view to a PNG; false when it cannot be written.
bool Draw(const game::LevelData& level, const game::LevelKit& kit, int cellPx, const std::string& out) {
    Canvas img(level.width() * cellPx, level.height() * cellPx);
    game::WalkGrid walk = game::BuildWalkGrid(level, kit);
    // Which sub-cells the controlled survivor reaches (flood fill over the walk grid).
    std::vector<uint8_t> seen(walk.walkable.size(), 0);
    // A negative column means there is no start to fill from; nothing is then marked as seen and
    // all floor is shaded.
    game::SurvivorStart start = game::ControlledSurvivor(level, kit);
    if (start.col >= 0) {
        // Seeded with every walkable sub-cell of the start cell. Sub-cells are marked when pushed,
        // not when popped, so none enters the stack twice.
        std::vector<std::pair<int, int>> stack;
        for (int y = start.row * walk.sub; y < (start.row + 1) * walk.sub; ++y)
            for (int x = start.col * walk.sub; x < (start.col + 1) * walk.sub; ++x)
                if (walk.Walkable(x, y)) stack.emplace_back(x, y), seen[size_t(y * walk.width + x)] = 1;
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // Four directions only: a diagonal step would let the fill slip between two blocked
            // sub-cells that touch at a corner.
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& o : d) {
                int nx = x + o[0], ny = y + o[1];
                // Walkable is asked first, so seen is indexed only for a neighbour it has
                // accepted.
                if (walk.Walkable(nx, ny) && !seen[size_t(ny * walk.width + nx)])
                    seen[size_t(ny * walk.width + nx)] = 1, stack.emplace_back(nx, ny);
            }
        }
    }
    // Kept as a float because the cell size need not divide evenly. With 16 pixels and 3 sub-cells
    // the inner edges fall at 5 and 10, and each rectangle ends where the next begins.
    float subPx = float(cellPx) / walk.sub;
    for (int r = 0; r < level.height(); ++r)
        for (int c = 0; c < level.width(); ++c) {
            const game::LegendEntry& e = level.Cell(c, r);
            int x0 = c * cellPx, y0 = r * cellPx;
            Rgb col{200, 200, 196};
            switch (e.kind) {
                // Walls lower than 2 get a lighter grey than full ones.
                case game::CellKind::kWall: col = e.height < 2.0f ? Rgb{110, 110, 120} : Rgb{50, 52, 60}; break;
                case game::CellKind::kDoor: col = e.locked ? Rgb{170, 40, 40} : Rgb{150, 100, 50}; break;
                case game::CellKind::kExit: col = Rgb{40, 170, 70}; break;
                case game::CellKind::kElevator: col = Rgb{40, 150, 160}; break;
                case game::CellKind::kFurniture: col = Rgb{190, 150, 100}; break;
                case game::CellKind::kSwitch: col = Rgb{240, 200, 40}; break;
                default: break;
            }
            img.Rect(x0, y0, x0 + cellPx, y0 + cellPx, col);
            // Only these kinds are shaded when unreachable. Doors, furniture and the rest keep
            // their own colour, so what they are stays readable even where the fill never came.
            bool floorLike = e.kind == game::CellKind::kFloor || e.kind == game::CellKind::kSurvivor ||
                             e.kind == game::CellKind::kMark;
            if (floorLike)
                for (int y = 0; y < walk.sub; ++y)
                    for (int x = 0; x < walk.sub; ++x) {
                        // Position in the whole walk grid, whose rows are walk.width long: with 4
                        // sub-cells a cell, sub-cell 1 of column 3 is 13.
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
    // With an even width the last line lies just past the image and is clipped: 24 cells of 16
    // pixels put it at 384, while the last column is 383.
    for (int c = 0; c <= level.width(); c += 2) img.Rect(c * cellPx, 0, c * cellPx + 1, level.height() * cellPx, Rgb{175, 175, 172});

    // Middle of a cell in pixels: cell 3 at 16 pixels a cell gives 56.
    auto centre = [&](ash::Vector2 cell) { return std::pair<float, float>{(cell.x + 0.5f) * cellPx, (cell.y + 0.5f) * cellPx}; };
    for (const auto& ent : level.entities) {
        auto [x, y] = centre(ent.cell);
        Rgb col = ent.list == "zombies" ? Rgb{60, 160, 40} : ent.list == "humans" ? Rgb{230, 190, 30} : Rgb{150, 60, 190};
        // The key is an ordinary pickup in the level and is told apart only by the kit's prefab
        // name for it.
        if (ent.list == "pickups" && ent.kind == kit.keyPrefab) col = Rgb{250, 200, 0};
        if (!ent.waypoints.empty()) {
            for (size_t i = 0; i < ent.waypoints.size(); ++i) {
                auto [ax, ay] = centre(ent.waypoints[i]);
                // The modulo leads the last waypoint back to the first, closing the loop. A single
                // waypoint gives a line of no length, which leaves just its dot. The entity itself
                // is drawn afterwards, on top of its own route.
                auto [bx, by] = centre(ent.waypoints[(i + 1) % ent.waypoints.size()]);
                img.Line(ax, ay, bx, by, Rgb{100, 190, 80});
                img.Disc(ax, ay, cellPx * 0.18f, Rgb{100, 190, 80});
            }
        }
        if (ent.list == "pickups") {
            // Pickups are diamonds, the points whose horizontal and vertical offsets add up to at
            // most h. At 16 pixels a cell h is 5.6, so the diamond is 11 pixels across.
            float h = cellPx * 0.35f;
            for (int dy = int(-h); dy <= int(h); ++dy)
                for (int dx = int(-h); dx <= int(h); ++dx)
                    if (std::abs(dx) + std::abs(dy) <= h) img.Put(int(x) + dx, int(y) + dy, col);
        } else {
            img.Disc(x, y, cellPx * 0.42f, col);
            // Facing: rotation about y, 0 = away from the camera (up on the map), clockwise.
            float a = ent.rotation * 3.14159265f / 180.0f;
            // Cosine is subtracted because y grows downwards in the image: rotation 0 points up
            // and 90 points right. The tick is 0.8 of a cell long, so it sticks out of the disc of
            // radius 0.42.
            img.Line(x, y, x + std::sin(a) * cellPx * 0.8f, y - std::cos(a) * cellPx * 0.8f, Rgb{20, 20, 20}, 2.0f);
        }
    }
    return img.Write(out);
}

// Escapes text for an HTML page.
std::string Html(const std::string& text) {
    std::string out;
    // One pass over the source text, so the ampersand of an entity just written is not escaped
    // again.
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Every level's picture into `dir` and the page that shows them all; the exit status.
int Gallery(const std::string& dir, std::vector<std::string> files, const game::LevelKit& kit, int cellPx) {
    if (files.empty()) {
        // Three digits only, which keeps kit.json, found in the same folder by default, from being
        // read as a level.
        static const std::regex numbered("[0-9]{3}\\.json");
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(ash::ContentPath("levels"), ec))
            if (std::regex_match(e.path().filename().string(), numbered)) files.push_back(e.path().string());
        // Directory order is unspecified; sorting puts the page in level number order. Files named
        // by the caller keep the order given.
        std::sort(files.begin(), files.end());
    }
    std::error_code ec;
    // With an error code nothing is thrown; a folder that could not be made shows up below as
    // pictures that cannot be written.
    std::filesystem::create_directories(dir, ec);
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Ashfallow levels</title>\n"
            "<style>body{background:#15171a;color:#ddd;font-family:sans-serif}"
            "main{display:flex;flex-wrap:wrap;gap:18px}figure{margin:0;width:200px}"
            "img{width:200px;image-rendering:pixelated;border:1px solid #444}"
            "figcaption{font-size:12px;line-height:1.35}b{font-size:14px}</style></head><body>\n"
            "<h1>Levels</h1>\n<p>Top views, the camera's side at the bottom: walls dark, doors brown (locked red), "
            "the exit green, furniture tan, Bill/Jason/Emily blue, zombies green with their routes, the key gold, "
            "other pickups violet; shaded floor cannot be reached.</p>\n<main>\n";
    int bad = 0, drawn = 0;
    for (const std::string& f : files) {
        game::LevelData level;
        ash::ContentError err;
        const std::string stem = std::filesystem::path(f).stem().string();
        if (!game::ReadLevelFile(f, kit, level, err)) {
            std::fprintf(stderr, "%s\n", err.Line().c_str());
            // A bad level is skipped and the others are still drawn, but the run ends with status
            // 1.
            ++bad;
            continue;
        }
        // Counted neither as drawn nor as bad, so a run given only such levels still ends with
        // status 1 for having drawn nothing.
        if (level.ownScene) continue;  // the closing scene has no map to draw
        const std::string picture = stem + ".png";
        if (!Draw(level, kit, cellPx, (std::filesystem::path(dir) / picture).string())) {
            std::fprintf(stderr, "levelmap: cannot write %s\n", picture.c_str());
            ++bad;
            continue;
        }
        ++drawn;
        int zombies = 0;
        for (const auto& e : level.entities) zombies += e.list == "zombies";
        // Parsing with exceptions off gives a discarded value on bad text. That is no object, so
        // the caption simply stays without a comment.
        const nlohmann::json j = nlohmann::json::parse(level.text, nullptr, false);
        const std::string comment = j.is_object() && j.contains("comment") && j["comment"].is_string() ? j["comment"].get<std::string>() : "";
        // Indexed by the level's light mode, clamped to 0 to 2 so that a value outside the table
        // still finds a word.
        static const char* kLight[] = {"lit", "dark", "light back on"};
        page << "<figure><a href=\"" << picture << "\"><img src=\"" << picture << "\" alt=\"level " << stem
             << "\"></a><figcaption><b>" << Html(stem) << "</b> " << level.width() << "&times;" << level.height()
             << " cells, " << kLight[std::clamp(static_cast<int>(level.lightMode), 0, 2)] << ", " << zombies << " zombie"
             << (zombies == 1 ? "" : "s") << (level.twoPlayers ? ", two survivors" : "") << "<br>" << Html(comment)
             << "</figcaption></figure>\n";
    }
    page << "</main></body></html>\n";
    std::ofstream((std::filesystem::path(dir) / "index.html").string()) << page.str();
    std::printf("%d level(s) drawn into %s, index.html written\n", drawn, dir.c_str());
    return bad || drawn == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kitPath = ash::ContentPath("levels/kit.json");
    std::string galleryDir;
    std::vector<std::string> args;
    // The option's value is raised to at least 4, which also catches text that is no number, since
    // atoi turns that into 0.
    int cellPx = 16;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--kit" && i + 1 < argc) kitPath = argv[++i];
        else if (a == "--cell" && i + 1 < argc) cellPx = std::max(4, std::atoi(argv[++i]));
        else if (a == "--gallery" && i + 1 < argc) galleryDir = argv[++i];
        else args.push_back(a);
    }
    // A single drawing needs exactly a level and an output file. In gallery mode the leftover
    // arguments are all level files, and none at all means every numbered level.
    if (galleryDir.empty() && args.size() != 2) {
        std::fprintf(stderr, "usage: levelmap LEVEL.json OUT.png [--cell PIXELS] [--kit FILE]\n"
                             "       levelmap --gallery DIR [--cell PIXELS] [--kit FILE] [LEVEL.json ...]\n");
        return 2;
    }
    // Read before any level, because both modes need it to read and draw one.
    game::LevelKit kit;
    ash::ContentError err;
    if (!game::ReadLevelKit(kitPath, kit, err)) {
        std::fprintf(stderr, "%s\n", err.Line().c_str());
        return 1;
    }
    if (!galleryDir.empty()) return Gallery(galleryDir, args, kit, cellPx);
    game::LevelData level;
    if (!game::ReadLevelFile(args[0], kit, level, err)) {
        std::fprintf(stderr, "%s\n", err.Line().c_str());
        return 1;
    }
    // Ends with status 0 although no picture is written, so success alone does not mean the output
    // file exists.
    if (level.ownScene) {
        std::printf("%s: a scene of its own, without a map: nothing to draw\n", args[0].c_str());
        return 0;
    }
    if (!Draw(level, kit, cellPx, args[1])) {
        std::fprintf(stderr, "levelmap: cannot write %s\n", args[1].c_str());
        return 1;
    }
    std::printf("%s: %d x %d cells -> %s\n", args[0].c_str(), level.width(), level.height(), args[1].c_str());
    return 0;
}
