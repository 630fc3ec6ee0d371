/*
 * Loads prefab trees from JSON and expands object trees that refer to them. ExpandInto checks a
 * node, then either builds a full copy, children included, or, for a reference, gets the prefab
 * from Find, expands it into the same output and lets Merge lay the reference's entries on top.
 * Merge calls itself for children it matches by name and goes back to ExpandInto for those it
 * adds. Both share one nesting count, and a failure returns false up the whole chain, possibly
 * leaving part of a tree in the output.
 */
#include "engine/content/PrefabLibrary.h"

#include <filesystem>

#include "engine/content/ContentJson.h"
#include "engine/core/JsonNumber.h"
#include "engine/core/Layers.h"

namespace ash {

namespace {

// Prefabs inside prefabs deeper than this are taken for a cycle.
constexpr int kMaxPrefabDepth = 16;
// Objects inside objects (children and prefabs together), and the objects one expansion may make:
// our deepest tree nests about ten objects and the largest has a few hundred; past these a tree is
// refused before the recursion can exhaust the stack or the copies the memory.
constexpr int kMaxObjectDepth = 64;
constexpr std::size_t kMaxTreeObjects = 5000;

// Counts a level of object nesting for as long as it lives.
struct Nesting {
    explicit Nesting(int& n) : n(n) { ++n; }
    ~Nesting() { --n; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    int& n;
};

std::string ChildPath(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + "/" + name;
}

bool Fail(ContentError& err, const std::string& file, const std::string& path, std::string problem) {
    err = ContentError{file, path.empty() ? std::string("(root)") : path, std::move(problem)};
    return false;
}

}  // namespace

PrefabLibrary::PrefabLibrary(std::string folder) : folder_(std::move(folder)) {}

std::string PrefabLibrary::PathOf(std::string_view name) const { return folder_ + "/" + std::string(name) + ".json"; }

bool PrefabLibrary::Exists(std::string_view name) const {
    if (cache_.count(std::string(name))) return true;
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(name), ec);
}

// Only a prefab that parsed to an object is cached, so a failed lookup goes back to disk next
// time. Elements of an unordered_map stay in place when others are added, so nested references
// that load more prefabs do not move this one; Clear destroys them all.
JsonView PrefabLibrary::Find(std::string_view name, ContentError& err) {
    std::string key(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // The name becomes part of a path and must stay a plain file name in the folder: "a/b" is
    // refused, and so is "a..b".
    if (key.empty() || key.find('/') != std::string::npos || key.find("..") != std::string::npos) {
        err = ContentError{"", "", "bad prefab name \"" + key + "\""};
        return {};
    }
    std::string path = PathOf(key);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        // The empty file field tells ExpandInto that the reference is at fault, not the text of a
        // prefab file.
        err = ContentError{"", "", "unknown prefab \"" + key + "\" (no " + path + ")"};
        return {};
    }
    nlohmann::json j;
    if (!ReadJsonFile(path, j, err)) return {};
    if (!j.is_object()) {
        err = ContentError{path, "(root)", "a prefab must be one object"};
        return {};
    }
    return cache_.emplace(key, ToJson(std::move(j))).first->second;
}

// Checks this node alone; the nodes in its children are checked when ExpandInto or Merge reaches
// them. Code after it reads "prefab", "name" and a component's "type" as texts without testing
// again, so this must run first.
bool PrefabLibrary::CheckNode(JsonView nodeView, const std::string& file, const std::string& path, ContentError& err) {
    const nlohmann::json& node = Lib(nodeView);
    if (!node.is_object()) return Fail(err, file, path, "an object must be written as {...}");
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "name" || k == "tag" || k == "prefab") {
            if (!v.is_string()) return Fail(err, file, path, "\"" + k + "\" must be a text");
        } else if (k == "layer") {
            if (v.is_string()) {
                if (Layers::NameToLayer(v.get<std::string>()) < 0)
                    return Fail(err, file, path, "unknown layer \"" + v.get<std::string>() + "\" (not in layers.json)");
            } else if (long long layer = 0; !JsonToInteger(v, 0, 31, layer)) {
                return Fail(err, file, path, "\"layer\" must be a layer name from layers.json or an integer from 0 to 31");
            }
        } else if (k == "active" || k == "remove") {
            if (!v.is_boolean()) return Fail(err, file, path, "\"" + k + "\" must be true or false");
        } else if (k == "transform") {
            if (!v.is_object()) return Fail(err, file, path, "\"transform\" must be {...}");
            for (auto t = v.begin(); t != v.end(); ++t) {
                if (t.key() != "position" && t.key() != "rotation" && t.key() != "scale")
                    return Fail(err, file, path, "unknown transform entry \"" + t.key() + "\"");
                const auto& a = t.value();
                // ok ends the loop early, so a[i] is read only in a list of exactly three. The
                // converted number is dropped; only whether it fits a float matters.
                bool ok = a.is_array() && a.size() == 3;
                float unused = 0;
                for (size_t i = 0; ok && i < 3; ++i) ok = JsonToFloat(a[i], unused);
                if (!ok) return Fail(err, file, path, "transform \"" + t.key() + "\" must be a list of 3 numbers");
            }
        } else if (k == "components") {
            if (!v.is_array()) return Fail(err, file, path, "\"components\" must be a list");
            for (const auto& c : v) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return Fail(err, file, path, "every component needs a \"type\" text");
            }
        } else if (k == "children") {
            if (!v.is_array()) return Fail(err, file, path, "\"children\" must be a list");
        } else if (k.empty() || k[0] != '$') {
            // A misspelt entry is an error rather than being ignored. Those starting with $ pass,
            // because expansion writes them and an expanded tree may be expanded again.
            return Fail(err, file, path, "unknown entry \"" + k + "\"");
        }
    }
    return true;
}

// depth counts prefabs within prefabs, nesting_ the ExpandInto and Merge calls still open. A
// prefab holding itself as a child opens two calls a round, one for the reference and one for the
// prefab's root, so it reaches depth 17 at nesting 34 and gets the message about cycles before the
// limit of 64.
bool PrefabLibrary::ExpandInto(JsonView nodeView, const std::string& file, const std::string& path, JsonRef outRef,
                               ContentError& err, int depth) {
    const nlohmann::json& node = Lib(nodeView);
    nlohmann::json& out = Lib(outRef);
    if (nesting_ == 0) treeObjects_ = 0;
    Nesting nested(nesting_);
    if (!CheckNode(nodeView, file, path, err)) return false;
    if (depth > kMaxPrefabDepth) return Fail(err, file, path, "prefabs nest too deep (a prefab that contains itself?)");
    if (nesting_ > kMaxObjectDepth)
        return Fail(err, file, path, "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
    ++objectsExpanded_;
    // A reference counts here and its prefab's root counts again in the nested call, so one
    // reference uses up at least two of the 5000.
    if (++treeObjects_ > kMaxTreeObjects)
        return Fail(err, file, path, "the tree holds more than " + std::to_string(kMaxTreeObjects) + " objects");

    if (node.contains("prefab")) {
        std::string name = node["prefab"].get<std::string>();
        ContentError findErr;
        JsonView base = Find(name, findErr);
        if (!base.exists()) {
            // A name that leads to no file is reported at the reference; a fault within the
            // prefab's file keeps its own file and place.
            if (findErr.file.empty()) return Fail(err, file, path, findErr.problem);
            err = findErr;
            return false;
        }
        std::string prefabFile = PathOf(name);
        // The path starts again at "" because errors below here are about places in the prefab's
        // own file.
        if (!ExpandInto(base, prefabFile, "", outRef, err, depth + 1)) return false;
        out["$scope"] = true;
        nlohmann::json over = node;
        over.erase("prefab");
        return Merge(outRef, ViewOf(over), file, path, err, depth);
    }

    out = nlohmann::json::object();
    // An already expanded tree keeps where each part was written.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key()[0] == '$') out[it.key()] = it.value();
    if (!out.contains("$file")) out["$file"] = file;
    for (const char* k : {"name", "tag", "layer", "active", "transform"})
        if (node.contains(k)) out[k] = node[k];
    // Merge finds children by name, so an expanded object needs one; an unnamed child can be
    // overridden as "GameObject".
    if (!out.contains("name")) out["name"] = "GameObject";
    std::string me = path.empty() ? std::string() : path;
    out["components"] = nlohmann::json::array();
    if (node.contains("components"))
        for (const auto& c : node["components"]) {
            if (c.value("remove", false)) continue;
            nlohmann::json cc = c;
            if (!cc.contains("$file")) cc["$file"] = file;
            out["components"].push_back(std::move(cc));
        }
    out["children"] = nlohmann::json::array();
    if (node.contains("children"))
        for (const auto& child : node["children"]) {
            std::string childName = child.is_object() && child.contains("name") && child["name"].is_string()
                                        ? child["name"].get<std::string>()
                                        : "?";
            nlohmann::json built;
            if (!ExpandInto(ViewOf(child), file, ChildPath(me, childName), RefOf(built), err, depth)) return false;
            out["children"].push_back(std::move(built));
        }
    return true;
}

// Changes base in place, so a failure leaves the entries applied so far. over must already have
// passed CheckNode: ExpandInto and Override see to that for the top node, the loop over children
// for the rest.
bool PrefabLibrary::Merge(JsonRef baseRef, JsonView overView, const std::string& file, const std::string& path,
                          ContentError& err, int depth) {
    nlohmann::json& base = Lib(baseRef);
    const nlohmann::json& over = Lib(overView);
    if (nesting_ == 0) treeObjects_ = 0;
    Nesting nested(nesting_);
    if (nesting_ > kMaxObjectDepth)
        return Fail(err, file, path, "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
    for (const char* k : {"name", "tag", "layer", "active"})
        if (over.contains(k)) base[k] = over[k];
    if (over.contains("transform")) {
        if (!base.contains("transform")) base["transform"] = nlohmann::json::object();
        for (auto t = over["transform"].begin(); t != over["transform"].end(); ++t) base["transform"][t.key()] = t.value();
    }
    if (over.contains("components")) {
        auto& list = base["components"];
        // A base component takes one override at most, so repeated types pair up in order: with
        // Box, Light, Box in the list, the first Box entry takes index 0 and the second index 2. A
        // third is added, and marked so that a fourth does not change it.
        std::vector<bool> matched(list.size(), false);
        for (const auto& c : over["components"]) {
            std::string type = c["type"].get<std::string>();
            size_t i = 0;
            while (i < list.size() && (matched[i] || list[i]["type"] != type)) ++i;
            if (i == list.size()) {
                if (c.value("remove", false))
                    return Fail(err, file, path, "no component " + type + " to remove");
                nlohmann::json cc = c;
                cc["$file"] = file;
                list.push_back(std::move(cc));
                matched.push_back(true);
                continue;
            }
            matched[i] = true;
            if (c.value("remove", false)) {
                // Only marked for now: erasing here would shift the list against matched.
                list[i]["$removed"] = true;
                continue;
            }
            for (auto f = c.begin(); f != c.end(); ++f) {
                // Fields merge one by one when both sides are objects: {a: 1, b: 2} under {b: 3}
                // gives {a: 1, b: 3}. Other entries replace the old value whole.
                if (f.key() == "fields" && f.value().is_object() && list[i].contains("fields") && list[i]["fields"].is_object())
                    for (auto g = f.value().begin(); g != f.value().end(); ++g) list[i]["fields"][g.key()] = g.value();
                else
                    list[i][f.key()] = f.value();
            }
            // Set after the loop so that it wins over a "$file" copied from the override.
            list[i]["$file"] = file;
        }
        nlohmann::json kept = nlohmann::json::array();
        for (auto& c : list)
            if (!c.contains("$removed")) kept.push_back(std::move(c));
        list = std::move(kept);
    }
    if (over.contains("children")) {
        auto& kids = base["children"];
        for (const auto& child : over["children"]) {
            if (!CheckNode(ViewOf(child), file, path, err)) return false;
            std::string childName = child.contains("name") ? child["name"].get<std::string>() : "";
            std::string childPath = ChildPath(path, childName.empty() ? "?" : childName);
            // The end index stands for no match. A child without a name or with a prefab of its
            // own keeps it and is added as new; otherwise the first child of that name is taken.
            size_t i = kids.size();
            if (!child.contains("prefab") && !childName.empty())
                for (i = 0; i < kids.size() && kids[i]["name"] != childName; ++i) {
                }
            if (i < kids.size()) {
                if (child.value("remove", false)) {
                    kids.erase(kids.begin() + static_cast<long>(i));
                    continue;
                }
                if (!Merge(RefOf(kids[i]), ViewOf(child), file, childPath, err, depth)) return false;
            } else {
                if (child.value("remove", false))
                    return Fail(err, file, childPath, "no child \"" + childName + "\" to remove");
                nlohmann::json built;
                if (!ExpandInto(ViewOf(child), file, childPath, RefOf(built), err, depth)) return false;
                kids.push_back(std::move(built));
            }
        }
    }
    return true;
}

}  // namespace ash
