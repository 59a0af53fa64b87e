#pragma once

// Checked reading of the compiled-in permission data. Every mismatch is an
// error value naming what was being read; nothing here throws.

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace casement::json_fields {

ErrorOr<nlohmann::json> parse_object(std::string_view text, std::string_view what);

ErrorOr<std::vector<std::string>> string_list(nlohmann::json const& value, std::string_view what);

ErrorOr<std::vector<nlohmann::json>> value_list(nlohmann::json const& value, std::string_view what);

// Fails when `object` has a member not in `known`, so a misspelt member in
// the data is reported instead of ignored.
ErrorOr<void> reject_unknown_members(nlohmann::json const& object, std::initializer_list<std::string_view> known, std::string_view what);

} // namespace casement::json_fields
