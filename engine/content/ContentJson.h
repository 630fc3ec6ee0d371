#pragma once

// The content readers over the JSON library's own values, for engine sources, tests and tools.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/content/ContentError.h"
#include "engine/core/JsonLib.h"

namespace ash {

bool ReadJsonFile(const std::string& path, nlohmann::json& out, ContentError& err,
                  std::size_t maxBytes = kMaxContentFileBytes);
bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, ContentError& err);

}  // namespace ash
