#include "bridge/dispatch/invocation.h"

#include <algorithm>
#include <array>

namespace casement {

namespace {

// Every header lookup of every call compares names, so letter case is folded
// through a table rather than with branches per character.
constexpr std::array<unsigned char, 256> kAsciiLowerCase = [] {
    std::array<unsigned char, 256> table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return table;
}();

} // namespace

bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const
{
    size_t length = std::min(a.size(), b.size());
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = kAsciiLowerCase[static_cast<unsigned char>(a[i])];
        unsigned char y = kAsciiLowerCase[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool header_names_equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (kAsciiLowerCase[static_cast<unsigned char>(a[i])] != kAsciiLowerCase[static_cast<unsigned char>(b[i])])
            return false;
    }
    return true;
}

} // namespace casement
