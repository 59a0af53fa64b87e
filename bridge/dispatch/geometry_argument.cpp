#include "bridge/dispatch/geometry_argument.h"

#include <cmath>
#include <string>

namespace casement {

namespace {

struct Pair {
    double first { 0 };
    double second { 0 };
    bool logical { false };
};

ErrorOr<Pair> read_pair(CommandCall const& call, std::string_view name, nlohmann::json const& value, char const* first, char const* second)
{
    auto invalid = [&] {
        std::string members = std::string("{\"") + first + "\", \"" + second + "\"}";
        return call.invalid_argument(name, "expected {\"Physical\": " + members + "} or {\"Logical\": " + members + "}");
    };
    if (!value.is_object() || value.size() != 1)
        return invalid();
    auto member = value.begin();
    auto const& unit = member.key();
    auto const& inner = member.value();
    if ((unit != "Physical" && unit != "Logical") || !inner.is_object())
        return invalid();
    auto a = inner.find(first);
    auto b = inner.find(second);
    if (a == inner.end() || b == inner.end() || !a->is_number() || !b->is_number())
        return invalid();
    Pair pair { a->get<double>(), b->get<double>(), unit == "Logical" };
    if (!std::isfinite(pair.first) || !std::isfinite(pair.second))
        return invalid();
    return pair;
}

} // namespace

ErrorOr<PositionArgument> read_position_argument(CommandCall const& call, std::string_view name, nlohmann::json const& value)
{
    auto pair = TRY(read_pair(call, name, value, "x", "y"));
    return PositionArgument { pair.first, pair.second, pair.logical };
}

ErrorOr<SizeArgument> read_size_argument(CommandCall const& call, std::string_view name, nlohmann::json const& value)
{
    auto pair = TRY(read_pair(call, name, value, "width", "height"));
    if (pair.first < 0 || pair.second < 0)
        return call.invalid_argument(name, "a size cannot be negative");
    return SizeArgument { pair.first, pair.second, pair.logical };
}

} // namespace casement
