#include "context/scripts/split_template.h"

#include "base/fatal.h"

namespace casement {

std::string_view template_body(std::string_view text)
{
    while (text.starts_with("//")) {
        auto end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
    }
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    return text;
}

ErrorOr<SplitTemplate> SplitTemplate::create(std::string_view file_text, std::initializer_list<std::string_view> names)
{
    SplitTemplate result;
    result.m_text = std::string(template_body(file_text));
    std::string_view text = result.m_text;
    std::vector<bool> used(names.size(), false);
    size_t literal_start = 0;
    size_t position = 0;
    while (true) {
        auto raw = text.find("__RAW_", position);
        auto filled = text.find("__TEMPLATE_", position);
        if (filled != std::string_view::npos && filled < raw)
            return Error::invalid_input("a split template takes only __RAW_ places");
        if (raw == std::string_view::npos)
            break;
        auto name_start = raw + 6;
        auto name_end = text.find("__", name_start);
        if (name_end == std::string_view::npos)
            return Error::invalid_input("a place of a split template is not closed");
        auto name = text.substr(name_start, name_end - name_start);
        size_t slot = 0;
        for (auto const& candidate : names) {
            if (candidate == name)
                break;
            ++slot;
        }
        if (slot == names.size())
            return Error::invalid_input("the split template has a place __RAW_" + std::string(name) + "__ that is given no value");
        used[slot] = true;
        result.m_literals.push_back({ literal_start, raw - literal_start });
        result.m_slots.push_back(slot);
        position = name_end + 2;
        literal_start = position;
    }
    result.m_literals.push_back({ literal_start, text.size() - literal_start });
    for (size_t index = 0; index < used.size(); ++index) {
        if (!used[index])
            return Error::invalid_input("the split template has no place __RAW_" + std::string(names.begin()[index]) + "__");
    }
    for (auto const& literal : result.m_literals)
        result.m_literal_bytes += literal.length;
    return result;
}

SplitTemplate SplitTemplate::of_embedded(std::string_view text, std::initializer_list<std::string_view> names)
{
    auto result = create(text, names);
    if (result.is_error())
        abort_start("an embedded page template does not fit its use: " + result.error().message());
    return result.release_value();
}

std::string SplitTemplate::fill(std::initializer_list<std::string_view> values) const
{
    auto const* value = values.begin();
    size_t length = m_literal_bytes;
    for (auto slot : m_slots)
        length += slot < values.size() ? value[slot].size() : 0;
    std::string script;
    script.reserve(length);
    script += literal(0);
    for (size_t index = 0; index < m_slots.size(); ++index) {
        if (m_slots[index] < values.size())
            script += value[m_slots[index]];
        script += literal(index + 1);
    }
    return script;
}

} // namespace casement
