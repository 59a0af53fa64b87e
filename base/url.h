#pragma once

// A URL reader following the WHATWG URL standard for special schemes (http,
// https, ws, wss, ftp, file) and opaque schemes, with ASCII host names.
// Internationalised (non-ASCII) domain names are refused with an error rather
// than mapped. The stages it is built from live in base/url/.

#include "base/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

class Url {
public:
    // Parses `input` against an optional base URL, as the URL constructor of a
    // web page does. Fails with a short message naming the validation failure.
    static ErrorOr<Url> parse(std::string_view input, Url const* base = nullptr);

    // The serialisations of the standard's URL API, e.g. protocol() == "https:".
    std::string href() const;
    std::string origin() const; // "null" for opaque origins
    std::string protocol() const;
    std::string const& username() const { return m_username; }
    std::string const& password() const { return m_password; }
    std::string host() const; // hostname plus ":" port when a port is set
    // The serialised host, or an empty text when there is none; held by the
    // address, so reading it costs no copy.
    std::string const& hostname() const;
    std::string port() const; // "" when absent or the scheme's default
    std::string pathname() const;
    std::string search() const; // "" or "?" + query
    std::string hash() const; // "" or "#" + fragment

    std::string const& scheme() const { return m_scheme; } // without ":"
    std::optional<uint16_t> port_number() const { return m_port; }
    // The port, or the scheme's default port when none is given.
    std::optional<uint16_t> port_or_default() const;
    bool is_special() const;
    bool has_opaque_path() const { return m_has_opaque_path; }
    bool has_host() const { return m_host.has_value(); }
    std::optional<std::string> const& query() const { return m_query; }
    std::optional<std::string> const& fragment() const { return m_fragment; }
    std::vector<std::string> const& path_segments() const { return m_path; }

    static std::optional<uint16_t> default_port_for_scheme(std::string_view scheme);
    static bool is_special_scheme(std::string_view scheme);

    bool operator==(Url const& other) const { return href() == other.href(); }

private:
    friend class UrlParser;

    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::optional<std::string> m_host; // serialised host (IPv6 with brackets)
    std::optional<uint16_t> m_port;
    std::vector<std::string> m_path; // one entry holding the whole path when opaque
    bool m_has_opaque_path { false };
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace casement
