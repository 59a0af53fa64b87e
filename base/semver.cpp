/*
 * Reads, writes and orders semantic versions. `parse` cuts the text from the right, first build
 * metadata, then pre-release, then the three numbers, and checks each piece with the helpers above
 * it. Numbers stay digit text throughout, and the comparison relies on the parser having refused
 * leading zeros.
 */
#include "base/semver.h"

#include "base/ascii.h"

#include <algorithm>

namespace casement {

namespace {

bool is_identifier_char(char c)
{
    return is_ascii_alphanumeric(c) || c == '-';
}
bool all_digits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), is_ascii_digit);
}

// Accepts "0" but refuses "01" and empty text; `what` only names the part in the message.
ErrorOr<std::string> parse_numeric(std::string_view part, char const* what)
{
    if (part.empty() || !all_digits(part))
        return Error::invalid_input(std::string(what) + " version is not a number");
    if (part.size() > 1 && part[0] == '0')
        return Error::invalid_input(std::string(what) + " version has a leading zero");
    return std::string(part);
}

// The flag is set for pre-release text only: "01" fails there, while "0a" passes because it is not
// all digits, and build metadata may hold "001".
ErrorOr<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_without_leading_zero)
{
    std::vector<std::string> identifiers;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        // After a trailing dot `start` equals the text size, which `substr` allows; it gives an
        // empty identifier, so "a." is refused.
        std::string_view identifier = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (identifier.empty())
            return Error::invalid_input("empty identifier");
        if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_char))
            return Error::invalid_input("identifier holds a character other than [0-9A-Za-z-]");
        if (numeric_without_leading_zero && identifier.size() > 1 && identifier[0] == '0' && all_digits(identifier))
            return Error::invalid_input("numeric pre-release identifier has a leading zero");
        identifiers.emplace_back(identifier);
        if (dot == std::string_view::npos)
            return identifiers;
        start = dot + 1;
    }
}

// Without leading zeros the longer text is the larger number, so "10" beats "9" on length; equal
// lengths compare digit by digit. No conversion is made, so nothing can overflow.
std::strong_ordering compare_numeric_text(std::string const& a, std::string const& b)
{
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

std::string join(std::vector<std::string> const& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '.';
        out += parts[i];
    }
    return out;
}

} // namespace

ErrorOr<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    // The "+" is cut off before the "-" is looked for, because build metadata may hold dashes:
    // "1.0.0+a-b" has no pre-release part.
    size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        version.m_build = TRY(parse_identifiers(text.substr(plus + 1), false));
        text = text.substr(0, plus);
    }
    size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        version.m_pre_release = TRY(parse_identifiers(text.substr(dash + 1), true));
        text = text.substr(0, dash);
    }
    size_t first_dot = text.find('.');
    size_t second_dot = first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos)
        return Error::invalid_input("version needs major.minor.patch");
    version.m_major = TRY(parse_numeric(text.substr(0, first_dot), "major"));
    version.m_minor = TRY(parse_numeric(text.substr(first_dot + 1, second_dot - first_dot - 1), "minor"));
    version.m_patch = TRY(parse_numeric(text.substr(second_dot + 1), "patch"));
    return version;
}

std::string SemanticVersion::to_string() const
{
    std::string out = m_major + '.' + m_minor + '.' + m_patch;
    if (!m_pre_release.empty())
        out += '-' + join(m_pre_release);
    if (!m_build.empty())
        out += '+' + join(m_build);
    return out;
}

std::strong_ordering SemanticVersion::operator<=>(SemanticVersion const& other) const
{
    // Pairs of pointers avoid copying the strings; the first part that differs decides.
    for (auto [a, b] : { std::pair { &m_major, &other.m_major }, { &m_minor, &other.m_minor }, { &m_patch, &other.m_patch } }) {
        if (auto order = compare_numeric_text(*a, *b); order != 0)
            return order;
    }
    // A version with pre-release identifiers ranks below the same version without.
    if (m_pre_release.empty() != other.m_pre_release.empty())
        return m_pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    // Identifiers are compared pairwise over the shared length. Numeric ones compare as numbers
    // and rank below textual ones, so "1.0.0-2" < "1.0.0-10" < "1.0.0-a".
    size_t common = std::min(m_pre_release.size(), other.m_pre_release.size());
    for (size_t i = 0; i < common; ++i) {
        auto const& a = m_pre_release[i];
        auto const& b = other.m_pre_release[i];
        bool a_numeric = all_digits(a);
        bool b_numeric = all_digits(b);
        std::strong_ordering order = std::strong_ordering::equal;
        if (a_numeric && b_numeric)
            order = compare_numeric_text(a, b);
        else if (a_numeric != b_numeric)
            order = a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
        else
            order = a.compare(b) <=> 0;
        if (order != 0)
            return order;
    }
    // All shared identifiers were equal, so the longer list wins: "1.0.0-a" < "1.0.0-a.1". Two
    // empty lists compare equal.
    return m_pre_release.size() <=> other.m_pre_release.size();
}

} // namespace casement
