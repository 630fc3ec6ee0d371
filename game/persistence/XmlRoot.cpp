/*
 * Walks the top-level nodes of a parsed document once and stops at the first one that breaks the
 * single-root shape.
 */
#include "game/persistence/XmlRoot.h"

namespace game {

ash::XmlNode SoleRoot(const ash::XmlDocument& doc, std::string_view what, std::string_view rootName,
                      std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(what) + " " + why;
        return ash::XmlNode();
    };
    ash::XmlNode root;
    for (ash::XmlNode n : doc.root().children()) {
        if (n.IsElement()) {
            if (root) return fail("has more than one root element");
            root = n;
        } else if (n.IsText()) {
            return fail("has text outside its root element");
        }
    }
    // An empty document and a wrongly named root share this message; nodes that are neither
    // element nor text were passed over above.
    if (!root || root.name() != rootName)
        return fail("has no root element <" + std::string(rootName) + ">");
    return root;
}

}  // namespace game
