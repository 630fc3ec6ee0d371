#include "game/persistence/XmlRoot.h"

namespace game {

pugi::xml_node SoleRoot(const pugi::xml_document& doc, std::string_view what, std::string_view rootName,
                        std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = std::string(what) + " " + why;
        return pugi::xml_node();
    };
    pugi::xml_node root;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element) {
            if (root) return fail("has more than one root element");
            root = n;
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            return fail("has text outside its root element");
        }
    }
    if (!root || std::string_view(root.name()) != rootName)
        return fail("has no root element <" + std::string(rootName) + ">");
    return root;
}

}  // namespace game
