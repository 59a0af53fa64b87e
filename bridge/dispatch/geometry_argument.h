#pragma once

// Position and size arguments as pages pass them: an object with one member,
// "Physical" (pixels) or "Logical" (logical units), holding {"x", "y"} or
// {"width", "height"}.

#include "base/error.h"
#include "bridge/dispatch/command_call.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace casement {

struct PositionArgument {
    double x { 0 };
    double y { 0 };
    bool logical { false };
};

struct SizeArgument {
    double width { 0 };
    double height { 0 };
    bool logical { false };
};

// A failure names the argument `name` of `call`.
ErrorOr<PositionArgument> read_position_argument(CommandCall const& call, std::string_view name, nlohmann::json const& value);
ErrorOr<SizeArgument> read_size_argument(CommandCall const& call, std::string_view name, nlohmann::json const& value);

} // namespace casement
