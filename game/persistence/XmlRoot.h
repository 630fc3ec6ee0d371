#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace game {

// The one root element of a parsed save document, named `rootName`; any other shape (no root, two
// roots, text beside the root, another name) yields an empty node and says why in `error`, using
// `what` ("the file", "the record") to name the document.
pugi::xml_node SoleRoot(const pugi::xml_document& doc, std::string_view what, std::string_view rootName,
                        std::string* error);

}  // namespace game
