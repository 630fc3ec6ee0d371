#include "autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>

#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"

namespace autoplay {

namespace {

using ash::Vector2;
using ash::Vector3;

// A standing zombie closer than this grabs whoever it bumps into, metres.
constexpr float kContact = 1.0f;
// How far off a drawn cone the survivor keeps, metres.
constexpr float kConeMargin = 0.5f;
// Running steps are heard this far off through open floor (the loudest shoes times the view
// radius), walking ones half as far, metres.
constexpr float kRunHeard = 8.0f;
constexpr float kWalkHeard = 4.0f;
// How far ahead along its way the survivor looks for a cone in its path, metres.
constexpr float kLookAhead = 1.0f;
// Re-planning every few frames follows the cones as they move (6 frames = 0.1 s at 60 Hz).
constexpr int kPlanEvery = 6;

bool InPolygon(const std::vector<Vector2>& poly, Vector2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 1e-9f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    Vector2 c{a.x + ab.x * t - p.x, a.y + ab.y * t - p.y};
    return std::sqrt(c.x * c.x + c.y * c.y);
}

// Distance from a point to a drawn cone: 0 inside it.
float ConeDistance(const std::vector<Vector2>& cone, Vector2 p) {
    if (cone.size() < 3) return std::numeric_limits<float>::infinity();
    if (InPolygon(cone, p)) return 0;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0, j = cone.size() - 1; i < cone.size(); j = i++) best = std::min(best, SegmentDistance(p, cone[j], cone[i]));
    return best;
}

// ConeDistance where only "inside" and "within `margin`" matter: the true distance near the cone,
// and infinity for a point whose distance to the cone's bounding box (`lo`, `hi`) is already
// beyond the margin (with a centimetre to spare, so rounding never changes an answer). The
// danger map asks this of every cell round every zombie, every step.
float ConeDistanceWithin(const std::vector<Vector2>& cone, Vector2 lo, Vector2 hi, Vector2 p, float margin) {
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}), dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    const float far = margin + 0.01f;
    if (dx * dx + dy * dy > far * far) return std::numeric_limits<float>::infinity();
    return ConeDistance(cone, p);
}

Vector2 Flat(Vector3 v) { return {v.x, v.z}; }

}  // namespace

std::string Report::Text() const {
    char buf[512];
    std::string call = std::isfinite(closestCall) ? std::to_string(closestCall).substr(0, 4) + " m" : "no cone in sight";
    if (verdict == "won")
        std::snprintf(buf, sizeof buf, "autoplay: won in %.1f s\n", seconds);
    else
        std::snprintf(buf, sizeof buf, "autoplay: %s after %.1f s%s%s\n", verdict.c_str(), seconds, why.empty() ? "" : ": ",
                      why.c_str());
    std::string out = buf;
    if (verdict != "won" && !progress.empty()) out += "  got as far as: " + progress + "\n";
    std::snprintf(buf, sizeof buf, "  closest call: %s\n  zombies that noticed: %d\n  fights: %d\n  coins: %d\n", call.c_str(),
                  zombiesNoticed, fights, coins);
    return out + buf;
}

bool AutoPlayer::Begin(const std::string& levelFile, std::string& error) {
    ash::ContentError err;
    if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit_, err) || !game::ReadLevelFile(levelFile, kit_, level_, err)) {
        error = err.Line();
        return false;
    }
    grid_ = game::BuildWalkGrid(level_, kit_);
    q_ = kit_.cellSize / static_cast<float>(grid_.sub);
    steered_ = game::ControlledSurvivor(level_, kit_).name;
    if (steered_.empty()) return (error = levelFile + ": no survivor to steer", false);
    danger_.assign(grid_.walkable.size(), 0.0f);
    inCone_.assign(grid_.walkable.size(), 0);
    walls_.assign(static_cast<size_t>(level_.width() * level_.height()), 0);
    for (int row = 0; row < level_.height(); ++row)
        for (int col = 0; col < level_.width(); ++col)
            walls_[static_cast<size_t>(row * level_.width() + col)] = level_.Cell(col, row).kind == game::CellKind::kWall;
    return true;
}

AutoPlayer::Cell AutoPlayer::ToCell(Vector3 p) const {
    return {static_cast<int>(std::floor(p.x / q_)), static_cast<int>(std::floor(static_cast<float>(grid_.height) - p.z / q_))};
}

Vector3 AutoPlayer::ToWorld(Cell c) const {
    return {(static_cast<float>(c.x) + 0.5f) * q_, 0.0f, (static_cast<float>(grid_.height - c.y) - 0.5f) * q_};
}

AutoPlayer::Cell AutoPlayer::NearestWalkable(Cell c) const {
    if (Walkable(c)) return c;
    for (int r = 1; r < 12; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((std::abs(dx) == r || std::abs(dy) == r) && Walkable({c.x + dx, c.y + dy})) return {c.x + dx, c.y + dy};
    return c;
}

bool AutoPlayer::ClearLine(Vector3 a, Vector3 b) const {
    // Walls of the map block sight and sound; furniture does not stand high enough to matter.
    Vector3 d = b - a;
    d.y = 0;
    float len = d.magnitude();
    int steps = std::max(1, static_cast<int>(len / (kit_.cellSize * 0.5f)));
    for (int i = 1; i < steps; ++i) {
        Vector3 p = a + d * (static_cast<float>(i) / static_cast<float>(steps));
        int col = static_cast<int>(std::floor(p.x / kit_.cellSize));
        int row = static_cast<int>(std::floor(static_cast<float>(level_.height()) - p.z / kit_.cellSize));
        if (col < 0 || row < 0 || col >= level_.width() || row >= level_.height()) return false;
        if (walls_[static_cast<size_t>(row * level_.width() + col)]) return false;
    }
    return true;
}

bool AutoPlayer::DoorNear(Vector3 at, float metres) const {
    int reach = static_cast<int>(std::ceil(metres / kit_.cellSize));
    int col = static_cast<int>(std::floor(at.x / kit_.cellSize));
    int row = static_cast<int>(std::floor(static_cast<float>(level_.height()) - at.z / kit_.cellSize));
    for (int r = row - reach; r <= row + reach; ++r)
        for (int c = col - reach; c <= col + reach; ++c)
            if (c >= 0 && r >= 0 && c < level_.width() && r < level_.height() && level_.Cell(c, r).kind == game::CellKind::kDoor)
                return true;
    return false;
}

bool AutoPlayer::HeardRunning(const Sight& sight, Vector3 at) const {
    for (const SeenFigure& z : sight.zombies)
        if (z.standing && (z.position - at).magnitude() < kRunHeard && ClearLine(z.position, at)) return true;
    return false;
}

void AutoPlayer::Danger(const Sight& sight, Vector3 me) {
    // In the dark a survivor without a light is not seen: only bumping into a zombie or being
    // heard gives it away.
    const bool unseen = level_.lightMode == 1 && !sight.lightOn;
    std::fill(danger_.begin(), danger_.end(), 0.0f);
    std::fill(inCone_.begin(), inCone_.end(), uint8_t{0});
    auto each = [&](Vector3 centre, float radius, auto&& fn) {
        Cell lo = ToCell(centre + Vector3{-radius, 0, radius}), hi = ToCell(centre + Vector3{radius, 0, -radius});
        for (int y = std::max(0, lo.y); y <= std::min(grid_.height - 1, hi.y); ++y)
            for (int x = std::max(0, lo.x); x <= std::min(grid_.width - 1, hi.x); ++x) {
                size_t i = static_cast<size_t>(y * grid_.width + x);
                if (grid_.walkable[i]) fn(i, ToWorld({x, y}));
            }
    };
    // A door leaf swung out of its doorway stands in the room like a wall: go round its free end
    // rather than walk into its face. Shut, it is the doorway and is pushed through.
    const float leafClear = kit_.agentRadius + 0.05f;
    for (const SeenDoor& d : sight.doors) {
        // Brushing past a door swings it, and a locked one creaks open for zombies to hear: keep
        // half a metre off a doorway unless the way goes through it.
        Vector3 mid{(d.closedA.x + d.closedB.x) * 0.5f, 0, (d.closedA.y + d.closedB.y) * 0.5f};
        each(mid, 1.1f, [&](size_t i, Vector3 w) {
            if (SegmentDistance(Flat(w), d.closedA, d.closedB) < 0.55f) danger_[i] += d.locked ? 6.0f : 3.0f;
        });
    }
    for (const SeenDoor& d : sight.doors) {
        // Within some 45 degrees of shut it is still the doorway, and one the survivor is passing
        // through swings on as he pushes it.
        if ((d.tip - d.closedB).magnitude() < 0.75f || SegmentDistance(Flat(me), d.closedA, d.closedB) < 0.4f) continue;
        Vector3 mid{(d.hinge.x + d.tip.x) * 0.5f, 0, (d.hinge.y + d.tip.y) * 0.5f};
        each(mid, 0.5f + leafClear, [&](size_t i, Vector3 w) {
            Vector2 p = Flat(w);
            if (SegmentDistance(p, d.hinge, d.tip) < leafClear && SegmentDistance(p, d.closedA, d.closedB) > 0.15f) danger_[i] += 80.0f;
        });
    }
    // Where the survivor was seen to stick fast against something the map does not show.
    for (const Bump& b : bumps_)
        each({b.at.x, 0, b.at.y}, 0.3f, [&](size_t i, Vector3 w) {
            if ((Flat(w) - b.at).magnitude() < 0.3f) danger_[i] += 100.0f;
        });
    for (size_t k = 0; k < sight.zombies.size(); ++k) {
        const SeenFigure& z = sight.zombies[k];
        if (!z.standing) {
            // A zombie on the floor may get up again: no stepping over it.
            each(z.position, 0.8f, [&](size_t i, Vector3) { danger_[i] += 20.0f; });
            continue;
        }
        float reach = 0;
        Vector2 lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}, hi = lo * -1.0f;
        for (const Vector2& p : z.cone) {
            reach = std::max(reach, (p - Flat(z.position)).magnitude());
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        reach = std::max(reach, 2.0f);
        Vector3 moving = k < watched_.size() ? watched_[k].velocity : Vector3{};
        // Where a walking zombie will be within the next second and a half: no meeting it there.
        Vector2 ahead = Flat(z.position) + Flat(moving) * 1.5f;
        const float aheadLength = (ahead - Flat(z.position)).magnitude();
        each(z.position, reach + kConeMargin + 1.0f, [&](size_t i, Vector3 w) {
            Vector2 p = Flat(w);
            float d = (p - Flat(z.position)).magnitude();
            float cone = unseen ? std::numeric_limits<float>::infinity() : ConeDistanceWithin(z.cone, lo, hi, p, kConeMargin);
            // The way ahead is no nearer than the zombie less the length of the way: beyond the
            // widest test below it need not be measured.
            const float inWay = d - aheadLength > 2 * kContact + 0.01f ? std::numeric_limits<float>::infinity()
                                                                         : SegmentDistance(p, Flat(z.position), ahead);
            if (d < kContact || cone == 0.0f || inWay < kContact) {
                danger_[i] += 400.0f;
                inCone_[i] = 1;
            } else if (cone < kConeMargin || d < 2 * kContact || inWay < 2 * kContact) {
                danger_[i] += 60.0f;
                if (!inCone_[i]) inCone_[i] = 2;
            } else if (d < kWalkHeard && ClearLine(z.position, w)) {
                danger_[i] += 30.0f;  // within earshot even walking
            } else if (d < reach && ClearLine(z.position, w)) {
                // Where the cone may sweep next: ahead of a walking zombie, all around one that
                // stands (it turns at the end of its beat).
                Vector3 to = w - z.position;
                to.y = 0;
                float ahead = moving.magnitude() > 0.2f ? Vector3::Dot(to.normalized(), moving.normalized()) : 0.0f;
                danger_[i] += ahead > 0.7f ? 40.0f : 6.0f;
            }
        });
    }
}

const SeenDoor* AutoPlayer::DoorToTry(const Sight& sight, Vector3 me) {
    const SeenDoor* best = nullptr;
    float bestWay = std::numeric_limits<float>::infinity();
    for (const SeenDoor& d : sight.doors) {
        if (!d.locked) continue;
        const Vector2 mid = (d.closedA + d.closedB) * 0.5f;
        bool tried = false;
        for (const Vector2& t : triedDoors_) tried = tried || (t - mid).magnitude() < 0.5f;
        // Only a door with someone to be seen behind it, within a few metres.
        Vector2 across{d.closedB.y - d.closedA.y, d.closedA.x - d.closedB.x};
        across = across.normalized();
        if (Vector2::Dot(across, Flat(me) - mid) > 0) across = across * -1.0f;
        bool someone = false;
        for (const SeenFigure& p : sight.people)
            someone = someone || (Vector2::Dot(across, Flat(p.position) - mid) > 0.3f && (Flat(p.position) - mid).magnitude() < kBehindDoor);
        if (!someone) continue;
        if (tried || !Plan(ToCell(me), ToCell({mid.x, 0, mid.y}))) continue;
        if (static_cast<float>(path_.size()) < bestWay) {
            bestWay = static_cast<float>(path_.size());
            best = &d;
            doorAt_ = mid;
            doorInside_ = mid + across * kInsideDepth;
        }
    }
    planned_ = false;
    return best;
}

bool AutoPlayer::Plan(Cell from, Cell to) {
    from = NearestWalkable(from);
    to = NearestWalkable(to);
    path_.clear();
    if (!Walkable(from) || !Walkable(to)) return false;
    const int w = grid_.width;
    const size_t n = grid_.walkable.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> came(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto h = [&](int i) {
        float dx = std::abs(static_cast<float>(i % w - to.x)), dy = std::abs(static_cast<float>(i / w - to.y));
        return std::max(dx, dy) + 0.414f * std::min(dx, dy);
    };
    int start = from.y * w + from.x, goal = to.y * w + to.x;
    cost[static_cast<size_t>(start)] = 0;
    open.push({h(start), start});
    const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        if (i == goal) break;
        float g = cost[static_cast<size_t>(i)];
        if (f > g + h(i) + 1e-3f) continue;
        int x = i % w, y = i / w;
        for (auto& d : dirs) {
            int nx = x + d[0], ny = y + d[1];
            if (!grid_.Walkable(nx, ny)) continue;
            if (d[0] && d[1] && (!grid_.Walkable(x + d[0], y) || !grid_.Walkable(x, y + d[1]))) continue;
            int j = ny * w + nx;
            float len = d[0] && d[1] ? 1.414f : 1.0f;
            float c = g + len * (1.0f + danger_[static_cast<size_t>(j)]);
            if (c < cost[static_cast<size_t>(j)]) {
                cost[static_cast<size_t>(j)] = c;
                came[static_cast<size_t>(j)] = i;
                open.push({c + h(j), j});
            }
        }
    }
    if (came[static_cast<size_t>(goal)] < 0 && goal != start) return false;
    for (int i = goal; i != -1; i = came[static_cast<size_t>(i)]) {
        path_.push_back({i % w, i / w});
        if (i == start) break;
    }
    std::reverse(path_.begin(), path_.end());
    return true;
}

AutoPlayer::Cell AutoPlayer::Retreat(Cell from, const Sight& sight) const {
    // The nearest square, within 3 m, off every cone and at least 2.5 m from every standing
    // zombie; failing that the least dangerous one seen.
    const int w = grid_.width;
    std::vector<int> dist(grid_.walkable.size(), -1);
    std::vector<int> open{from.y * w + from.x};
    dist[static_cast<size_t>(open[0])] = 0;
    Cell best = from;
    float bestDanger = std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < open.size(); ++k) {
        int i = open[k], x = i % w, y = i / w;
        Vector3 at = ToWorld({x, y});
        float clear = std::numeric_limits<float>::infinity();
        for (const SeenFigure& z : sight.zombies)
            if (z.standing) clear = std::min(clear, (Flat(z.position) - Flat(at)).magnitude());
        float d = danger_[static_cast<size_t>(i)] + (clear < 2.5f ? 100.0f * (2.5f - clear) : 0.0f);
        if (d < bestDanger) {
            bestDanger = d;
            best = {x, y};
            if (d == 0) break;
        }
        if (dist[static_cast<size_t>(i)] >= static_cast<int>(3.0f / q_)) continue;
        const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& dd : dirs) {
            int nx = x + dd[0], ny = y + dd[1];
            if (!grid_.Walkable(nx, ny) || dist[static_cast<size_t>(ny * w + nx)] >= 0) continue;
            dist[static_cast<size_t>(ny * w + nx)] = dist[static_cast<size_t>(i)] + 1;
            open.push_back(ny * w + nx);
        }
    }
    return best;
}

void AutoPlayer::Watch(const Sight& sight, Vector3 me, double gameSeconds) {
    double dt = lastPosTime_ < 0 ? 0 : gameSeconds - lastPosTime_;
    // The survivor's own speed over the last quarter second (frames and physics steps do not
    // line up, so one frame's step says little).
    trail_.push_back({gameSeconds, me});
    while (trail_.size() > 2 && gameSeconds - trail_[1].first >= 0.25) trail_.erase(trail_.begin());
    if (trail_.size() > 1 && gameSeconds - trail_.front().first > 0.1) {
        Vector3 d = me - trail_.front().second;
        d.y = 0;
        speedSeen_ = static_cast<float>(d.magnitude() / (gameSeconds - trail_.front().first));
    }
    if (watched_.size() < sight.zombies.size()) watched_.resize(sight.zombies.size());
    for (size_t k = 0; k < sight.zombies.size(); ++k) {
        const SeenFigure& z = sight.zombies[k];
        Watched& w = watched_[k];
        if (dt > 1e-4 && w.seen) {
            Vector3 v = (z.position - w.last) / static_cast<float>(dt);
            v.y = 0;
            w.velocity = w.velocity * 0.8f + v * 0.2f;
        }
        w.last = z.position;
        w.seen = true;
        if (!z.standing) continue;
        report_.closestCall = std::min(report_.closestCall, ConeDistance(z.cone, Flat(me)));
        Vector3 to = me - z.position;
        to.y = 0;
        float dist = to.magnitude();
        // A zombie that shows it heard, or walks straight at the survivor from nearby, noticed it.
        bool toward = dist < kRunHeard && dist > 0.01f && Vector3::Dot(w.velocity, to / dist) > 0.9f;
        if (!toward) w.towardSince = -1;
        else if (w.towardSince < 0) w.towardSince = gameSeconds;
        if (!w.noticed && ((z.hearSign && dist < 2 * kRunHeard) || (toward && gameSeconds - w.towardSince > 0.6))) {
            w.noticed = true;
            ++report_.zombiesNoticed;
        }
    }
    lastPos_ = me;
    lastPosTime_ = gameSeconds;
}

Vector2 AutoPlayer::Stick(Vector2 dir, bool run) const {
    float m = dir.magnitude();
    if (m < 1e-5f) return {0, 0};
    dir = dir / m;
    // Past half way on either axis the survivor runs; walking keeps both axes at 0.45.
    if (!run) dir = dir * (0.45f / std::max(std::abs(dir.x), std::abs(dir.y)));
    auto q = [](float v) { return std::round(v * 100.0f) / 100.0f; };
    return {q(dir.x), q(dir.y)};
}

void AutoPlayer::GiveUp(const std::string& why) {
    if (done()) return;
    report_.verdict = "stuck";
    report_.why = why;
    Progress();
}

void AutoPlayer::Lose(const std::string& why) {
    if (done()) return;
    report_.verdict = "lost";
    report_.why = why;
    Progress();
}

void AutoPlayer::Progress() {
    if (goalName_.empty()) return;
    char buf[240];
    std::snprintf(buf, sizeof buf, "%s%s on its way to %s, %.1f m of its way short of it, at (%.1f, %.1f)", steered_.c_str(),
                  keyTaken_ && firstOut_.empty() ? " with the key" : "", goalName_.c_str(), std::isfinite(remaining_) ? remaining_ : 0.0f, lastSeenAt_.x,
                  lastSeenAt_.z);
    report_.progress = buf;
}

void AutoPlayer::Log(double gameSeconds, const std::string& what) const {
    char line[200];
    std::snprintf(line, sizeof line, "autoplay: %.1f s %s", gameSeconds, what.c_str());
    ash::Debug::Log(line);
}

std::vector<ash::InputTimeline::Event> AutoPlayer::Step(const Sight& sight, double now, double gameSeconds) {
    using Event = ash::InputTimeline::Event;
    std::vector<Event> out;
    auto press = [&](const std::string& path) {
        Event e;
        e.kind = Event::Press;
        e.text = path;
        out.push_back(e);
        lastPress_ = now;
    };
    auto stick = [&](Vector2 s) {
        if (s.x == stick_.x && s.y == stick_.y) return;
        if ((s.x == 0 && s.y == 0) != (stick_.x == 0 && stick_.y == 0)) releasedAt_ = s.x == 0 && s.y == 0 ? gameSeconds : -1;
        stick_ = s;
        Event e;
        e.kind = Event::Stick;
        e.value = s;
        e.release = s.x == 0 && s.y == 0;
        out.push_back(e);
    };
    if (done()) return out;
    ++frame_;
    report_.seconds = gameSeconds;
    // Whom the stick steers: the ring drawn round a survivor marks the one just given the controls
    // (after a tap on him, or when the first of two has gone out of the exit).
    if (sight.ringShown) {
        const SeenFigure* marked = nullptr;
        for (const SeenFigure& f : sight.survivors)
            if (f.standing && (Flat(f.position) - Flat(sight.ringPosition)).magnitude() < 1.0f) marked = &f;
        if (marked && marked->name != steered_) {
            steered_ = marked->name;
            planned_ = false;
            Log(gameSeconds, "steers " + steered_);
        }
    }
    const SeenFigure* me = sight.Survivor(steered_);
    if (sight.winMenu) {
        report_.verdict = "won";
        stick({0, 0});
        return out;
    }
    // A story scene plays (the controls are away, the survivor may be off screen): watch it, or
    // skip it when it offers that.
    if (!sight.controlsShown && !sight.lostMenu) {
        stick({0, 0});
        if (!sight.panelButtons.empty() && now - lastPress_ > 0.5) press(sight.panelButtons.front());
        return out;
    }
    if (sight.lostMenu || (me && !me->standing)) {
        Lose(sight.lostMenu && !me ? "the lost menu opened" : sight.grabbed || wasGrabbed_ || (me && !me->standing) ? "caught by a zombie"
                                                                                                      : "the lost menu opened");
        stick({0, 0});
        return out;
    }
    if (!me) {
        // Two survivors: the first one out has shrunk into the doorway; the game hands the
        // controls to the other one (the ring shows whom).
        stick({0, 0});
        if (level_.twoPlayers && sight.exitOpen) {
            if (outSince_ < 0) outSince_ = gameSeconds;
            if (gameSeconds - outSince_ < 5.0) return out;
        }
        // A story may take the survivor off the screen as the level starts, a few frames before
        // it hides the controls for its scene.
        if (gameSeconds < 3.0) return out;
        for (const SeenFigure& f : sight.survivors)
            if (!f.standing) return Lose(f.name + ", left behind, was caught by a zombie"), out;
        Lose(steered_ + " is no longer on screen");
        return out;
    }
    if (firstOut_.empty() && level_.twoPlayers && sight.exitOpen) firstOut_ = steered_;
    lastSeenAt_ = me->position;
    if (startCoins_ < 0) startCoins_ = sight.coinsShown;
    report_.coins = std::max(0, sight.coinsShown - startCoins_);
    Watch(sight, me->position, gameSeconds);
    if (gameSeconds > kPatience) {
        GiveUp("timed out: not out in " + std::to_string(static_cast<int>(kPatience)) + " s");
        return out;
    }

    // A panel over the play field: close it (or skip the dialogue) first.
    if (!sight.panelButtons.empty()) {
        stick({0, 0});
        if (now - lastPress_ > 0.5) press(sight.panelButtons.front());
        return out;
    }
    // Grabbed: the stick does nothing in a fight; hit back as often as the button allows.
    if (sight.grabbed) {
        if (!wasGrabbed_) ++report_.fights;
        wasGrabbed_ = true;
        stick({0, 0});
        if (sight.attackReady && now - lastPress_ > 0.05) press("Canvas/AttackButton");
        return out;
    }
    wasGrabbed_ = false;
    // In the dark a zombie sees only a survivor who carries a light: it goes out.
    if (level_.lightMode == 1 && !lightDone_ && sight.lightToggleReady) {
        lightDone_ = true;
        if (sight.lightOn) press("Canvas/LightSourceToggle");
    }

    // Two survivors: the one nearer the key goes for it; a tap on the other hands him the stick.
    if (level_.twoPlayers && !choseFirst_) {
        choseFirst_ = true;
        auto key = std::find_if(sight.pickups.begin(), sight.pickups.end(), [](const SeenPickup& p) { return p.name == "Key"; });
        const SeenFigure* other = nullptr;
        for (const SeenFigure& f : sight.survivors)
            if (f.standing && f.name != steered_) other = &f;
        if (key != sight.pickups.end() && other) {
            Danger(sight, me->position);
            auto way = [&](Vector3 from) {
                if (!Plan(ToCell(from), ToCell(key->position))) return std::numeric_limits<float>::infinity();
                return static_cast<float>(path_.size());
            };
            if (way(other->position) < 0.8f * way(me->position)) {
                Event e;
                e.kind = Event::Tap;
                e.value = other->tapAt;
                out.push_back(e);
                Log(gameSeconds, "taps " + other->name + ", nearer the key");
                stick({0, 0});
                planned_ = false;
                return out;
            }
            planned_ = false;
        }
    }

    Vector3 goal;
    std::string goalName;
    auto key = std::find_if(sight.pickups.begin(), sight.pickups.end(), [](const SeenPickup& p) { return p.name == "Key"; });
    // It made for the key and the key is gone: it lies in the survivor's hand.
    if (key == sight.pickups.end() && goalName_.rfind("the key", 0) == 0) keyTaken_ = true;
    if (key != sight.pickups.end()) {
        goal = key->position;
        goalName = "the key";
    } else if ((doorSince_ >= 0 || DoorToTry(sight, me->position)) && sight.exitShown && !sight.exitOpen && !keyTaken_ &&
               firstOut_.empty() && gameSeconds < kKeyWait) {
        // No key in sight and a locked door it has not been through, with someone behind it who
        // may hold the key: through the doorway and clear of its leaf, then stand there a while. The
        // door is kept as the goal while it swings open (its padlock is not drawn then).
        if (doorSince_ < 0) doorSince_ = gameSeconds;
        if ((doorInside_ - Flat(me->position)).magnitude() < 0.35f || gameSeconds - doorSince_ > kDoorTry) {
            triedDoors_.push_back(doorAt_);
            doorSince_ = -1;
            insideSince_ = gameSeconds;
            stick({0, 0});
            return out;
        }
        goal = {doorInside_.x, 0, doorInside_.y};
        goalName = "a locked door, someone may be behind it";
    } else if (insideSince_ >= 0 && gameSeconds - insideSince_ < kInsideWait && sight.exitShown && !sight.exitOpen && !keyTaken_) {
        // Inside the room it opened: whoever is there may hand the key over.
        if (goalName_ != "inside the room it opened, waiting") {
            goalName_ = "inside the room it opened, waiting";
            Log(gameSeconds, "waits inside the room it opened");
        }
        bestProgressAt_ = gameSeconds;
        stick({0, 0});
        return out;
    } else if (sight.exitShown && !sight.exitOpen && !keyTaken_ && firstOut_.empty() && gameSeconds < kKeyWait) {
        // The exit opens only to the key, and none is in sight yet (someone may still drop it):
        // keep off every cone and away from the zombies, and watch for it to appear.
        Danger(sight, me->position);
        Vector3 to = ToWorld(Retreat(NearestWalkable(ToCell(me->position)), sight)) - me->position;
        to.y = 0;
        float nearest = std::numeric_limits<float>::infinity();
        for (const SeenFigure& z : sight.zombies)
            if (z.standing) nearest = std::min(nearest, (Flat(z.position) - Flat(me->position)).magnitude());
        if (goalName_ != "a safe spot, waiting for the key") {
            goalName_ = "a safe spot, waiting for the key";
            Log(gameSeconds, "waits for a key to appear");
        }
        bestProgressAt_ = gameSeconds;
        stick(to.magnitude() > 0.15f ? Stick({to.x, to.z}, nearest < 1.6f) : Vector2{0, 0});
        return out;
    } else if (sight.exitShown) {
        goal = sight.exitPosition - sight.exitForward * 0.5f;
        goalName = firstOut_.empty() ? "the exit" : "the exit, the second one out";
    } else if (!sight.elevators.empty()) {
        // The ride down: stand on the call mat until the doors have slid apart, walk in to the
        // back of the cabin and stand still there while the doors close behind.
        const SeenElevator* lift = &sight.elevators.front();
        for (const SeenElevator& e : sight.elevators)
            if ((Flat(e.callMat) - Flat(me->position)).magnitude() < (Flat(lift->callMat) - Flat(me->position)).magnitude()) lift = &e;
        const float toCabin = (Flat(lift->cabinBack) - Flat(me->position)).magnitude();
        const Vector3 fromMat = me->position - lift->callMat;
        const bool inCabin = fromMat.x * lift->forward.x + fromMat.z * lift->forward.z > 1.0f && toCabin < 1.2f;
        // Two survivors: the cabin goes only with both in it. The second one stands beside the
        // first, not on him.
        Vector3 spot = lift->cabinBack;
        if (level_.twoPlayers && !firstIn_.empty() && firstIn_ != steered_)
            spot = spot + Vector3{lift->forward.z, 0, -lift->forward.x} * 0.6f;
        const float toSpot = (Flat(spot) - Flat(me->position)).magnitude();
        if (lift->doorsOpen || inCabin) {
            callSince_ = -1;
            if (toSpot < 0.2f) {
                stick({0, 0});
                if (!level_.twoPlayers) return out;
                if (inCabinSince_ < 0) inCabinSince_ = gameSeconds;
                // Stood still a while (the doors have shut behind and the cabin stays): a tap
                // hands the stick to the one still outside.
                const SeenFigure* other = nullptr;
                for (const SeenFigure& f : sight.survivors)
                    if (f.standing && f.name != steered_ && (Flat(f.position) - Flat(lift->cabinBack)).magnitude() > 1.2f) other = &f;
                if (other && firstIn_.empty() && gameSeconds - inCabinSince_ > 3.0) {
                    firstIn_ = steered_;
                    Event e;
                    e.kind = Event::Tap;
                    e.value = other->tapAt;
                    out.push_back(e);
                    Log(gameSeconds, "taps " + other->name + ", still outside the cabin");
                    planned_ = false;
                }
                return out;
            }
            inCabinSince_ = -1;
            goal = spot;
            goalName = "the elevator's cabin";
        } else {
            goal = lift->callMat;
            goalName = "the elevator's call mat";
            const float toMat = (Flat(lift->callMat) - Flat(me->position)).magnitude();
            if (callSince_ < 0 ? toMat < 0.25f : gameSeconds - callSince_ < kCallWait) {
                // On the mat: the doors take 2 s to slide apart. Shut again before it got in (they
                // close by themselves after 5 s), it steps off and on again to call once more.
                if (callSince_ < 0) callSince_ = gameSeconds;
                stick({0, 0});
                return out;
            }
            if (callSince_ >= 0 && gameSeconds - callSince_ < kCallWait + 1.5) goal = lift->callMat - lift->forward * 1.2f;
            else callSince_ = -1;
        }
    } else {
        GiveUp("neither a key nor an exit in sight");
        return out;
    }
    // Something worth taking close to the way (a coin, a can while fewer than five are carried, a
    // weapon, a helmet): a short step aside for it, if no zombie is near it. One not taken within
    // a few seconds, or taken and left in its place (a swapped weapon, the trash can), is let be.
    const SeenPickup* aside = nullptr;
    for (const SeenPickup& p : sight.pickups) {
        static const char* const kWorth[] = {"Coin", "Wrench", "Crowbar", "BaseballBat", "Lucy", "Revolver", "Shotgun",
                                             "SafetyHelmet", "SWATHelmet"};
        bool worth = (p.name == "Cola" || p.name == "Trashcan") ? sight.colaShown < 5 : false;
        for (const char* w : kWorth) worth = worth || p.name == w;
        if (!worth || (Flat(p.position) - Flat(me->position)).magnitude() > 2.5f || !ClearLine(me->position, p.position)) continue;
        bool let = false;
        for (const Vector2& v : letBe_) let = let || (v - Flat(p.position)).magnitude() < 0.3f;
        for (const SeenFigure& z : sight.zombies) let = let || (z.standing && (Flat(z.position) - Flat(p.position)).magnitude() < 3.0f);
        if (!let && (!aside || (Flat(p.position) - Flat(me->position)).magnitude() < (Flat(aside->position) - Flat(me->position)).magnitude()))
            aside = &p;
    }
    if (aside) {
        if ((Flat(aside->position) - asideAt_).magnitude() > 0.3f) {
            asideAt_ = Flat(aside->position);
            asideSince_ = gameSeconds;
        }
        if (gameSeconds - asideSince_ > 4.0 || (Flat(aside->position) - Flat(me->position)).magnitude() < 0.25f) {
            letBe_.push_back(asideAt_);
        } else {
            goal = aside->position;
            goalName = goalName + " (a " + aside->name + " on the way)";
        }
    }
    if (goalName != goalName_) {
        if (goalName_.rfind("the key", 0) == 0 && goalName.rfind("the key", 0) != 0) keyTaken_ = true;
        goalName_ = goalName;
        bestRemaining_ = std::numeric_limits<float>::infinity();
        bestProgressAt_ = gameSeconds;
    }
    if (frame_ % kPlanEvery == 1 || !planned_) {
        Danger(sight, me->position);
        planned_ = Plan(ToCell(me->position), ToCell(goal));
    }
    if (!planned_ || path_.empty()) {
        // Off the walkable floor for a moment (shrinking into the exit's doorway, thrown by a
        // fight): wait a little before calling the way shut.
        stick({0, 0});
        if (noWaySince_ < 0) noWaySince_ = gameSeconds;
        if (gameSeconds - noWaySince_ > 3.0) GiveUp("no way to " + goalName);
        return out;
    }
    noWaySince_ = -1;
    float remaining = 0;
    for (size_t i = 1; i < path_.size(); ++i)
        remaining += (ToWorld(path_[i]) - ToWorld(path_[i - 1])).magnitude();
    if (remaining < bestRemaining_ - 0.5f) {
        bestRemaining_ = remaining;
        bestProgressAt_ = gameSeconds;
    } else if (gameSeconds - bestProgressAt_ > 60.0) {
        // What held it up: a door it pushed on, the zombies it waited for, or nothing it can name.
        GiveUp(DoorNear(me->position, 1.0f) ? "stuck at a door, no nearer to " + goalName + " for 60 s"
               : waitedSince_ >= 0 && waitedSince_ < bestProgressAt_ + 1.0
                   ? "waited 60 s for a way past the zombies to " + goalName
                   : "no nearer to " + goalName + " for 60 s");
        return out;
    }
    remaining_ = remaining;

    // The way ahead: a point half a metre on, and whether a cone lies across the next metre.
    Vector3 mine = me->position;
    mine.y = 0;
    Vector3 target = ToWorld(path_.back());
    bool blocked = false;
    float along = 0;
    bool targetSet = false;
    const bool inside = inCone_[static_cast<size_t>(NearestWalkable(ToCell(mine)).y * grid_.width + NearestWalkable(ToCell(mine)).x)] == 1;
    for (size_t i = 1; i < path_.size(); ++i) {
        along += (ToWorld(path_[i]) - ToWorld(path_[i - 1])).magnitude();
        if (!targetSet && along >= 0.5f) {
            target = ToWorld(path_[i]);
            targetSet = true;
        }
        if (along > kLookAhead) break;
        if (!inside && inCone_[static_cast<size_t>(path_[i].y * grid_.width + path_[i].x)] == 1) blocked = true;
    }
    if (remaining < 0.5f) target = goal;

    // A zombie close by while the way is shut: step back to where nothing threatens, rather than
    // wait for it to walk into the survivor.
    float nearest = std::numeric_limits<float>::infinity();
    for (const SeenFigure& z : sight.zombies)
        if (z.standing) nearest = std::min(nearest, (Flat(z.position) - Flat(mine)).magnitude());
    if (blocked && nearest < 2.5f) {
        Cell away = Retreat(NearestWalkable(ToCell(mine)), sight);
        Vector3 to = ToWorld(away) - mine;
        if (to.magnitude() > 0.15f) {
            holding_ = false;
            stick(Stick({to.x, to.z}, nearest < 1.6f));
            return out;
        }
    }
    if (blocked) {
        if (waitedSince_ < 0) waitedSince_ = gameSeconds;
        if (frame_ % 30 == 0) {
            char line[160];
            std::snprintf(line, sizeof line, "autoplay: %.1f s at (%.2f, %.2f) waits for a cone to pass", gameSeconds, mine.x, mine.z);
            ash::Debug::Log(line);
        }
        // Wait for the cone to pass. Letting go of the stick stops a survivor, unless it is seen
        // to slide on; then it holds its place by stepping back onto it.
        if (!holding_) {
            holding_ = true;
            holdAt_ = mine;
            holdSince_ = gameSeconds;
        }
        // A long wait with a can in hand: throw it past the zombie in the way, so that it walks off
        // to where the can fell, its back to the survivor. First turn to face it.
        const SeenFigure* guard = nullptr;
        for (const SeenFigure& z : sight.zombies)
            if (z.standing && (!guard || (Flat(z.position) - Flat(mine)).magnitude() < (Flat(guard->position) - Flat(mine)).magnitude()))
                guard = &z;
        if (guard && sight.colaShown > 0 && sight.throwReady && gameSeconds - holdSince_ > 3.0 &&
            gameSeconds - lastThrow_ > 8.0 && nearest > 3.0f && ClearLine(mine, guard->position)) {
            Vector3 to = guard->position - mine;
            to.y = 0;
            to = to.normalized();
            if (Vector3::Dot(me->forward, to) > 0.97f) {
                stick({0, 0});
                press("Canvas/ThrowColaButton");
                lastThrow_ = gameSeconds;
                holdSince_ = gameSeconds;
            } else {
                stick(Stick({to.x, to.z}, false));
            }
            return out;
        }
        if (releasedAt_ >= 0 && gameSeconds - releasedAt_ > 0.3 && speedSeen_ > 0.3f) releaseSlides_ = true;
        if (!releaseSlides_) {
            stick({0, 0});
        } else {
            Vector3 back = holdAt_ - mine;
            stick(back.magnitude() > 0.02f ? Stick({back.x, back.z}, false) : Vector2{-stick_.x, -stick_.y});
        }
        return out;
    }
    holding_ = false;
    waitedSince_ = -1;

    Vector3 dir = target - mine;
    bool run = !HeardRunning(sight, mine);
    if (frame_ % 30 == 0) {
        char line[160];
        std::snprintf(line, sizeof line, "autoplay: %.1f s at (%.2f, %.2f) to %s, %.1f m left, %s%s", gameSeconds, mine.x, mine.z,
                      goalName.c_str(), remaining, run ? "running" : "walking", sight.attackReady ? "" : sight.grabbed ? " (grabbed)" : " (no attack)");
        ash::Debug::Log(line);
    }
    // A door that does not give way to a walk is pushed open at a run.
    if (speedSeen_ < 0.4f && DoorNear(mine, 0.8f)) {
        if (pushingSince_ < 0) pushingSince_ = gameSeconds;
        if (gameSeconds - pushingSince_ > 0.25) run = true;
    } else if (!DoorNear(mine, 0.8f)) {
        pushingSince_ = -1;
    }
    // Pushing on without moving: something the map does not show is in the way (a leaf, a body,
    // a chair knocked over). Remember it for a while and go round it.
    if (walkedFrame_ != frame_ - 1) stuckSince_ = -1;  // it stood or fought in between
    walkedFrame_ = frame_;
    if (stick_.x != 0 || stick_.y != 0) {
        if (stuckSince_ < 0) {
            stuckSince_ = gameSeconds;
            stuckFrom_ = mine;
        }
        if ((mine - stuckFrom_).magnitude() > 0.3f) {
            stuckSince_ = gameSeconds;
            stuckFrom_ = mine;
        } else if (gameSeconds - stuckSince_ > 1.5) {
            Vector3 ahead = dir.magnitude() > 1e-4f ? dir.normalized() * 0.35f : Vector3{};
            bumps_.push_back({Flat(mine + ahead), gameSeconds + 8.0});
            stuckSince_ = -1;
            planned_ = false;
        }
    } else {
        stuckSince_ = -1;
    }
    bumps_.erase(std::remove_if(bumps_.begin(), bumps_.end(), [&](const Bump& b) { return b.until < gameSeconds; }), bumps_.end());
    stick(Stick({dir.x, dir.z}, run));
    return out;
}

}  // namespace autoplay
