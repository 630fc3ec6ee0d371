/*
 * Builds flat-shaded meshes from simple shapes and turns them into floors, walls, doors, props and
 * jointed human figures. MeshBuilder collects triangles, Build copies them into a Mesh, and the
 * functions further down hang that mesh on a game object through a renderer. Props and figures are
 * described in two JSON files, which Load reads into one static Library on the first call that
 * needs it; Reload empties that library so that the next call reads again. DressHumanoid makes the
 * skeleton first and then hangs head, body and hand variants on it by name, and ShowHeadVariant
 * and ShowBodyVariant later switch between them.
 */
#include "engine/render/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonLib.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/HumanoidPoser.h"
#include "engine/render/Light.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace ash {

// Each triangle gets three vertices of its own with one common normal, which keeps the edges hard
// instead of smoothing them. The order of the corners decides which side is the front, so callers
// have to pass them clockwise as seen from outside. A box therefore costs 36 vertices: 6 faces of
// 2 triangles with 3 corners each.
void MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color) {
    int base = static_cast<int>(vertices_.size());
    Vector3 n = Vector3::Cross(b - a, c - a).normalized();
    for (const Vector3* v : {&a, &b, &c}) {
        vertices_.push_back(*v);
        normals_.push_back(n);
        colors_.push_back(color);
    }
    triangles_.insert(triangles_.end(), {base, base + 1, base + 2});
}

// The corners must go round the edge of the quad in order, either way round, because it is split
// along the diagonal from a to c. `outward` needs no exact direction or length, as only the sign
// of the dot product counts. The test looks at a, b, c alone, so the four points should lie in one
// plane.
void MeshBuilder::Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
                       const Color& color) {
    // Keep the winding that faces `outward` (clockwise seen from the front).
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), outward) >= 0) {
        Triangle(a, b, c, color);
        Triangle(a, c, d, color);
    } else {
        Triangle(a, c, b, color);
        Triangle(a, d, c, color);
    }
}

void MeshBuilder::Box(const Vector3& c, const Vector3& s, const Color& color) {
    Vector3 h = s * 0.5f;
    Vector3 p[8];
    // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z, a set bit meaning
    // the positive side. Corner 5 is binary 101, so it lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i) p[i] = c + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    // Slightly darker bottoms and sides give the flat look some depth even under flat light.
    Face(p[2], p[3], p[7], p[6], Vector3::up(), color);
    // The corner lists walk round each face, as Face requires. Here 0, 1, 5, 4 goes round the
    // bottom, while the counting order 0, 1, 4, 5 would cross over itself and leave part of the
    // face uncovered.
    Face(p[0], p[1], p[5], p[4], Vector3::down(), color);
    Face(p[1], p[3], p[7], p[5], Vector3::right(), color);
    Face(p[0], p[2], p[6], p[4], Vector3::left(), color);
    Face(p[4], p[5], p[7], p[6], Vector3::forward(), color);
    Face(p[0], p[1], p[3], p[2], Vector3::back(), color);
}

void MeshBuilder::Prism(const Vector3& c, float r, float height, int sides, const Color& color) {
    // With two sides the directions d0 and d1 below would point opposite ways and cancel, leaving
    // no outward direction for the side faces. Part lists can also ask for 0 sides, when their
    // size is unreadable or its third number is below 1.
    sides = std::max(3, sides);
    float y0 = c.y - height * 0.5f, y1 = c.y + height * 0.5f;
    for (int i = 0; i < sides; ++i) {
        // Each side spans an equal slice of the circle: with 6 sides, i = 1 runs from 60 to 120
        // degrees. The radius reaches the corners, so the flat sides lie slightly closer to the
        // axis.
        float a0 = 2 * Mathf::PI * i / sides, a1 = 2 * Mathf::PI * (i + 1) / sides;
        Vector3 d0{std::cos(a0) * r, 0, std::sin(a0) * r}, d1{std::cos(a1) * r, 0, std::sin(a1) * r};
        Vector3 b0 = c + d0, b1 = c + d1;
        b0.y = b1.y = y0;
        Vector3 t0 = b0, t1 = b1;
        t0.y = t1.y = y1;
        // The sum of the two corner directions points at the middle of the side, which is its
        // outward direction.
        Face(b0, b1, t1, t0, (d0 + d1).normalized(), color);
        Vector3 top{c.x, y1, c.z}, bottom{c.x, y0, c.z};
        // The caps are fans of triangles round the centre, one slice per side. The winding is
        // tested against up here and against down below, so both caps face away from the prism.
        if (Vector3::Dot(Vector3::Cross(t0 - top, t1 - top), Vector3::up()) >= 0)
            Triangle(top, t0, t1, color);
        else
            Triangle(top, t1, t0, color);
        if (Vector3::Dot(Vector3::Cross(b0 - bottom, b1 - bottom), Vector3::down()) >= 0)
            Triangle(bottom, b0, b1, color);
        else
            Triangle(bottom, b1, b0, color);
    }
}

void MeshBuilder::Ball(const Vector3& c, const Vector3& r, const Color& color) {
    const int rings = 5, segs = 8;
    auto at = [&](int ring, int seg) {
        // Ring 0 is the top pole and ring 5 the bottom one, while seg runs round the y axis. Ring
        // 0 gives sin 0 and cos 0, which is the single point r.y above the centre whatever seg is.
        float th = Mathf::PI * ring / rings, ph = 2 * Mathf::PI * seg / segs;
        return c + Vector3{std::sin(th) * std::cos(ph) * r.x, std::cos(th) * r.y, std::sin(th) * std::sin(ph) * r.z};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            Vector3 a = at(i, j), b = at(i, j + 1), d = at(i + 1, j), e = at(i + 1, j + 1);
            // The middle of the patch as seen from the centre serves as the outward direction for
            // the winding tests below.
            Vector3 out = ((a + b + d + e) * 0.25f - c).normalized();
            // At the poles two corners of the patch fall together: a and b in the first ring, d
            // and e in the last. One triangle is enough there, and a second would have no area and
            // so no usable normal. In all, 8 + 3 x 16 + 8 gives 64 triangles.
            if (i == 0) {
                if (Vector3::Dot(Vector3::Cross(e - a, d - a), out) >= 0) Triangle(a, e, d, color);
                else Triangle(a, d, e, color);
            } else if (i == rings - 1) {
                if (Vector3::Dot(Vector3::Cross(b - a, d - a), out) >= 0) Triangle(a, b, d, color);
                else Triangle(a, d, b, color);
            } else {
                Face(a, b, e, d, out, color);
            }
        }
}

void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector3& outward,
                       const Color& color) {
    Face(a, b, c, d, outward, color);
}

// The quad is centred on c and faces up, with w measured along x and d along z.
void MeshBuilder::FloorQuad(const Vector3& c, float w, float d, const Color& color) {
    Vector3 a = c + Vector3{-w / 2, 0, -d / 2}, b = c + Vector3{w / 2, 0, -d / 2}, e = c + Vector3{w / 2, 0, d / 2},
            f = c + Vector3{-w / 2, 0, d / 2};
    Face(a, b, e, f, Vector3::up(), color);
}

void MeshBuilder::Append(const MeshBuilder& o) {
    // Taken before the other builder's vertices go in, because its indices have to move past those
    // already here: with 36 vertices present, its index 2 becomes 38.
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), o.vertices_.begin(), o.vertices_.end());
    normals_.insert(normals_.end(), o.normals_.begin(), o.normals_.end());
    colors_.insert(colors_.end(), o.colors_.begin(), o.colors_.end());
    for (int t : o.triangles_) triangles_.push_back(base + t);
}

// The arrays are copied, so the builder can go on growing and build again without touching the
// finished mesh. Vertices are handed over before triangles because SetTriangles drops indices that
// have no vertex yet.
MeshPtr MeshBuilder::Build(const std::string& name) const {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(vertices_);
    m->SetNormals(normals_);
    m->SetColors(colors_);
    m->SetTriangles(triangles_);
    return m;
}

// The box is centred on the origin, so half of it lies below the object's height. Walls and roofs
// lift theirs by half the height instead.
MeshPtr BuildBoxMesh(const Vector3& size, const Color& color) {
    MeshBuilder b;
    b.Box({}, size, color);
    return b.Build("Box");
}

namespace {

GameObject* WithMesh(const std::string& name, MeshPtr mesh, MaterialPtr material, Transform* parent) {
    GameObject* g = GameObject::Create(name, parent);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = std::move(material);
    return g;
}

// One material is made on the first call and then shared by the objects that use it, so changing
// it changes them all. It is white because the colours come from the vertices, which multiply it.
MaterialPtr SharedLit() {
    static MaterialPtr m = Material::Create("Lit", Color::white());
    return m;
}

}  // namespace

GameObject* BuildFloor(const std::string& name, const Vector3& size, const Color& a, const Color& b, float tile,
                       Transform* parent) {
    MeshBuilder mb;
    tile = std::max(0.1f, tile);
    // The tile count is rounded and the tiles are then stretched to fill the floor exactly. A
    // floor 10 wide with tiles of 3 gets round(3.33) = 3 tiles of 3.33 each, and a floor smaller
    // than one tile still gets one.
    int nx = std::max(1, static_cast<int>(std::round(size.x / tile)));
    int nz = std::max(1, static_cast<int>(std::round(size.z / tile)));
    float tx = size.x / nx, tz = size.z / nz;
    // A slab whose top, at the object's height, is chequered in tiles (the slab's own top would
    // only be drawn over).
    const float hx = size.x / 2, hz = size.z / 2, y0 = -size.y, y1 = 0;
    const Color edge = a * 0.8f;
    // Only the four sides are made here, from y0 up to the object's height; the tiles below close
    // the top and the slab has no underside.
    mb.Quad({-hx, y0, -hz}, {hx, y0, -hz}, {hx, y1, -hz}, {-hx, y1, -hz}, Vector3::back(), edge);
    mb.Quad({-hx, y0, hz}, {hx, y0, hz}, {hx, y1, hz}, {-hx, y1, hz}, Vector3::forward(), edge);
    mb.Quad({-hx, y0, -hz}, {-hx, y0, hz}, {-hx, y1, hz}, {-hx, y1, -hz}, Vector3::left(), edge);
    mb.Quad({hx, y0, -hz}, {hx, y0, hz}, {hx, y1, hz}, {hx, y1, -hz}, Vector3::right(), edge);
    // Neighbouring tiles differ by one in i + j, so the parity alternates the colours in both
    // directions: tile (0, 0) gets b, and (0, 1) and (1, 0) get a.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            mb.FloorQuad({-size.x / 2 + tx * (i + 0.5f), 0, -size.z / 2 + tz * (j + 0.5f)}, tx, tz,
                         ((i + j) % 2) ? a : b);
    return WithMesh(name, mb.Build(name), SharedLit(), parent);
}

GameObject* BuildWall(const std::string& name, const Vector3& size, const Color& color, Transform* parent) {
    MeshBuilder mb;
    // Raised by half its height, so the object's origin is on the ground under the middle of the
    // wall.
    mb.Box({0, size.y / 2, 0}, size, color);
    // A lighter cap reads as the wall's top edge in the view from above.
    mb.Box({0, size.y + 0.005f, 0}, {size.x + 0.01f, 0.01f, size.z + 0.01f}, color * 1.25f);
    // The walls share this material, kept apart from SharedLit so that the see-through flag does
    // not reach floors, props and doors.
    static MaterialPtr wall = [] {
        MaterialPtr m = Material::Create("Wall", Color::white());
        m->seeThrough = true;  // faint where it stands in front of a character
        return m;
    }();
    return WithMesh(name, mb.Build(name), wall, parent);
}

// The roof stands on the object's origin like a wall, but it uses the shared lit material, so the
// see-through flag set for walls does not apply to it.
GameObject* BuildRoof(const std::string& name, const Vector3& size, const Color& color, Transform* parent) {
    MeshBuilder mb;
    mb.Box({0, size.y / 2, 0}, size, color);
    return WithMesh(name, mb.Build(name), SharedLit(), parent);
}

// The door's origin is at the bottom of its hinge edge, as the leaf runs from x = 0 to x = width;
// turning the door object swings the leaf about that edge. The leaf object is called "model" on an
// exit door and "Leaf" on others, so code that looks it up by name has to know which kind it has.
GameObject* BuildDoor(const std::string& name, float width, float height, const Color& color, bool exitDoor,
                      Transform* parent) {
    GameObject* door = GameObject::Create(name, parent);
    MeshBuilder leaf;
    leaf.Box({width / 2, height / 2, 0}, {width, height, 0.08f}, color);
    // A darker strip along the top 0.04 of the leaf. It is 0.1 deep against the leaf's 0.08, so it
    // stands out 0.01 on both faces and does not share a surface with the leaf.
    leaf.Box({width / 2, height - 0.02f, 0}, {width, 0.04f, 0.1f}, color * 0.7f);
    GameObject* model = WithMesh(exitDoor ? "model" : "Leaf", leaf.Build(name + " leaf"), SharedLit(), door->transform());
    (void)model;
    MeshBuilder knob;
    knob.Box({0, 0, 0}, {0.1f, 0.06f, 0.16f}, Color::FromBytes(200, 190, 140));
    GameObject* handle = WithMesh("Handle", knob.Build("Handle"), SharedLit(), door->transform());
    // The handle sits 0.12 in from the free edge. Its box is 0.16 deep and the leaf 0.08, so it
    // sticks out 0.04 on either side and can be seen from both.
    handle->transform()->SetLocalPosition({width - 0.12f, 1.0f, 0});
    if (exitDoor) {
        // The open doorway: a white frame around a black opening, shown when the survivor leaves.
        MeshBuilder white, black;
        white.Box({width / 2, height / 2, 0}, {width + 0.1f, height + 0.05f, 0.05f}, Color::white());
        // The black box is narrower than the white one but deeper, 0.07 against 0.05, so it comes
        // out 0.01 in front of the white on both faces and leaves a white border visible around
        // it.
        black.Box({width / 2, (height - 0.05f) / 2, 0}, {width - 0.1f, height - 0.05f, 0.07f}, Color::black());
        GameObject* cw = WithMesh("CubeWhite", white.Build("CubeWhite"), Material::Create("CubeWhite", Color::white(), false),
                                  door->transform());
        GameObject* cb = WithMesh("CubeBlack", black.Build("CubeBlack"), Material::Create("CubeBlack", Color::white(), false),
                                  door->transform());
        // Only the renderers are switched off, while the objects stay active. Showing the opening
        // therefore means enabling these two components.
        cw->GetComponent<MeshRenderer>()->SetEnabled(false);
        cb->GetComponent<MeshRenderer>()->SetEnabled(false);
        // A green sign over the exit reads as the way out from above.
        MeshBuilder sign;
        // The sign spans from height + 0.04 to height + 0.2, just clear of the white frame, whose
        // top is at height + 0.025.
        sign.Box({width / 2, height + 0.12f, 0}, {width * 0.7f, 0.16f, 0.12f}, Color::FromBytes(40, 200, 90));
        WithMesh("ExitSign", sign.Build("ExitSign"), Material::Create("ExitSign", Color::white(), false), door->transform());
    }
    return door;
}

namespace {

// The light of a prop, placed relative to the prop. `present` stays false when the entry has no
// light object, and BuildProp then adds no light.
struct LightSpec {
    bool present = false;
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1, range = 5, spotAngle = 60;
    Vector3 at;
    Vector3 euler;
    float glow = 0;  // size of the glow sprite around the light, metres (0: none)
};

// What BuildProp needs to make one prop. The mesh is built once in Load and shared by each object
// made from it, and `children` are named empty objects with their local positions, which give
// other code points to attach to or look up.
struct PropSpec {
    std::string group;
    MeshPtr mesh;
    LightSpec light;
    std::vector<std::pair<std::string, Vector3>> children;
};

// One painted mark of a face (eyes, a mouth): a box at `at` of size `size` on a head of size 1,
// metres, in its colour.
struct FaceMark {
    Vector3 at, size;
    Color color;
};

// The defaults serve twice: they fill in what a head entry leaves out, and they describe the whole
// head when a name is not in the table. The words for hair, hat and face are matched in MakeHead,
// where an unmatched word simply adds no boxes.
struct HeadSpec {
    Color skin = Color::FromBytes(232, 184, 148);
    std::string hair = "short", hat = "none", face = "plain";
    Color hairColor = Color::FromBytes(70, 45, 25), hatColor = Color::white(), accent = Color::FromBytes(220, 190, 60);
    float size = 1.0f;
};

// As with heads, the defaults fill gaps and stand in for an unknown body. `details` is a list of
// extra words such as "belt" or "boots", each of which MakeBody looks up by itself, so they
// combine freely.
struct BodySpec {
    std::string build = "male";  // male, female, fat
    Color skin = Color::FromBytes(232, 184, 148);
    std::string top = "shirt", legs = "trousers";
    Color topColor = Color::white(), legsColor = Color::FromBytes(60, 70, 90), shoes = Color::FromBytes(40, 35, 30);
    Color accent = Color::FromBytes(220, 190, 60);
    std::vector<std::string> details;
};

// The lists name the variants that are all hung on a character of this kind, while `head` and
// `body` name the ones shown at first.
struct KindSpec {
    std::vector<std::string> heads, bodies, rightHand, leftHand;
    std::string head, body, style = "human";
};

// Everything read from the model files, plus the head meshes built from it so far. The order lists
// keep the names in the sequence in which Load met them.
struct Library {
    bool loaded = false;
    std::map<std::string, PropSpec> props;
    std::map<std::string, HeadSpec> heads;
    std::map<std::string, BodySpec> bodies;
    std::map<std::string, KindSpec> kinds;
    std::set<std::string> styles;  // the pose styles content defined
    // The marks of the faces content draws as boxes (the "faces" table), by face name.
    std::map<std::string, std::vector<FaceMark>> faces;
    std::map<std::string, MeshPtr> headMeshes;
    std::vector<std::string> headOrder, bodyOrder, kindOrder;
};

// Made on first use and kept for the life of the program. Reload assigns a new value to the same
// object, so a reference to the library stays valid, but references and iterators into its maps do
// not.
Library& Lib() {
    static Library lib;
    return lib;
}

Color ReadColor(const nlohmann::json& j, Color fallback) {
    Color c = fallback;
    std::string err;
    // A null value means that the key was absent. When reading fails the fallback itself is
    // returned, not c, which may have been changed partway.
    if (!j.is_null() && !FieldTraits<Color>::Read(ViewOf(j), c, FieldContext{}, err)) return fallback;
    return c;
}

Vector3 ReadVec(const nlohmann::json& j, Vector3 fallback = {}) {
    Vector3 v = fallback;
    std::string err;
    if (!j.is_null() && !ReadFloats(ViewOf(j), &v.x, 3, err)) return fallback;
    return v;
}

bool ReadJson(const std::string& relative, nlohmann::json& out) {
    std::string path = ContentPath(relative);
    std::ifstream in(path);
    if (!in) {
        Debug::Log("Model library: " + path + " cannot be read; built-in stand-ins are used");
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // catches together with valid JSON whose top level is not an object.
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        Debug::Log("Model library: " + path + " is not a JSON object; built-in stand-ins are used");
        return false;
    }
    return true;
}

// Parts: [shape, centre, size, colour] with shape "box" (size x y z), "prism" ([radius, height,
// sides]) or "ball" (radii).
MeshPtr PartsMesh(const std::string& name, const nlohmann::json& parts) {
    MeshBuilder mb;
    if (parts.is_array())
        for (const auto& p : parts) {
            // All four entries are required, the colour included. A bad part is skipped by itself
            // and the rest of the model is still built.
            if (!p.is_array() || p.size() < 4 || !p[0].is_string()) {
                Debug::Log("Model library: a part of " + name + " is malformed and left out");
                continue;
            }
            std::string shape = p[0].get<std::string>();
            Vector3 c = ReadVec(p[1]), s = ReadVec(p[2], {0.1f, 0.1f, 0.1f});
            Color col = ReadColor(p[3], Color::gray());
            // The three size numbers mean different things by shape. [0.2, 1, 6] is a prism of
            // radius 0.2, height 1 and 6 sides, and a ball takes them as radii, so 0.5 makes it 1
            // across where a box would be 0.5. Any other shape word gives a box.
            if (shape == "prism")
                mb.Prism(c, s.x, s.y, static_cast<int>(s.z), col);
            else if (shape == "ball")
                mb.Ball(c, s, col);
            else
                mb.Box(c, s, col);
        }
    // A model without one usable part still gets something to see: a grey half-metre cube resting
    // on the origin, since its centre is at 0.25.
    if (mb.empty()) mb.Box({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, Color::gray());
    return mb.Build(name);
}

void Load() {
    Library& lib = Lib();
    if (lib.loaded) return;
    // Set before the files are read, so a missing or broken file is reported once and not on every
    // later call. Reload clears the flag and allows another try.
    lib.loaded = true;
    nlohmann::json props, humans;
    if (ReadJson("models/props.json", props)) {
        for (const auto& [group, entries] : props.items()) {
            if (!entries.is_object()) continue;
            for (const auto& [name, spec] : entries.items()) {
                if (!spec.is_object()) continue;
                PropSpec ps;
                ps.group = group;
                ps.mesh = PartsMesh(name, spec.value("parts", nlohmann::json::array()));
                if (spec.contains("light") && spec["light"].is_object()) {
                    const auto& l = spec["light"];
                    ps.light.present = true;
                    std::string type = l.value("type", "point");
                    // Any word other than "spot" and "directional" gives a point light.
                    ps.light.type = type == "spot" ? LightType::Spot : type == "directional" ? LightType::Directional
                                                                                             : LightType::Point;
                    ps.light.color = ReadColor(l.value("color", nlohmann::json()), Color::white());
                    ps.light.intensity = l.value("intensity", 1.0f);
                    ps.light.range = l.value("range", 5.0f);
                    ps.light.spotAngle = l.value("spotAngle", 60.0f);
                    ps.light.at = ReadVec(l.value("at", nlohmann::json()));
                    ps.light.euler = ReadVec(l.value("euler", nlohmann::json()));
                    ps.light.glow = l.value("glow", 0.0f);
                }
                if (spec.contains("children") && spec["children"].is_object())
                    for (const auto& [child, pos] : spec["children"].items()) ps.children.emplace_back(child, ReadVec(pos));
                // Props are keyed by name alone, without the group. If two groups hold the same
                // name, the one read later replaces the earlier one.
                lib.props[name] = std::move(ps);
            }
        }
    }
    if (ReadJson("models/humanoids.json", humans)) {
        // Held in locals: a range-for over items() of a temporary would walk a destroyed object.
        const nlohmann::json headsJson = humans.value("heads", nlohmann::json::object());
        const nlohmann::json bodiesJson = humans.value("bodies", nlohmann::json::object());
        const nlohmann::json kindsJson = humans.value("kinds", nlohmann::json::object());
        const nlohmann::json facesJson = humans.value("faces", nlohmann::json::object());
        const nlohmann::json stylesJson = humans.value("styles", nlohmann::json::object());
        for (const auto& [name, marks] : facesJson.items()) {
            if (!marks.is_array()) continue;
            std::vector<FaceMark>& out = lib.faces[name];
            for (const auto& m : marks)
                if (m.is_object())
                    out.push_back({ReadVec(m.value("at", nlohmann::json())), ReadVec(m.value("size", nlohmann::json())),
                                   ReadColor(m.value("color", nlohmann::json()), Color::black())});
        }
        for (const auto& [name, st] : stylesJson.items()) {
            if (!st.is_object()) continue;
            // Each style starts from the PoseStyle defaults, and the JSON only replaces the values
            // it names.
            PoseStyle s;
            auto gait = [&](const char* key, PoseStyle::Gait& g) {
                const nlohmann::json j = st.value(key, nlohmann::json());
                // The array holds five numbers in this order: amp, knee, arm, elbow, bob. They are
                // read into a copy, so when the list is bad g keeps its default stride whole
                // instead of a mixture of old and new values.
                float v[5] = {g.amp, g.knee, g.arm, g.elbow, g.bob};
                std::string err;
                if (!j.is_null() && !ReadFloats(ViewOf(j), v, 5, err)) {
                    Debug::Log("Model library: style " + name + " has a bad \"" + key + "\" (" + err + "); the default stride is used");
                    return;
                }
                g = {v[0], v[1], v[2], v[3], v[4]};
            };
            gait("walk", s.walk);
            gait("run", s.run);
            const nlohmann::json posture = st.value("posture", nlohmann::json::object());
            if (posture.is_object()) {
                for (const auto& f : posture.value("families", nlohmann::json::array()))
                    if (f.is_string()) s.postureFamilies.push_back(f.get<std::string>());
                s.spineLean = posture.value("spineLean", s.spineLean);
                s.neckLean = posture.value("neckLean", s.neckLean);
                s.lArm = posture.value("leftArm", s.lArm);
                s.rArm = posture.value("rightArm", s.rArm);
                s.armSwing = posture.value("armSwing", s.armSwing);
                s.lElbow = posture.value("leftElbow", s.lElbow);
                s.rElbow = posture.value("rightElbow", s.rElbow);
                s.armOut = posture.value("armOut", s.armOut);
                s.roll = posture.value("roll", s.roll);
            }
            // The poser receives the style itself, while the library keeps only its name. The
            // kinds further down are checked against these names, so the styles have to be read
            // before them.
            HumanoidPoser::DefineStyle(name, s);
            lib.styles.insert(name);
        }
        for (const auto& [name, h] : headsJson.items()) {
            if (!h.is_object()) continue;
            HeadSpec s;
            // s still holds its defaults here, and each is passed as its own fallback, so an entry
            // need only list what differs from the plain head.
            s.skin = ReadColor(h.value("skin", nlohmann::json()), s.skin);
            s.hair = h.value("hair", s.hair);
            s.hairColor = ReadColor(h.value("hairColor", nlohmann::json()), s.hairColor);
            s.hat = h.value("hat", s.hat);
            s.hatColor = ReadColor(h.value("hatColor", nlohmann::json()), s.hatColor);
            s.accent = ReadColor(h.value("accent", nlohmann::json()), s.accent);
            s.face = h.value("face", s.face);
            s.size = h.value("size", 1.0f);
            lib.heads[name] = s;
            lib.headOrder.push_back(name);
        }
        for (const auto& [name, b] : bodiesJson.items()) {
            if (!b.is_object()) continue;
            BodySpec s;
            s.build = b.value("build", s.build);
            s.skin = ReadColor(b.value("skin", nlohmann::json()), s.skin);
            s.top = b.value("top", s.top);
            s.legs = b.value("legs", s.legs);
            s.topColor = ReadColor(b.value("topColor", nlohmann::json()), s.topColor);
            s.legsColor = ReadColor(b.value("legsColor", nlohmann::json()), s.legsColor);
            s.shoes = ReadColor(b.value("shoes", nlohmann::json()), s.shoes);
            s.accent = ReadColor(b.value("accent", nlohmann::json()), s.accent);
            if (b.contains("details") && b["details"].is_array())
                for (const auto& d : b["details"])
                    if (d.is_string()) s.details.push_back(d.get<std::string>());
            lib.bodies[name] = s;
            lib.bodyOrder.push_back(name);
        }
        auto names = [](const nlohmann::json& j) {
            std::vector<std::string> out;
            if (j.is_array())
                for (const auto& e : j)
                    if (e.is_string()) out.push_back(e.get<std::string>());
            return out;
        };
        for (const auto& [name, k] : kindsJson.items()) {
            if (!k.is_object()) continue;
            KindSpec s;
            s.heads = names(k.value("heads", nlohmann::json()));
            s.bodies = names(k.value("bodies", nlohmann::json()));
            s.rightHand = names(k.value("rightHand", nlohmann::json()));
            s.leftHand = names(k.value("leftHand", nlohmann::json()));
            // Without an explicit choice the first listed head is shown. If there is no list
            // either, the name stays empty and DressHumanoid settles it.
            s.head = k.value("head", s.heads.empty() ? std::string() : s.heads.front());
            s.body = k.value("body", s.bodies.empty() ? std::string() : s.bodies.front());
            s.style = k.value("style", s.style);
            // An undefined style is only reported, and the kind keeps the name. The default
            // "human" is checked too, so it has to appear in the styles table like any other.
            if (!lib.styles.count(s.style))
                Debug::Log("Model library: kind " + name + " names the pose style " + s.style +
                           ", which is not defined; it moves as the default");
            lib.kinds[name] = s;
            lib.kindOrder.push_back(name);
        }
    }
}

// The measurements are for a head of size 1 with its origin at the bottom, on the neck, and its
// face towards +z; k scales them. The skull box reaches from 0.01 to 0.25 in height, and hair and
// hats are slightly larger boxes laid over it.
MeshPtr MakeHead(const std::string& name, const HeadSpec& h) {
    MeshBuilder m;
    const float k = h.size;
    const Color dark = Color::FromBytes(25, 20, 20);
    m.Box({0, 0.13f * k, 0.01f}, Vector3{0.2f, 0.24f, 0.22f} * k, h.skin);
    m.Box({0, 0.11f * k, 0.125f * k}, Vector3{0.04f, 0.05f, 0.04f} * k, h.skin * 0.9f);
    // The skull's front is at z = 0.12 for size 1. An eye is 0.01 deep around 0.121, so it stands
    // out by 0.006 and is not buried in the face.
    m.Box({-0.05f * k, 0.16f * k, 0.121f * k}, Vector3{0.035f, 0.03f, 0.01f} * k, dark);
    m.Box({0.05f * k, 0.16f * k, 0.121f * k}, Vector3{0.035f, 0.03f, 0.01f} * k, dark);
    if (h.face == "beard") m.Box({0, 0.04f * k, 0.09f * k}, Vector3{0.2f, 0.08f, 0.06f} * k, h.hairColor);
    if (h.face == "moustache") m.Box({0, 0.075f * k, 0.125f * k}, Vector3{0.1f, 0.025f, 0.02f} * k, h.hairColor);
    // Marks from the faces table are added to the eyes and nose, and also to a built-in beard or
    // moustache if the table uses the same name.
    if (auto marks = Lib().faces.find(h.face); marks != Lib().faces.end())
        for (const FaceMark& mark : marks->second) m.Box(mark.at * k, mark.size * k, mark.color);
    if (h.face == "lipstick") m.Box({0, 0.07f * k, 0.121f * k}, Vector3{0.06f, 0.02f, 0.01f} * k, Color::FromBytes(200, 40, 60));
    const Color hc = h.hairColor;
    // These four styles share a top and a back piece, and the longer ones add their own parts
    // below.
    if (h.hair == "short" || h.hair == "long" || h.hair == "bun" || h.hair == "ponytail") {
        m.Box({0, 0.255f * k, 0}, Vector3{0.215f, 0.05f, 0.235f} * k, hc);
        m.Box({0, 0.19f * k, -0.1f * k}, Vector3{0.215f, 0.14f, 0.05f} * k, hc);
    }
    if (h.hair == "long") {
        m.Box({0, 0.08f * k, -0.1f * k}, Vector3{0.23f, 0.3f, 0.07f} * k, hc);
        m.Box({-0.11f * k, 0.12f * k, -0.02f * k}, Vector3{0.03f, 0.24f, 0.14f} * k, hc);
        m.Box({0.11f * k, 0.12f * k, -0.02f * k}, Vector3{0.03f, 0.24f, 0.14f} * k, hc);
    }
    if (h.hair == "bun") m.Ball({0, 0.25f * k, -0.13f * k}, Vector3{0.06f, 0.06f, 0.06f} * k, hc);
    if (h.hair == "ponytail") m.Box({0, 0.12f * k, -0.16f * k}, Vector3{0.05f, 0.2f, 0.05f} * k, hc);
    if (h.hair == "bald") m.Box({0, 0.19f * k, -0.11f * k}, Vector3{0.205f, 0.06f, 0.03f} * k, hc);
    if (h.hair == "tufts") {
        m.Box({-0.06f * k, 0.26f * k, -0.02f * k}, Vector3{0.05f, 0.04f, 0.08f} * k, hc);
        m.Box({0.05f * k, 0.26f * k, 0.04f * k}, Vector3{0.06f, 0.03f, 0.06f} * k, hc);
    }
    const Color hat = h.hatColor;
    // A head wears at most one hat, and its hair stays underneath. The cap is 0.22 by 0.24 against
    // the hair's 0.215 by 0.235, just enough to cover it.
    if (h.hat == "cap") {
        m.Box({0, 0.275f * k, 0}, Vector3{0.22f, 0.07f, 0.24f} * k, hat);
        m.Box({0, 0.25f * k, 0.17f * k}, Vector3{0.2f, 0.02f, 0.13f} * k, hat * 0.85f);
        m.Box({0, 0.315f * k, 0}, Vector3{0.03f, 0.015f, 0.03f} * k, h.accent);
    } else if (h.hat == "hat") {
        m.Box({0, 0.32f * k, 0}, Vector3{0.2f, 0.12f, 0.21f} * k, hat);
        m.Box({0, 0.275f * k, 0}, Vector3{0.205f, 0.03f, 0.215f} * k, h.accent);
        m.Box({0, 0.26f * k, 0}, Vector3{0.38f, 0.02f, 0.38f} * k, hat);
    } else if (h.hat == "police") {
        m.Box({0, 0.27f * k, 0}, Vector3{0.215f, 0.05f, 0.235f} * k, hat * 0.7f);
        m.Box({0, 0.31f * k, -0.01f * k}, Vector3{0.27f, 0.05f, 0.29f} * k, hat);
        m.Box({0, 0.25f * k, 0.15f * k}, Vector3{0.19f, 0.02f, 0.09f} * k, dark);
        m.Box({0, 0.29f * k, 0.135f * k}, Vector3{0.05f, 0.05f, 0.02f} * k, h.accent);
    } else if (h.hat == "helmet") {
        m.Ball({0, 0.27f * k, 0.0f}, Vector3{0.125f, 0.1f, 0.135f} * k, hat);
        m.Box({0, 0.25f * k, 0.02f * k}, Vector3{0.27f, 0.02f, 0.31f} * k, hat);
        m.Box({0, 0.34f * k, 0}, Vector3{0.03f, 0.03f, 0.22f} * k, hat * 0.85f);
    } else if (h.hat == "swat") {
        m.Ball({0, 0.24f * k, -0.01f * k}, Vector3{0.14f, 0.13f, 0.15f} * k, hat);
        m.Box({0, 0.19f * k, 0.125f * k}, Vector3{0.18f, 0.06f, 0.02f} * k, h.accent);
        m.Box({0, 0.05f * k, 0.1f * k}, Vector3{0.16f, 0.07f, 0.06f} * k, hat);
    } else if (h.hat == "nursecap") {
        m.Box({0, 0.29f * k, 0.03f * k}, Vector3{0.16f, 0.06f, 0.07f} * k, hat);
        // Two crossed bars, one wide and one tall, form a small cross on the front of the cap.
        m.Box({0, 0.295f * k, 0.068f * k}, Vector3{0.035f, 0.012f, 0.01f} * k, h.accent);
        m.Box({0, 0.295f * k, 0.068f * k}, Vector3{0.012f, 0.035f, 0.01f} * k, h.accent);
    } else if (h.hat == "bandana") {
        m.Box({0, 0.255f * k, 0}, Vector3{0.222f, 0.06f, 0.242f} * k, hat);
        m.Box({0, 0.2f * k, -0.13f * k}, Vector3{0.05f, 0.1f, 0.03f} * k, hat);
    }
    return m.Build(name);
}

struct BodyPieces {
    std::vector<BoneMeshRenderer::Piece> pieces;
};

// Makes one mesh per bone, each in its bone's own space with the joint at the origin, so limbs
// hang down along negative y. The lengths have to agree with the bone offsets in DressHumanoid:
// the upper arm box runs from 0 to -0.3, where the forearm bone sits, and likewise 0.27 for the
// forearm, 0.45 for the thigh and 0.42 for the calf. Changing one without the other opens gaps at
// the joints.
std::vector<BoneMeshRenderer::Piece> MakeBody(const std::string& name, const BodySpec& b) {
    const bool female = b.build == "female", fat = b.build == "fat";
    // Girth widens the hips and torso only, so a fat male torso is 0.4 x 1.55 = 0.62 wide. Arms
    // and legs have smaller factors of their own further down.
    const float girth = fat ? 1.55f : 1.0f;
    const float shoulders = female ? 0.34f : 0.4f;
    const Color skin = b.skin, top = b.topColor, legs = b.legsColor;
    const bool bareTop = b.top == "bare";
    const Color torso = bareTop ? skin : top;
    const bool longSleeves = b.top == "coat" || b.top == "jacket" || b.top == "vest" || b.top == "longsleeve";
    const bool shortSleeves = b.top == "shirt" || b.top == "dress" || b.top == "torn";
    // This colour is for the upper arm. Forearms take the top's colour only with long sleeves, so
    // a shirt leaves them bare.
    const Color sleeve = longSleeves || shortSleeves ? top : skin;
    const bool bareLegs = b.legs == "shorts" || b.legs == "skirt" || b.legs == "bare";
    auto has = [&](const char* d) { return std::find(b.details.begin(), b.details.end(), d) != b.details.end(); };

    MeshBuilder pelvis, spine, neck, lUpper, rUpper, lFore, rFore, lHand, rHand, lThigh, rThigh, lCalf, rCalf, lFoot,
        rFoot;
    // Pelvis: hips in the trouser or underwear colour.
    pelvis.Box({0, -0.02f, 0}, {(female ? 0.36f : 0.33f) * girth, 0.18f, 0.21f * girth}, legs);
    // A dress wins over a skirt when both are given, and its lower part then takes the colour of
    // the top.
    if (b.legs == "skirt" || b.top == "dress")
        pelvis.Box({0, -0.2f, 0}, {0.44f * girth, 0.34f, 0.3f * girth}, b.top == "dress" ? top : legs);
    // The coat's tail hangs from 0 to -0.5 below the pelvis bone. The knee is at -0.02 - 0.45 =
    // -0.47, so the tail ends just past it.
    if (b.top == "coat") pelvis.Box({0, -0.25f, 0}, {0.42f * girth, 0.5f, 0.28f * girth}, top);
    if (has("belt")) pelvis.Box({0, 0.06f, 0}, {0.34f * girth + 0.01f, 0.05f, 0.22f * girth + 0.01f}, b.accent * 0.4f);

    // Spine: the torso.
    if (female) {
        spine.Box({0, 0.12f, 0}, {0.3f * girth, 0.24f, 0.2f * girth}, torso);
        spine.Box({0, 0.36f, 0}, {shoulders * girth, 0.26f, 0.22f * girth}, torso);
        spine.Box({0, 0.31f, 0.1f}, {0.26f, 0.1f, 0.06f}, torso);
    } else {
        spine.Box({0, 0.25f, 0}, {shoulders * girth, 0.5f, 0.23f * girth}, torso);
    }
    if (fat) spine.Ball({0, 0.15f, 0.12f}, {0.26f, 0.2f, 0.16f}, torso * 0.95f);
    // Marks on the chest scale their z with the girth so that they stay on the surface. The male
    // torso's front is at 0.115 x girth; at girth 1 this strip spans 0.111 to 0.121 and shows as a
    // thin raised line.
    if (b.top == "jacket") spine.Box({0, 0.25f, 0.116f * girth}, {0.1f, 0.46f, 0.01f}, b.accent);
    if (b.top == "coat") {
        spine.Box({0, 0.46f, 0.118f * girth}, {0.16f, 0.08f, 0.01f}, b.accent);
        spine.Box({-0.1f, 0.3f, 0.118f * girth}, {0.012f, 0.36f, 0.01f}, top * 0.8f);
        spine.Box({0.1f, 0.3f, 0.118f * girth}, {0.012f, 0.36f, 0.01f}, top * 0.8f);
    }
    if (b.top == "vest") {
        spine.Box({0, 0.26f, 0}, {shoulders * girth + 0.04f, 0.42f, 0.29f * girth}, top * 0.85f);
        spine.Box({-0.2f, 0.46f, 0}, {0.12f, 0.06f, 0.2f}, top);
        spine.Box({0.2f, 0.46f, 0}, {0.12f, 0.06f, 0.2f}, top);
    }
    if (b.top == "bra") {
        spine.Box({0, 0.33f, 0.02f}, {0.32f, 0.1f, 0.22f}, b.topColor);
    }
    if (has("badge")) spine.Box({-0.1f, 0.38f, 0.125f * girth}, {0.05f, 0.06f, 0.02f}, b.accent);
    if (has("tie")) spine.Box({0, 0.3f, 0.118f * girth}, {0.045f, 0.32f, 0.01f}, b.accent);
    if (has("cross")) {
        spine.Box({0.1f, 0.38f, 0.118f * girth}, {0.08f, 0.025f, 0.01f}, Color::FromBytes(210, 30, 40));
        spine.Box({0.1f, 0.38f, 0.118f * girth}, {0.025f, 0.08f, 0.01f}, Color::FromBytes(210, 30, 40));
    }
    if (has("stripe")) spine.Box({0, 0.3f, 0.13f * girth}, {shoulders * girth, 0.05f, 0.01f}, b.accent);
    if (has("pocket")) spine.Box({0.1f, 0.1f, 0.118f * girth}, {0.1f, 0.08f, 0.01f}, top * 0.75f);
    if (has("collar")) spine.Box({0, 0.5f, 0.02f}, {0.22f, 0.05f, 0.2f}, b.accent);
    // The stains sit at 0.119, a little further out than the 0.118 of the tie and pocket, so they
    // cover those where they overlap.
    if (has("blood")) {
        spine.Box({0.06f, 0.2f, 0.119f * girth}, {0.14f, 0.12f, 0.01f}, Color::FromBytes(120, 10, 10));
        spine.Box({-0.1f, 0.4f, 0.119f * girth}, {0.08f, 0.06f, 0.01f}, Color::FromBytes(110, 15, 10));
    }
    if (has("torn")) spine.Box({-0.08f, 0.12f, 0.119f * girth}, {0.12f, 0.1f, 0.01f}, skin);
    neck.Box({0, 0.04f, 0}, {0.1f, 0.09f, 0.1f}, skin);

    const float arm = (female ? 0.09f : 0.11f) * (fat ? 1.3f : 1.0f);
    for (MeshBuilder* u : {&lUpper, &rUpper}) {
        u->Box({0, -0.15f, 0}, {arm, 0.3f, arm}, sleeve);
        if (b.top == "vest") u->Box({0, -0.06f, 0}, {arm + 0.03f, 0.12f, arm + 0.03f}, top * 0.85f);
    }
    for (MeshBuilder* f : {&lFore, &rFore}) f->Box({0, -0.135f, 0}, {arm * 0.85f, 0.27f, arm * 0.85f}, longSleeves ? top : skin);
    for (MeshBuilder* h : {&lHand, &rHand}) h->Box({0, -0.05f, 0}, {0.075f, 0.1f, 0.05f}, has("gloves") ? b.accent * 0.5f : skin);
    // Only the left forearm gets the skin-coloured band. At 0.9 of the arm's width it wraps round
    // the forearm box, which is 0.85, and so shows over a long sleeve.
    if (has("torn")) lFore.Box({0, -0.2f, 0.0f}, {arm * 0.9f, 0.08f, arm * 0.9f}, skin);

    const float leg = (female ? 0.13f : 0.15f) * (fat ? 1.35f : 1.0f);
    // "capri" is the one choice that treats the two halves differently: it covers the thigh and
    // leaves the calf bare.
    const Color thighCol = bareLegs ? skin : legs, calfCol = bareLegs || b.legs == "capri" ? skin : legs;
    for (MeshBuilder* t : {&lThigh, &rThigh}) {
        t->Box({0, -0.225f, 0}, {leg, 0.45f, leg}, thighCol);
        // The thigh itself is skin for shorts, so the trouser leg is a slightly thicker box over
        // its top 0.12.
        if (b.legs == "shorts") t->Box({0, -0.06f, 0}, {leg + 0.01f, 0.12f, leg + 0.01f}, legs);
    }
    for (MeshBuilder* c : {&lCalf, &rCalf}) {
        c->Box({0, -0.21f, 0}, {leg * 0.85f, 0.42f, leg * 0.85f}, calfCol);
        // The boot shaft covers the lower calf, from -0.18 down to -0.42 at the ankle, and is a
        // little wider than the calf so that it encloses it.
        if (has("boots")) c->Box({0, -0.3f, 0}, {leg * 0.9f, 0.24f, leg * 0.9f}, b.shoes);
    }
    for (MeshBuilder* f : {&lFoot, &rFoot}) f->Box({0, -0.04f, 0.05f}, {0.11f, 0.08f, 0.25f}, b.shoes);
    if (has("barefoot")) {
        // The shoes are already in these builders, and adding a box would leave them there, so the
        // builders are replaced with empty ones first.
        lFoot = MeshBuilder(), rFoot = MeshBuilder();
        for (MeshBuilder* f : {&lFoot, &rFoot}) f->Box({0, -0.04f, 0.05f}, {0.1f, 0.07f, 0.23f}, skin);
    }
    // Only the left foot is remade, and the right one keeps whatever it has. Together with
    // "barefoot" both feet are therefore bare.
    if (has("oneshoe")) {
        lFoot = MeshBuilder();
        lFoot.Box({0, -0.04f, 0.05f}, {0.1f, 0.07f, 0.23f}, skin);
    }

    std::vector<BoneMeshRenderer::Piece> pieces;
    auto add = [&](const char* bone, const MeshBuilder& mb, const char* part) {
        // Empty builders give no piece. The bone constants are paths from the character, as BoneOf
        // resolves them, so they have to match the tree that DressHumanoid makes.
        if (!mb.empty()) pieces.push_back({bone, mb.Build(name + "/" + part)});
    };
    using namespace HumanoidBones;
    add(kPelvis, pelvis, "pelvis");
    add(kSpine, spine, "spine");
    add(kNeck, neck, "neck");
    add(kLeftUpperArm, lUpper, "l upper arm");
    add(kRightUpperArm, rUpper, "r upper arm");
    add(kLeftForearm, lFore, "l forearm");
    add(kRightForearm, rFore, "r forearm");
    add(kLeftHand, lHand, "l hand");
    add(kRightHand, rHand, "r hand");
    add(kLeftThigh, lThigh, "l thigh");
    add(kRightThigh, rThigh, "r thigh");
    add(kLeftCalf, lCalf, "l calf");
    add(kRightCalf, rCalf, "r calf");
    add(kLeftFoot, lFoot, "l foot");
    add(kRightFoot, rFoot, "r foot");
    return pieces;
}

}  // namespace

// An unknown name still gives a visible object, so callers get a prop either way; HasProp tells
// beforehand whether the name is known. Known props share one mesh and the common lit material,
// while the light and the named child points are made afresh for each object.
GameObject* ModelLibrary::BuildProp(const std::string& name, Transform* parent) {
    Load();
    auto it = Lib().props.find(name);
    if (it == Lib().props.end()) {
        Debug::Log("Model library: no model named " + name + "; a grey box stands in");
        return WithMesh(name, BuildBoxMesh({0.5f, 0.5f, 0.5f}, Color::gray()), SharedLit(), parent);
    }
    const PropSpec& p = it->second;
    GameObject* g = WithMesh(name, p.mesh, SharedLit(), parent);
    if (p.light.present) {
        GameObject* lo = GameObject::Create("Light", g->transform());
        lo->transform()->SetLocalPosition(p.light.at);
        lo->transform()->SetLocalEulerAngles(p.light.euler);
        auto* l = lo->AddComponent<Light>();
        l->lightType = p.light.type;
        l->color = p.light.color;
        l->intensity = p.light.intensity;
        l->range = p.light.range;
        l->spotAngle = p.light.spotAngle;
        if (p.light.glow > 0) {
            // A soft halo on the same object, so that switching the light off hides it too.
            auto* halo = lo->AddComponent<SpriteRenderer>();
            halo->sprite = NamedImage("glow");
            // The halo takes the light's own colour at 0.9 alpha, and `glow` is used for both its
            // width and its height.
            halo->color = Color{p.light.color.r, p.light.color.g, p.light.color.b, 0.9f};
            halo->size = {p.light.glow, p.light.glow};
            halo->additive = true;
        }
    }
    for (const auto& [child, pos] : p.children) GameObject::Create(child, g->transform())->transform()->SetLocalPosition(pos);
    return g;
}

// Gives null for an unknown name, where BuildProp would put a grey box. The mesh is the library's
// own and shared with the props in the scene, so a change to it shows on all of them.
MeshPtr ModelLibrary::PropMesh(const std::string& name) {
    Load();
    auto it = Lib().props.find(name);
    return it == Lib().props.end() ? nullptr : it->second.mesh;
}

bool ModelLibrary::HasProp(const std::string& name) {
    Load();
    return Lib().props.count(name) > 0;
}

// Walks the whole map and keeps the matching group, so the names come out sorted, and an unknown
// group gives an empty list.
std::vector<std::string> ModelLibrary::PropNames(const std::string& group) {
    Load();
    std::vector<std::string> out;
    for (const auto& [n, p] : Lib().props)
        if (p.group == group) out.push_back(n);
    return out;
}

// Returned by copy, so the list outlives a Reload.
std::vector<std::string> ModelLibrary::HeadVariants() {
    Load();
    return Lib().headOrder;
}

std::vector<std::string> ModelLibrary::BodyVariants() {
    Load();
    return Lib().bodyOrder;
}

std::vector<std::string> ModelLibrary::CharacterKinds() {
    Load();
    return Lib().kindOrder;
}

// Heads are built on first request and kept by name, so characters with the same head share one
// mesh. An unknown name gets the plain default head, which is kept under that name too.
MeshPtr ModelLibrary::HeadMesh(const std::string& name) {
    Load();
    Library& lib = Lib();
    auto cached = lib.headMeshes.find(name);
    if (cached != lib.headMeshes.end()) return cached->second;
    auto it = lib.heads.find(name);
    MeshPtr m = MakeHead(name, it == lib.heads.end() ? HeadSpec{} : it->second);
    lib.headMeshes[name] = m;
    return m;
}

// The new library has `loaded` false, so the next query reads the files again. Objects already in
// the scene hold shared pointers to their meshes and keep the old look until they are rebuilt.
void ModelLibrary::Reload() { Lib() = Library{}; }

GameObject* BuildHumanoid(const std::string& name, const std::string& kind, const std::string& head,
                          const std::string& body, Transform* parent) {
    GameObject* root = GameObject::Create(name, parent);
    DressHumanoid(*root, kind, head, body);
    return root;
}

// Can be run again on a character that is already dressed: bones, variants and hand props are
// looked up by name and only the missing ones are made. Variants found in place keep their current
// visibility, so a change between existing ones goes through ShowHeadVariant and ShowBodyVariant.
void DressHumanoid(GameObject& character, const std::string& kind, const std::string& head, const std::string& body) {
    Load();
    Library& lib = Lib();
    KindSpec spec;
    if (auto it = lib.kinds.find(kind); it != lib.kinds.end())
        spec = it->second;
    else
        Debug::Log("Model library: no character kind " + kind + "; a plain figure stands in");
    // Unknown kinds and kinds without lists get one default entry each, which also makes the calls
    // to front() below valid.
    if (spec.heads.empty()) spec.heads.push_back("head");
    if (spec.bodies.empty()) spec.bodies.push_back("body");
    // The caller's name comes first, then the kind's own choice, then the first in the list. The
    // name has to be in spec.heads, because no other head is made below and a new head is active
    // only if it matches.
    const std::string chosenHead = !head.empty() ? head : (spec.head.empty() ? spec.heads.front() : spec.head);
    const std::string chosenBody = !body.empty() ? body : (spec.body.empty() ? spec.bodies.front() : spec.body);

    // Bones the object already has are kept where they are; missing ones are made.
    auto bone = [](const std::string& n, Transform* p, Vector3 at) {
        // Only direct children are searched, so an object of the same name deeper down does not
        // count as this bone.
        for (Transform* c : p->children())
            if (c->gameObject()->name == n) return c;
        GameObject* g = GameObject::Create(n, p);
        g->transform()->SetLocalPosition(at);
        return g->transform();
    };
    auto child = [](Transform* p, const std::string& n) -> GameObject* {
        for (Transform* c : p->children())
            if (c->gameObject()->name == n) return c->gameObject();
        return nullptr;
    };
    // The count comes first because operator[] would add an empty entry for an unknown body. The
    // shoulder offsets are half the torso widths in MakeBody: 0.34 / 2 = 0.17 and 0.4 / 2 = 0.2.
    const bool female = lib.bodies.count(chosenBody) && lib.bodies[chosenBody].build == "female";
    const float shoulder = female ? 0.17f : 0.2f;
    Transform* rootT = character.transform();
    // The hip height follows from the leg bones: 0.95 - 0.02 - 0.45 - 0.42 puts the ankle 0.06
    // above the character's origin.
    Transform* hips = bone("Bip001", rootT, {0, 0.95f, 0});
    Transform* pelvis = bone("Bip001 Pelvis", hips, {});
    Transform* spine = bone("Bip001 Spine", pelvis, {0, 0.08f, 0});
    Transform* neck = bone("Bip001 Neck", spine, {0, 0.52f, 0});
    Transform* headBone = bone("Bip001 Head", neck, {0, 0.08f, 0});
    Transform* container = bone("HEAD_CONTAINER", headBone, {});
    bone("ViewVisualization", headBone, {0, 0.14f, 0.12f});
    bone("Backpack_container", spine, {0, 0.3f, -0.16f});
    Transform* hands[2] = {};
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "L" : "R";
        // Side 0 is the left, at negative x, and the sign mirrors the offsets that lead sideways.
        // The same index picks the hand and its prop list further down.
        float x = side == 0 ? -1.0f : 1.0f;
        Transform* clav = bone("Bip001 " + s + " Clavicle", neck, {x * shoulder, -0.06f, 0});
        Transform* upper = bone("Bip001 " + s + " UpperArm", clav, {x * 0.03f, 0, 0});
        Transform* fore = bone("Bip001 " + s + " Forearm", upper, {0, -0.3f, 0});
        hands[side] = bone("Bip001 " + s + " Hand", fore, {0, -0.27f, 0});
        Transform* thigh = bone("Bip001 " + s + " Thigh", pelvis, {x * 0.09f, -0.02f, 0});
        Transform* calf = bone("Bip001 " + s + " Calf", thigh, {0, -0.45f, 0});
        bone("Bip001 " + s + " Foot", calf, {0, -0.42f, 0});
    }
    // Every head of the kind is made now and only the chosen one is active, so a later switch just
    // turns objects on and off.
    for (const std::string& h : spec.heads) {
        if (child(container, h)) continue;
        GameObject* g = GameObject::Create(h, container);
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = ModelLibrary::HeadMesh(h);
        r->material = Material::Create(h, Color::white());
        r->material->keepInView = true;  // a character is never lost behind a wall
        g->SetActive(h == chosenHead);
    }
    for (const std::string& b : spec.bodies) {
        // Bodies go directly under the character, because BoneMeshRenderer takes its parent as the
        // start of the bone paths. One level deeper, its pieces would not find their bones.
        if (child(rootT, b)) continue;
        GameObject* g = GameObject::Create(b, rootT);
        auto* r = g->AddComponent<BoneMeshRenderer>();
        auto it = lib.bodies.find(b);
        // Unlike head meshes, body pieces are not cached and are built anew for each character.
        r->pieces = MakeBody(b, it == lib.bodies.end() ? BodySpec{} : it->second);
        r->material = Material::Create(b, Color::white());
        g->SetActive(b == chosenBody);
    }
    for (int side = 0; side < 2; ++side)
        for (const std::string& p : side == 0 ? spec.leftHand : spec.rightHand) {
            if (child(hands[side], p)) continue;
            GameObject* g = ModelLibrary::BuildProp(p, hands[side]);
            // The hand box reaches from 0 to -0.1 below the wrist, so this offset puts the prop's
            // origin inside the hand, slightly forward.
            g->transform()->SetLocalPosition({0, -0.08f, 0.02f});
            // Hand props start hidden, whatever the kind; showing one means activating its object
            // by name.
            g->SetActive(false);
        }
    auto* poser = character.GetComponent<HumanoidPoser>();
    if (!poser) poser = character.AddComponent<HumanoidPoser>();
    // Set on each call, also on a poser that was already there, so dressing a character as another
    // kind changes its pose style too.
    poser->style = spec.style;
}

namespace {

// Finds the wanted variant before touching anything, so a missing holder or an unknown name
// returns false and leaves the character as it was. Otherwise the target is switched on and its
// sibling variants off.
bool ShowAmong(Transform* holder, const std::string& variant, bool bodies) {
    if (!holder) return false;
    Transform* target = nullptr;
    for (Transform* c : holder->children())
        if (c->gameObject()->name == variant) target = c;
    if (!target) return false;
    for (Transform* c : holder->children()) {
        GameObject* g = c->gameObject();
        // The holder can have children that are not variants. Under the character the skeleton's
        // "Bip001" sits beside the bodies; it has no BoneMeshRenderer, so it is passed over and
        // stays active.
        bool isVariant = bodies ? g->GetComponent<BoneMeshRenderer>() != nullptr : g->GetComponent<MeshRenderer>() != nullptr;
        if (isVariant) g->SetActive(c == target);
    }
    return true;
}

}  // namespace

// Heads hang in the container on the head bone. If the path finds no container, ShowAmong gets
// null and the result is false.
bool ShowHeadVariant(GameObject& character, const std::string& variant) {
    return ShowAmong(character.transform()->Find(HumanoidBones::kHeadContainer), variant, false);
}

// Bodies are children of the character itself, so it is the holder here, and the flag selects
// objects with a BoneMeshRenderer.
bool ShowBodyVariant(GameObject& character, const std::string& variant) {
    return ShowAmong(character.transform(), variant, true);
}

}  // namespace ash
