#pragma once

// Splits a fuzz input into lines, so that seed files stay readable text: the
// targets that take more than one value read them one line each, the last
// value taking the rest of the input.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace casement::fuzz {

class TextInput {
public:
    TextInput(uint8_t const* data, size_t size)
        : m_rest(reinterpret_cast<char const*>(data), size)
    {
    }

    // The text up to the next "\n" (without it), or the rest when there is none.
    std::string_view line()
    {
        auto end = m_rest.find('\n');
        auto line = m_rest.substr(0, end);
        m_rest = end == std::string_view::npos ? std::string_view {} : m_rest.substr(end + 1);
        return line;
    }

    std::string_view rest() const { return m_rest; }
    bool empty() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

} // namespace casement::fuzz
