#pragma once

// A window or web-view label pattern of a grant, in shell wildcard syntax.
// The compiled form is immutable and shared by the copies of a grant, so
// copying a grant out of the table stays cheap.

#include "base/error.h"
#include "base/shell_glob.h"

#include <memory>
#include <string>
#include <string_view>

namespace casement {

class LabelPattern {
public:
    static ErrorOr<LabelPattern> compile(std::string_view source);

    std::string const& source() const { return m_glob->source(); }
    // The whole label must match; letter case counts.
    bool matches(std::string_view label) const { return m_glob->matches(label); }

private:
    explicit LabelPattern(std::shared_ptr<ShellGlob const> glob)
        : m_glob(std::move(glob))
    {
    }

    std::shared_ptr<ShellGlob const> m_glob;
};

} // namespace casement
