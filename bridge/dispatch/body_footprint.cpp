#include "bridge/dispatch/body_footprint.h"

#include <vector>

namespace casement {

namespace {

// Walks the value without recursion: a page chooses the nesting depth.
size_t json_footprint(nlohmann::json const& root)
{
    size_t bytes = 0;
    std::vector<nlohmann::json const*> pending { &root };
    while (!pending.empty()) {
        auto const* value = pending.back();
        pending.pop_back();
        bytes += sizeof(nlohmann::json);
        switch (value->type()) {
        case nlohmann::json::value_t::string:
            bytes += value->get_ref<std::string const&>().capacity();
            break;
        case nlohmann::json::value_t::binary:
            bytes += value->get_binary().size();
            break;
        case nlohmann::json::value_t::array:
            for (auto const& element : *value)
                pending.push_back(&element);
            break;
        case nlohmann::json::value_t::object:
            for (auto const& [key, member] : value->items()) {
                bytes += kJsonMemberBytes + key.size();
                pending.push_back(&member);
            }
            break;
        default:
            break;
        }
    }
    return bytes;
}

} // namespace

size_t body_footprint(InvocationBody const& body)
{
    if (auto const* bytes = std::get_if<RawBytes>(&body))
        return bytes->size();
    return json_footprint(std::get<nlohmann::json>(body));
}

} // namespace casement
