#pragma once

#include <string>
#include <string_view>

#include "engine/core/XmlDocument.h"

namespace game {

// The one root element of a parsed save document, named `rootName`; any other shape (no root, two
// roots, text beside the root, another name) yields an empty node and says why in `error`, using
// `what` ("the file", "the record") to name the document.
ash::XmlNode SoleRoot(const ash::XmlDocument& doc, std::string_view what, std::string_view rootName,
                      std::string* error);

}  // namespace game
