// The serialisations of a URL: the whole URL (href), its origin, and the
// components the URL API reads.

#include "base/url.h"

#include <string>

namespace casement {

// https://url.spec.whatwg.org/#concept-url-serializer
// (without exclude fragment), which is also the href getter's result.
std::string Url::href() const
{
    // 1. Let output be url's scheme and ":" concatenated.
    std::string output = m_scheme + ":";
    // 2. If url's host is non-null:
    if (m_host) {
        // 2.1. Append "//" to output.
        output += "//";
        // 2.2. If url includes credentials, then append url's username, ":"
        //      and url's password if that is not the empty string, and "@".
        if (!m_username.empty() || !m_password.empty()) {
            output += m_username;
            if (!m_password.empty())
                output += ":" + m_password;
            output += "@";
        }
        // 2.3. Append url's host, serialized, to output.
        // 2.4. If url's port is non-null, append ":" and the port.
        output += host();
    }
    // 3. If url's host is null, url does not have an opaque path, url's
    //    path's size is greater than 1, and url's path[0] is the empty
    //    string, then append "/." to output: without it the path would read
    //    back as "//" and an authority.
    else if (!m_has_opaque_path && m_path.size() > 1 && m_path[0].empty()) {
        output += "/.";
    }
    // 4. Append the result of URL path serializing url to output.
    output += pathname();
    // 5. If url's query is non-null, append "?", followed by url's query.
    if (m_query)
        output += "?" + *m_query;
    // 6. If url's fragment is non-null, append "#", followed by url's
    //    fragment.
    if (m_fragment)
        output += "#" + *m_fragment;
    // 7. Return output.
    return output;
}

// https://url.spec.whatwg.org/#dom-url-origin
// The serialisation of https://url.spec.whatwg.org/#concept-url-origin,
// switching on url's scheme; an opaque origin serialises as "null".
std::string Url::origin() const
{
    // "blob":
    if (m_scheme == "blob") {
        // 2. Let pathURL be the result of parsing the result of URL path
        //    serializing url.
        auto inner = Url::parse(pathname());
        // 3. If pathURL is failure, then return a new opaque origin.
        // 4. If pathURL's scheme is "http" or "https", then return pathURL's
        //    origin. ("file", which the standard also lists, has an opaque
        //    origin here.)
        if (!inner.is_error() && (inner.value().m_scheme == "http" || inner.value().m_scheme == "https"))
            return inner.value().origin();
        // 5. Return a new opaque origin.
        return "null";
    }
    // "ftp", "http", "https", "ws", "wss": return the tuple origin (url's
    // scheme, url's host, url's port, null).
    if (m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" || m_scheme == "wss" || m_scheme == "ftp")
        return m_scheme + "://" + host();
    // "file" and otherwise: return a new opaque origin.
    return "null";
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const
{
    return m_scheme + ":";
}

// https://url.spec.whatwg.org/#dom-url-host
// The host is kept serialised, so the host serializer has nothing left to do.
std::string Url::host() const
{
    // 2. If url's host is null, then return the empty string.
    if (!m_host)
        return {};
    // 3. If url's port is null, return url's host, serialized.
    if (!m_port)
        return *m_host;
    // 4. Return url's host, serialized, followed by ":" and url's port,
    //    serialized.
    return *m_host + ":" + std::to_string(*m_port);
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string const& Url::hostname() const
{
    static std::string const no_host;
    return m_host ? *m_host : no_host;
}

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port() const
{
    return m_port ? std::to_string(*m_port) : std::string();
}

// https://url.spec.whatwg.org/#url-path-serializer
// (the pathname getter's result)
std::string Url::pathname() const
{
    // 1. If url has an opaque path, then return url's path.
    if (m_has_opaque_path)
        return m_path.empty() ? std::string() : m_path[0];
    // 2. Let output be the empty string.
    std::string output;
    // 3. For each segment of url's path: append "/" followed by segment to
    //    output.
    for (auto const& segment : m_path) {
        output += '/';
        output += segment;
    }
    // 4. Return output.
    return output;
}

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const
{
    return (m_query && !m_query->empty()) ? "?" + *m_query : std::string();
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const
{
    return (m_fragment && !m_fragment->empty()) ? "#" + *m_fragment : std::string();
}

} // namespace casement
