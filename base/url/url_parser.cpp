// The basic URL parser: the state machine that reads a URL string, with an
// optional base URL, into a Url, and the path handling it needs (dot
// segments, Windows drive letters).

#include "base/url.h"

#include "base/ascii.h"
#include "base/percent_encoding.h"
#include "base/url/code_points.h"
#include "base/url/host_parser.h"
#include "base/utf8.h"

#include <cstddef>
#include <utility>

namespace casement {

using url_internals::is_ascii_tab_or_newline;
using url_internals::is_c0_control_or_space;
using url_internals::kEndOfInput;
using url_internals::parse_host;

namespace {

std::string_view trim_c0_control_or_space(std::string_view input)
{
    while (!input.empty() && is_c0_control_or_space(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back()))
        input.remove_suffix(1);
    return input;
}

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view text)
{
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2)))
        return false;
    if (text.size() == 2)
        return true;
    char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// https://url.spec.whatwg.org/#single-dot-path-segment
// "." and ".." segments, also when their dots are written as "%2e".
bool is_single_dot_segment(std::string_view segment)
{
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") || equals_ignoring_ascii_case(segment, "%2e.")
        || equals_ignoring_ascii_case(segment, "%2e%2e");
}

} // namespace

// The state machine of the URL standard's basic URL parser, without state
// override. It walks the input byte by byte; `c()` is the byte at the
// pointer or `kEndOfInput`, and a state that "decreases the pointer" makes
// the next state see the same byte again.
class UrlParser {
public:
    // https://url.spec.whatwg.org/#concept-basic-url-parser
    static ErrorOr<Url> parse(std::string_view raw_input, Url const* base)
    {
        // The state machine acts only on ASCII code points; the bytes of all
        // others are percent-encoded or refused, and ill-formed UTF-8 stands
        // for U+FFFD, one per maximal ill-formed subsequence.
        std::string sanitised = utf8_lossy(raw_input);
        std::string input;
        input.reserve(sanitised.size());
        // 1.3. Remove any leading and trailing C0 control or space from input.
        // 3. Remove all ASCII tab or newline from input.
        for (char c : trim_c0_control_or_space(sanitised)) {
            if (!is_ascii_tab_or_newline(c))
                input += c;
        }
        // 4.-8. The state, buffer, flags and pointer start as members do.
        UrlParser parser(std::move(input), base);
        // 9. Keep running the state machine.
        TRY(parser.run());
        // 10. Return url.
        return std::move(parser.m_url);
    }

private:
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    UrlParser(std::string input, Url const* base)
        : m_input(std::move(input))
        , m_base(base)
    {
    }

    int c() const
    {
        if (m_pointer < 0 || static_cast<size_t>(m_pointer) >= m_input.size())
            return kEndOfInput;
        return static_cast<unsigned char>(m_input[static_cast<size_t>(m_pointer)]);
    }

    std::string_view remaining() const
    {
        auto start = static_cast<size_t>(m_pointer + 1);
        return start >= m_input.size() ? std::string_view() : std::string_view(m_input).substr(start);
    }

    // The input from the pointer on (the standard's "code point substring
    // from pointer to the end of input").
    std::string_view rest_from_pointer() const
    {
        auto start = static_cast<size_t>(m_pointer);
        return start >= m_input.size() ? std::string_view() : std::string_view(m_input).substr(start);
    }

    bool is_special() const { return Url::is_special_scheme(m_url.m_scheme); }
    bool is_backslash_in_special() const { return is_special() && c() == '\\'; }

    // https://url.spec.whatwg.org/#shorten-a-urls-path
    void shorten_path()
    {
        // 2. Let path be url's path.
        auto& path = m_url.m_path;
        // 3. If url's scheme is "file", path's size is 1, and path[0] is a
        //    normalized Windows drive letter, then return.
        if (m_url.m_scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0]))
            return;
        // 4. Remove path's last item, if any.
        if (!path.empty())
            path.pop_back();
    }

    void copy_authority_from_base()
    {
        m_url.m_username = m_base->m_username;
        m_url.m_password = m_base->m_password;
        m_url.m_host = m_base->m_host;
        m_url.m_port = m_base->m_port;
    }

    void start_query()
    {
        m_url.m_query = std::string();
        m_state = State::Query;
    }

    void start_fragment()
    {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    }

    // Step 9 of the basic URL parser: run the state of the pointer's code
    // point; if after a run the pointer points to the end of input, stop,
    // otherwise increase the pointer by 1 and go on. A pointer of -1 is the
    // scheme state's "start over", which reads the first code point next.
    ErrorOr<void> run()
    {
        while (true) {
            TRY(step());
            if (c() == kEndOfInput && m_pointer >= 0)
                return {};
            ++m_pointer;
        }
    }

    ErrorOr<void> step()
    {
        switch (m_state) {
        case State::SchemeStart:
            return scheme_start_state();
        case State::Scheme:
            return scheme_state();
        case State::NoScheme:
            return no_scheme_state();
        case State::SpecialRelativeOrAuthority:
            return special_relative_or_authority_state();
        case State::PathOrAuthority:
            return path_or_authority_state();
        case State::Relative:
            return relative_state();
        case State::RelativeSlash:
            return relative_slash_state();
        case State::SpecialAuthoritySlashes:
            return special_authority_slashes_state();
        case State::SpecialAuthorityIgnoreSlashes:
            return special_authority_ignore_slashes_state();
        case State::Authority:
            return authority_state();
        case State::Host:
            return host_state();
        case State::Port:
            return port_state();
        case State::File:
            return file_state();
        case State::FileSlash:
            return file_slash_state();
        case State::FileHost:
            return file_host_state();
        case State::PathStart:
            return path_start_state();
        case State::Path:
            return path_state();
        case State::OpaquePath:
            return opaque_path_state();
        case State::Query:
            return query_state();
        case State::Fragment:
            return fragment_state();
        }
        return Error::invalid_input("unreachable URL reader state");
    }

    // https://url.spec.whatwg.org/#scheme-start-state
    ErrorOr<void> scheme_start_state()
    {
        // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set
        //    state to scheme state.
        if (is_ascii_alpha(c())) {
            m_buffer += to_ascii_lower(static_cast<char>(c()));
            m_state = State::Scheme;
        }
        // 2. Otherwise, set state to no scheme state and decrease pointer by 1.
        else {
            m_state = State::NoScheme;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#scheme-state
    ErrorOr<void> scheme_state()
    {
        int ch = c();
        // 1. If c is an ASCII alphanumeric, "+", "-", or ".", append c,
        //    lowercased, to buffer.
        if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
            m_buffer += to_ascii_lower(static_cast<char>(ch));
            return {};
        }
        // 2. Otherwise, if c is ":", then:
        if (ch == ':') {
            // 2.2. Set url's scheme to buffer.
            // 2.4. Set buffer to the empty string.
            m_url.m_scheme = std::move(m_buffer);
            m_buffer.clear();
            // 2.5. If url's scheme is "file", set state to file state.
            if (m_url.m_scheme == "file") {
                m_state = State::File;
            }
            // 2.6. Otherwise, if url is special, base is non-null, and base's
            //      scheme is url's scheme, set state to special relative or
            //      authority state.
            else if (is_special() && m_base && m_base->m_scheme == m_url.m_scheme) {
                m_state = State::SpecialRelativeOrAuthority;
            }
            // 2.7. Otherwise, if url is special, set state to special
            //      authority slashes state.
            else if (is_special()) {
                m_state = State::SpecialAuthoritySlashes;
            }
            // 2.8. Otherwise, if remaining starts with "/", set state to path
            //      or authority state and increase pointer by 1.
            else if (remaining().starts_with('/')) {
                m_state = State::PathOrAuthority;
                ++m_pointer;
            }
            // 2.9. Otherwise, set url's path to the empty string and set state
            //      to opaque path state.
            else {
                m_url.m_has_opaque_path = true;
                m_url.m_path = { std::string() };
                m_state = State::OpaquePath;
            }
            return {};
        }
        // 3. Otherwise, set buffer to the empty string, state to no scheme
        //    state, and start over (from the first code point in input): the
        //    whole input is read again as relative.
        m_buffer.clear();
        m_state = State::NoScheme;
        m_pointer = -1;
        return {};
    }

    // https://url.spec.whatwg.org/#no-scheme-state
    ErrorOr<void> no_scheme_state()
    {
        // 1. If base is null, or base has an opaque path and c is not "#",
        //    return failure.
        if (!m_base || (m_base->m_has_opaque_path && c() != '#'))
            return Error::invalid_input("relative URL without a base");
        // 2. Otherwise, if base has an opaque path and c is "#", take base's
        //    scheme, path and query, set url's fragment to the empty string
        //    and state to fragment state.
        if (m_base->m_has_opaque_path) {
            m_url.m_scheme = m_base->m_scheme;
            m_url.m_path = m_base->m_path;
            m_url.m_has_opaque_path = true;
            m_url.m_query = m_base->m_query;
            start_fragment();
        }
        // 3. Otherwise, if base's scheme is not "file", set state to relative
        //    state and decrease pointer by 1.
        else if (m_base->m_scheme != "file") {
            m_state = State::Relative;
            --m_pointer;
        }
        // 4. Otherwise, set state to file state and decrease pointer by 1.
        else {
            m_state = State::File;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#special-relative-or-authority-state
    ErrorOr<void> special_relative_or_authority_state()
    {
        // 1. If c is "/" and remaining starts with "/", then set state to
        //    special authority ignore slashes state and increase pointer by 1.
        if (c() == '/' && remaining().starts_with('/')) {
            m_state = State::SpecialAuthorityIgnoreSlashes;
            ++m_pointer;
        }
        // 2. Otherwise, set state to relative state and decrease pointer by 1.
        else {
            m_state = State::Relative;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#path-or-authority-state
    ErrorOr<void> path_or_authority_state()
    {
        // 1. If c is "/", then set state to authority state.
        if (c() == '/') {
            m_state = State::Authority;
        }
        // 2. Otherwise, set state to path state, and decrease pointer by 1.
        else {
            m_state = State::Path;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#relative-state
    ErrorOr<void> relative_state()
    {
        // 2. Set url's scheme to base's scheme.
        m_url.m_scheme = m_base->m_scheme;
        // 3. If c is "/", then set state to relative slash state.
        // 4. Otherwise, if url is special and c is "\", set state to relative
        //    slash state.
        if (c() == '/' || is_backslash_in_special()) {
            m_state = State::RelativeSlash;
            return {};
        }
        // 5.1. Set url's username, password, host, port, path and query to
        //      base's.
        copy_authority_from_base();
        m_url.m_path = m_base->m_path;
        m_url.m_query = m_base->m_query;
        // 5.2. If c is "?", then set url's query to the empty string, and
        //      state to query state.
        if (c() == '?') {
            start_query();
        }
        // 5.3. Otherwise, if c is "#", set url's fragment to the empty string
        //      and state to fragment state.
        else if (c() == '#') {
            start_fragment();
        }
        // 5.4. Otherwise, if c is not the EOF code point: set url's query to
        //      null, shorten url's path, set state to path state and decrease
        //      pointer by 1.
        else if (c() != kEndOfInput) {
            m_url.m_query.reset();
            shorten_path();
            m_state = State::Path;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#relative-slash-state
    ErrorOr<void> relative_slash_state()
    {
        // 1. If url is special and c is "/" or "\", then set state to special
        //    authority ignore slashes state.
        if (is_special() && (c() == '/' || c() == '\\')) {
            m_state = State::SpecialAuthorityIgnoreSlashes;
        }
        // 2. Otherwise, if c is "/", then set state to authority state.
        else if (c() == '/') {
            m_state = State::Authority;
        }
        // 3. Otherwise, set url's username, password, host and port to base's,
        //    state to path state, and then, decrease pointer by 1.
        else {
            copy_authority_from_base();
            m_state = State::Path;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#special-authority-slashes-state
    ErrorOr<void> special_authority_slashes_state()
    {
        // 1. If c is "/" and remaining starts with "/", then set state to
        //    special authority ignore slashes state and increase pointer by 1.
        // 2. Otherwise, set state to special authority ignore slashes state
        //    and decrease pointer by 1.
        m_state = State::SpecialAuthorityIgnoreSlashes;
        if (c() == '/' && remaining().starts_with('/'))
            ++m_pointer;
        else
            --m_pointer;
        return {};
    }

    // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
    ErrorOr<void> special_authority_ignore_slashes_state()
    {
        // 1. If c is neither "/" nor "\", then set state to authority state
        //    and decrease pointer by 1.
        if (c() != '/' && c() != '\\') {
            m_state = State::Authority;
            --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#authority-state
    ErrorOr<void> authority_state()
    {
        int ch = c();
        // 1. If c is "@", then:
        if (ch == '@') {
            // 1.2. If atSignSeen is true, then prepend "%40" to buffer.
            if (m_at_sign_seen)
                m_buffer.insert(0, "%40");
            // 1.3. Set atSignSeen to true.
            m_at_sign_seen = true;
            // 1.4. For each codePoint in buffer:
            for (char byte : m_buffer) {
                // 1.4.1. If codePoint is ":" and passwordTokenSeen is false,
                //        then set passwordTokenSeen to true and continue.
                if (byte == ':' && !m_password_token_seen) {
                    m_password_token_seen = true;
                    continue;
                }
                // 1.4.2. Let encodedCodePoints be codePoint UTF-8
                //        percent-encoded using the userinfo percent-encode set.
                // 1.4.3. If passwordTokenSeen is true, then append it to url's
                //        password.
                // 1.4.4. Otherwise, append it to url's username.
                auto& target = m_password_token_seen ? m_url.m_password : m_url.m_username;
                append_percent_encoded(target, std::string_view(&byte, 1), PercentEncodeSet::Userinfo);
            }
            // 1.5. Set buffer to the empty string.
            m_buffer.clear();
            return {};
        }
        // 2. Otherwise, if c is the EOF code point, "/", "?", or "#", or url
        //    is special and c is "\", then:
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            // 2.1. If atSignSeen is true and buffer is the empty string,
            //      return failure.
            if (m_at_sign_seen && m_buffer.empty())
                return Error::invalid_input("credentials without a host");
            // 2.2. Decrease pointer by buffer's code point length + 1, set
            //      buffer to the empty string, and set state to host state:
            //      the text after the last "@" is read again as the host.
            m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
            m_buffer.clear();
            m_state = State::Host;
            return {};
        }
        // 3. Otherwise, append c to buffer.
        m_buffer += static_cast<char>(ch);
        return {};
    }

    // https://url.spec.whatwg.org/#host-state
    ErrorOr<void> host_state()
    {
        int ch = c();
        // 2. Otherwise, if c is ":" and insideBrackets is false:
        if (ch == ':' && !m_inside_brackets) {
            // 2.1. If buffer is the empty string, return failure.
            if (m_buffer.empty())
                return Error::invalid_input("missing host before the port");
            // 2.3. Let host be the result of host parsing buffer with url is
            //      not special.
            // 2.4. If host is failure, then return failure.
            // 2.5. Set url's host to host, buffer to the empty string, and
            //      state to port state.
            m_url.m_host = TRY(parse_host(m_buffer, !is_special()));
            m_buffer.clear();
            m_state = State::Port;
            return {};
        }
        // 3. Otherwise, if c is the EOF code point, "/", "?", or "#", or url
        //    is special and c is "\", then decrease pointer by 1, and:
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            --m_pointer;
            // 3.1. If url is special and buffer is the empty string, return
            //      failure.
            if (is_special() && m_buffer.empty())
                return Error::invalid_input("missing host");
            // 3.3. Let host be the result of host parsing buffer with url is
            //      not special.
            // 3.4. If host is failure, then return failure.
            // 3.5. Set url's host to host, buffer to the empty string, and
            //      state to path start state.
            m_url.m_host = TRY(parse_host(m_buffer, !is_special()));
            m_buffer.clear();
            m_state = State::PathStart;
            return {};
        }
        // 4. Otherwise:
        // 4.1. If c is "[", then set insideBrackets to true.
        if (ch == '[')
            m_inside_brackets = true;
        // 4.2. If c is "]", then set insideBrackets to false.
        if (ch == ']')
            m_inside_brackets = false;
        // 4.3. Append c to buffer.
        m_buffer += static_cast<char>(ch);
        return {};
    }

    // https://url.spec.whatwg.org/#port-state
    ErrorOr<void> port_state()
    {
        int ch = c();
        // 1. If c is an ASCII digit, append c to buffer. The value is kept
        //    instead of the digits: leading zeros are allowed, so only the
        //    value is bounded.
        if (is_ascii_digit(ch)) {
            m_port_value = m_port_value * 10 + static_cast<uint32_t>(ch - '0');
            // 2.1.2. If port is not a 16-bit unsigned integer, return failure
            //        (checked as each digit arrives).
            if (m_port_value > 65535)
                return Error::invalid_input("port is out of range");
            m_port_seen = true;
            return {};
        }
        // 2. Otherwise, if c is the EOF code point, "/", "?", or "#", or url
        //    is special and c is "\", then:
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            // 2.1. If buffer is not the empty string:
            if (m_port_seen) {
                // 2.1.3. Set url's port to null, if port is url's scheme's
                //        default port; otherwise to port.
                auto port = static_cast<uint16_t>(m_port_value);
                if (Url::default_port_for_scheme(m_url.m_scheme) == port)
                    m_url.m_port.reset();
                else
                    m_url.m_port = port;
            }
            // 2.3. Set state to path start state and decrease pointer by 1.
            m_state = State::PathStart;
            --m_pointer;
            return {};
        }
        // 3. Otherwise, return failure.
        return Error::invalid_input("port is not a number");
    }

    // https://url.spec.whatwg.org/#file-state
    ErrorOr<void> file_state()
    {
        // 1. Set url's scheme to "file".
        m_url.m_scheme = "file";
        // 2. Set url's host to the empty string.
        m_url.m_host = std::string();
        // 3. If c is "/" or "\", then set state to file slash state.
        if (c() == '/' || c() == '\\') {
            m_state = State::FileSlash;
            return {};
        }
        // 4. Otherwise, if base is non-null and base's scheme is "file":
        if (m_base && m_base->m_scheme == "file") {
            // 4.1. Set url's host to base's host, url's path to a clone of
            //      base's path, and url's query to base's query.
            m_url.m_host = m_base->m_host;
            m_url.m_path = m_base->m_path;
            m_url.m_query = m_base->m_query;
            // 4.2. If c is "?", then set url's query to the empty string and
            //      state to query state.
            if (c() == '?') {
                start_query();
            }
            // 4.3. Otherwise, if c is "#", set url's fragment to the empty
            //      string and state to fragment state.
            else if (c() == '#') {
                start_fragment();
            }
            // 4.4. Otherwise, if c is not the EOF code point:
            else if (c() != kEndOfInput) {
                // 4.4.1. Set url's query to null.
                m_url.m_query.reset();
                // 4.4.2. If the rest of the input does not start with a
                //        Windows drive letter, then shorten url's path.
                if (!starts_with_windows_drive_letter(rest_from_pointer()))
                    shorten_path();
                // 4.4.3. Otherwise, set url's path to « ».
                else
                    m_url.m_path.clear();
                // 4.4.4. Set state to path state and decrease pointer by 1.
                m_state = State::Path;
                --m_pointer;
            }
            return {};
        }
        // 5. Otherwise, set state to path state, and decrease pointer by 1.
        m_state = State::Path;
        --m_pointer;
        return {};
    }

    // https://url.spec.whatwg.org/#file-slash-state
    ErrorOr<void> file_slash_state()
    {
        // 1. If c is "/" or "\", then set state to file host state.
        if (c() == '/' || c() == '\\') {
            m_state = State::FileHost;
            return {};
        }
        // 2. Otherwise:
        // 2.1. If base is non-null and base's scheme is "file", then:
        if (m_base && m_base->m_scheme == "file") {
            // 2.1.1. Set url's host to base's host.
            m_url.m_host = m_base->m_host;
            // 2.1.2. If the rest of the input does not start with a Windows
            //        drive letter and base's path[0] is a normalized Windows
            //        drive letter, then append base's path[0] to url's path.
            if (!starts_with_windows_drive_letter(rest_from_pointer()) && !m_base->m_path.empty()
                && is_normalized_windows_drive_letter(m_base->m_path[0]))
                m_url.m_path.push_back(m_base->m_path[0]);
        }
        // 2.2. Set state to path state, and decrease pointer by 1.
        m_state = State::Path;
        --m_pointer;
        return {};
    }

    // https://url.spec.whatwg.org/#file-host-state
    ErrorOr<void> file_host_state()
    {
        int ch = c();
        // 1. If c is the EOF code point, "/", "\", "?", or "#", then decrease
        //    pointer by 1 and then:
        if (ch == kEndOfInput || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
            --m_pointer;
            // 1.1. If buffer is a Windows drive letter, set state to path
            //      state: "file://C:/" names a drive, not a host, so the
            //      buffer is kept and becomes the first path segment.
            if (is_windows_drive_letter(m_buffer)) {
                m_state = State::Path;
            }
            // 1.2. Otherwise, if buffer is the empty string, set url's host
            //      to the empty string and state to path start state.
            else if (m_buffer.empty()) {
                m_url.m_host = std::string();
                m_state = State::PathStart;
            }
            // 1.3. Otherwise:
            else {
                // 1.3.1. Let host be the result of host parsing buffer with
                //        url is not special.
                // 1.3.2. If host is failure, then return failure.
                auto host = TRY(parse_host(m_buffer, !is_special()));
                // 1.3.3. If host is "localhost", then set host to the empty
                //        string.
                if (host == "localhost")
                    host.clear();
                // 1.3.4. Set url's host to host.
                m_url.m_host = std::move(host);
                // 1.3.6. Set buffer to the empty string and state to path
                //        start state.
                m_buffer.clear();
                m_state = State::PathStart;
            }
            return {};
        }
        // 2. Otherwise, append c to buffer.
        m_buffer += static_cast<char>(ch);
        return {};
    }

    // https://url.spec.whatwg.org/#path-start-state
    ErrorOr<void> path_start_state()
    {
        int ch = c();
        // 1. If url is special: set state to path state, and if c is neither
        //    "/" nor "\", decrease pointer by 1.
        if (is_special()) {
            m_state = State::Path;
            if (ch != '/' && ch != '\\')
                --m_pointer;
        }
        // 2. Otherwise, if c is "?", set url's query to the empty string and
        //    state to query state.
        else if (ch == '?') {
            start_query();
        }
        // 3. Otherwise, if c is "#", set url's fragment to the empty string
        //    and state to fragment state.
        else if (ch == '#') {
            start_fragment();
        }
        // 4. Otherwise, if c is not the EOF code point: set state to path
        //    state, and if c is not "/", decrease pointer by 1.
        else if (ch != kEndOfInput) {
            m_state = State::Path;
            if (ch != '/')
                --m_pointer;
        }
        return {};
    }

    // https://url.spec.whatwg.org/#path-state
    ErrorOr<void> path_state()
    {
        int ch = c();
        bool is_slash = ch == '/' || is_backslash_in_special();
        // 1. If c is the EOF code point or "/", or url is special and c is
        //    "\", or c is "?" or "#", then:
        if (ch == kEndOfInput || is_slash || ch == '?' || ch == '#') {
            // 1.2. If buffer is a double-dot URL path segment, then shorten
            //      url's path, and if c is not a slash, append the empty
            //      string to url's path.
            if (is_double_dot_segment(m_buffer)) {
                shorten_path();
                if (!is_slash)
                    m_url.m_path.emplace_back();
            }
            // 1.3. Otherwise, if buffer is a single-dot URL path segment and c
            //      is not a slash, append the empty string to url's path.
            else if (is_single_dot_segment(m_buffer)) {
                if (!is_slash)
                    m_url.m_path.emplace_back();
            }
            // 1.4. Otherwise, if buffer is not a single-dot URL path segment:
            else {
                // 1.4.1. If url's scheme is "file", url's path is empty, and
                //        buffer is a Windows drive letter, then replace the
                //        second code point in buffer with ":".
                if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer))
                    m_buffer[1] = ':';
                // 1.4.2. Append buffer to url's path.
                m_url.m_path.push_back(std::move(m_buffer));
            }
            // 1.5. Set buffer to the empty string.
            m_buffer.clear();
            // 1.6. If c is "?", then set url's query to the empty string and
            //      state to query state.
            if (ch == '?')
                start_query();
            // 1.7. If c is "#", then set url's fragment to the empty string
            //      and state to fragment state.
            else if (ch == '#')
                start_fragment();
            return {};
        }
        // 2. Otherwise:
        // 2.3. UTF-8 percent-encode c using the path percent-encode set and
        //      append the result to buffer.
        char byte = static_cast<char>(ch);
        append_percent_encoded(m_buffer, std::string_view(&byte, 1), PercentEncodeSet::Path);
        return {};
    }

    // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
    // (the opaque path state)
    ErrorOr<void> opaque_path_state()
    {
        int ch = c();
        auto& path = m_url.m_path[0];
        // 1. If c is "?", then set url's query to the empty string and state
        //    to query state.
        if (ch == '?') {
            start_query();
        }
        // 2. Otherwise, if c is "#", then set url's fragment to the empty
        //    string and state to fragment state.
        else if (ch == '#') {
            start_fragment();
        }
        // 3. Otherwise, if c is U+0020 SPACE: append "%20" to url's path if
        //    remaining starts with "?" or "#", otherwise a space. So the path
        //    never ends in a bare space and the URL reads back the same.
        else if (ch == ' ') {
            auto rest = remaining();
            path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
        }
        // 4. Otherwise, if c is not the EOF code point: UTF-8 percent-encode c
        //    using the C0 control percent-encode set and append the result to
        //    url's path.
        else if (ch != kEndOfInput) {
            char byte = static_cast<char>(ch);
            append_percent_encoded(path, std::string_view(&byte, 1), PercentEncodeSet::C0Control);
        }
        return {};
    }

    // https://url.spec.whatwg.org/#query-state
    ErrorOr<void> query_state()
    {
        int ch = c();
        // 2. If c is "#" or the EOF code point, then:
        if (ch == '#' || ch == kEndOfInput) {
            // 2.1. Let queryPercentEncodeSet be the special-query
            //      percent-encode set if url is special; otherwise the query
            //      percent-encode set.
            auto set = is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
            // 2.2. Percent-encode buffer with queryPercentEncodeSet (always
            //      UTF-8 here) and append the result to url's query.
            append_percent_encoded(*m_url.m_query, m_buffer, set);
            // 2.3. Set buffer to the empty string.
            m_buffer.clear();
            // 2.4. If c is "#", then set url's fragment to the empty string
            //      and state to fragment state.
            if (ch == '#')
                start_fragment();
            return {};
        }
        // 3. Otherwise, if c is not the EOF code point: append c to buffer.
        m_buffer += static_cast<char>(ch);
        return {};
    }

    // https://url.spec.whatwg.org/#fragment-state
    ErrorOr<void> fragment_state()
    {
        int ch = c();
        // 1. If c is not the EOF code point: UTF-8 percent-encode c using the
        //    fragment percent-encode set and append the result to url's
        //    fragment.
        if (ch != kEndOfInput) {
            char byte = static_cast<char>(ch);
            append_percent_encoded(*m_url.m_fragment, std::string_view(&byte, 1), PercentEncodeSet::Fragment);
        }
        return {};
    }

    std::string m_input;
    Url const* m_base { nullptr };
    Url m_url;
    State m_state { State::SchemeStart };
    std::ptrdiff_t m_pointer { 0 };
    std::string m_buffer;
    bool m_at_sign_seen { false };
    bool m_inside_brackets { false };
    bool m_password_token_seen { false };
    uint32_t m_port_value { 0 };
    bool m_port_seen { false };
};

ErrorOr<Url> Url::parse(std::string_view input, Url const* base)
{
    return UrlParser::parse(input, base);
}

} // namespace casement
