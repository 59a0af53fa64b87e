#pragma once

// A remote origin a grant admits, written as URL pattern text
// ("https://app.example.com"). The text is kept verbatim; the compiled
// pattern is immutable and shared by every copy of the grant that uses it.

#include "base/error.h"
#include "base/url.h"
#include "base/url_pattern.h"

#include <memory>
#include <string>
#include <string_view>

namespace casement {

class OriginPattern {
public:
    // Reads `source` as a URL pattern constructor string. Unless the text
    // says otherwise, only the scheme's default port matches and any path,
    // query and fragment do.
    static ErrorOr<OriginPattern> compile(std::string_view source);

    std::string const& source() const { return m_compiled->source; }
    UrlPattern const& pattern() const { return m_compiled->pattern; }

    bool test(Url const& requesting_url) const { return m_compiled->pattern.test(requesting_url); }

private:
    struct Compiled {
        std::string source;
        UrlPattern pattern;
    };

    explicit OriginPattern(std::shared_ptr<Compiled const> compiled)
        : m_compiled(std::move(compiled))
    {
    }

    std::shared_ptr<Compiled const> m_compiled;
};

} // namespace casement
