#pragma once

// Semantic Versioning 2.0.0 versions: parsing, text form and precedence.

#include "base/error.h"

#include <compare>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

class SemanticVersion {
public:
    // Accepts exactly the grammar of Semantic Versioning 2.0.0. Numeric parts
    // are kept as their digit text, so arbitrarily large numbers are valid.
    static ErrorOr<SemanticVersion> parse(std::string_view text);

    std::string const& major() const { return m_major; }
    std::string const& minor() const { return m_minor; }
    std::string const& patch() const { return m_patch; }
    std::vector<std::string> const& pre_release() const { return m_pre_release; }
    std::vector<std::string> const& build_metadata() const { return m_build; }

    std::string to_string() const;

    // Precedence; build metadata does not take part.
    std::strong_ordering operator<=>(SemanticVersion const& other) const;
    bool operator==(SemanticVersion const& other) const { return (*this <=> other) == 0; }

private:
    std::string m_major;
    std::string m_minor;
    std::string m_patch;
    std::vector<std::string> m_pre_release;
    std::vector<std::string> m_build;
};

} // namespace casement
