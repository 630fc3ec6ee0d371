#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/content/ContentError.h"
#include "engine/core/Json.h"

namespace ash {

// The prefab files of one folder ("<folder>/<Name>.json"), each one object tree, read once and kept.
//
// An object tree node:
//   {"name": "Door", "tag": "door", "layer": 0, "active": true,
//    "transform": {"position": [x, y, z], "rotation": [x°, y°, z°], "scale": [x, y, z]},
//    "components": [{"type": "BoxCollider", "size": [1, 2, 0.1], "enabled": true}],
//    (a field named like one of the entry's own words goes in "fields": {"type": "Light", "fields": {"type": 1}})
//    "children": [ ...nodes... ]}
// A prefab reference: {"prefab": "Door", ...entries that differ from the prefab...}. Its
// components override the prefab's components of the same type (in order) field by field, or are
// added; its children override the prefab's children of the same name, or are added;
// {"remove": true} on a component or child takes it away.
class PrefabLibrary {
public:
    explicit PrefabLibrary(std::string folder);

    const std::string& folder() const { return folder_; }
    std::string PathOf(std::string_view name) const;
    bool Exists(std::string_view name) const;

    // The parsed tree of prefab `name`, or an absent view with `err` filled.
    JsonView Find(std::string_view name, ContentError& err);

    // Turns `node` (read from `file`) into one full tree with every prefab reference replaced by
    // the prefab's tree with the reference's overrides applied. Nodes and components of the result
    // carry "$file" (where they were written); prefab instance roots carry "$scope" (references
    // inside them are relative to that root). `path` is the node's object path, for errors.
    bool Expand(JsonView node, const std::string& file, const std::string& path, Json& out, ContentError& err) {
        return ExpandInto(node, file, path, out, err, 0);
    }

    // Applies the entries of `over` onto the expanded tree `base` (the rules of a prefab reference).
    bool Override(JsonRef base, JsonView over, const std::string& file, const std::string& path,
                  ContentError& err) {
        return CheckNode(over, file, path, err) && Merge(base, over, file, path, err, 0);
    }

    // Objects expanded so far, over every call: what a caller building many trees counts against
    // a budget of its own.
    std::size_t objectsExpanded() const { return objectsExpanded_; }

    // Forgets every cached file (content changed on disk).
    void Clear() { cache_.clear(); }

private:
    bool ExpandInto(JsonView node, const std::string& file, const std::string& path, JsonRef out, ContentError& err,
                    int depth);
    bool Merge(JsonRef base, JsonView over, const std::string& file, const std::string& path, ContentError& err,
               int depth);
    bool CheckNode(JsonView node, const std::string& file, const std::string& path, ContentError& err);

    std::string folder_;
    int nesting_ = 0;               // objects being expanded inside one another just now
    std::size_t treeObjects_ = 0;   // objects made by the outermost expansion running
    std::size_t objectsExpanded_ = 0;
    std::unordered_map<std::string, Json> cache_;
};

}  // namespace ash
