// The constructor-string parser of URL Patterns, a state machine over the
// lenient tokens of the string.

#include "base/url_pattern/constructor_string_parser.h"

#include "base/url_pattern/canonicalization.h"
#include "base/url_pattern/matching.h"
#include "base/url_pattern/pattern_parser.h"
#include "base/url_pattern/text.h"
#include "base/url_pattern/tokenizer.h"

#include <vector>

namespace casement::url_pattern_internals {

namespace {

class ConstructorStringParser {
public:
    explicit ConstructorStringParser(std::string_view input)
        : m_input(input)
    {
    }

    // https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
    ErrorOr<UrlPatternInit> parse()
    {
        // 1. Let parser's token list be the result of tokenizing input
        //    leniently.
        m_tokens = TRY(tokenize(m_input, TokenizePolicy::Lenient));
        // 2. While parser's token index is less than its token list's size:
        while (m_token_index < m_tokens.size()) {
            // 2.1. Set parser's token increment to 1.
            m_token_increment = 1;
            // 2.2. If the token at the token index is the "end" token:
            if (m_tokens[m_token_index].type == TokenType::End) {
                // 2.2.1. If parser's state is "init":
                if (m_state == State::Init) {
                    // No protocol: a relative pattern, beginning with the
                    // hash, the search or (most often) the pathname.
                    rewind();
                    if (is_hash_prefix())
                        change_state(State::Hash, 1);
                    else if (is_search_prefix())
                        change_state(State::Search, 1);
                    else
                        change_state(State::Pathname, 0);
                    m_token_index += m_token_increment;
                    continue;
                }
                // 2.2.2. If parser's state is "authority":
                if (m_state == State::Authority) {
                    // No "@": there is no user information.
                    rewind_and_set_state(State::Hostname);
                    m_token_index += m_token_increment;
                    continue;
                }
                // 2.2.3. Run change state given "done" and 0.
                // 2.2.4. Break.
                change_state(State::Done, 0);
                break;
            }
            // 2.3. If the token is a group open:
            if (is_group_open()) {
                // No component boundary lies inside a "{...}" group.
                ++m_group_depth;
                m_token_index += m_token_increment;
                continue;
            }
            // 2.4. If parser's group depth is greater than 0: leave the group
            //      at its close, skip every other token.
            if (m_group_depth > 0) {
                if (is_group_close()) {
                    --m_group_depth;
                } else {
                    m_token_index += m_token_increment;
                    continue;
                }
            }
            // 2.5. Switch on parser's state and run the associated steps.
            TRY(step());
            // 2.6. Increment parser's token index by its token increment.
            m_token_index += m_token_increment;
        }
        // 3. If parser's result contains "hostname" and not "port", then set
        //    its port to the empty string: no port means the default port.
        if (m_result.hostname && !m_result.port)
            m_result.port = std::string();
        // 4. Return parser's result.
        return std::move(m_result);
    }

private:
    enum class State : uint8_t { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

    // Step 2.5 of https://urlpattern.spec.whatwg.org/#parse-a-constructor-string: the steps of
    // each state.
    ErrorOr<void> step()
    {
        switch (m_state) {
        case State::Init:
            if (is_protocol_suffix())
                rewind_and_set_state(State::Protocol);
            break;
        case State::Protocol:
            if (is_protocol_suffix()) {
                TRY(compute_protocol_matches_special_scheme());
                State next_state = State::Pathname;
                size_t skip = 1;
                if (next_is_authority_slashes()) {
                    next_state = State::Authority;
                    skip = 3;
                } else if (m_protocol_matches_special_scheme) {
                    next_state = State::Authority;
                }
                change_state(next_state, skip);
            }
            break;
        case State::Authority:
            if (is_identity_terminator())
                rewind_and_set_state(State::Username);
            else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
                rewind_and_set_state(State::Hostname);
            break;
        case State::Username:
            if (is_password_prefix())
                change_state(State::Password, 1);
            else if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Password:
            if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Hostname:
            if (is_ipv6_open())
                ++m_hostname_ipv6_bracket_depth;
            else if (is_ipv6_close())
                --m_hostname_ipv6_bracket_depth;
            else if (is_port_prefix() && m_hostname_ipv6_bracket_depth == 0)
                change_state(State::Port, 1);
            else if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Port:
            if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Pathname:
            if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Search:
            if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Hash:
        case State::Done:
            break;
        }
        return {};
    }

    std::optional<std::string>* result_field(State state)
    {
        switch (state) {
        case State::Protocol:
            return &m_result.protocol;
        case State::Username:
            return &m_result.username;
        case State::Password:
            return &m_result.password;
        case State::Hostname:
            return &m_result.hostname;
        case State::Port:
            return &m_result.port;
        case State::Pathname:
            return &m_result.pathname;
        case State::Search:
            return &m_result.search;
        case State::Hash:
            return &m_result.hash;
        case State::Init:
        case State::Authority:
        case State::Done:
            break;
        }
        return nullptr;
    }

    // https://urlpattern.spec.whatwg.org/#change-state
    void change_state(State new_state, size_t skip)
    {
        // 1. If parser's state is not "init", "authority" or "done", set the
        //    component of that state to the result of making a component
        //    string.
        if (auto* field = result_field(m_state))
            *field = make_component_string();
        // 2. If parser's state is not "init" and new state is not "done",
        //    fill in the components that lie between the two states: an
        //    empty hostname, a pathname ("/" for special schemes), an empty
        //    search.
        if (m_state != State::Init && new_state != State::Done) {
            bool before_hostname
                = m_state == State::Protocol || m_state == State::Authority || m_state == State::Username || m_state == State::Password;
            bool before_pathname = before_hostname || m_state == State::Hostname || m_state == State::Port;
            if (before_hostname
                && (new_state == State::Port || new_state == State::Pathname || new_state == State::Search || new_state == State::Hash)
                && !m_result.hostname)
                m_result.hostname = std::string();
            if (before_pathname && (new_state == State::Search || new_state == State::Hash) && !m_result.pathname)
                m_result.pathname = m_protocol_matches_special_scheme ? "/" : "";
            if ((before_pathname || m_state == State::Pathname) && new_state == State::Hash && !m_result.search)
                m_result.search = std::string();
        }
        // 3. Set parser's state to new state.
        m_state = new_state;
        // 4. Increment parser's token index by skip.
        m_token_index += skip;
        // 5. Set parser's component start to parser's token index.
        m_component_start = m_token_index;
        // 6. Set parser's token increment to 0.
        m_token_increment = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind
    void rewind()
    {
        m_token_index = m_component_start;
        m_token_increment = 0;
    }

    // https://urlpattern.spec.whatwg.org/#rewind-and-set-state
    void rewind_and_set_state(State state)
    {
        rewind();
        m_state = state;
    }

    // https://urlpattern.spec.whatwg.org/#get-a-safe-token
    Token const& safe_token(size_t index) const
    {
        if (index < m_tokens.size())
            return m_tokens[index];
        return m_tokens.back(); // the end token
    }

    // https://urlpattern.spec.whatwg.org/#is-a-non-special-pattern-char
    bool is_non_special_pattern_char(size_t index, std::string_view value) const
    {
        auto const& token = safe_token(index);
        if (token.value != value)
            return false;
        return token.type == TokenType::Char || token.type == TokenType::EscapedChar || token.type == TokenType::InvalidChar;
    }

    // The tests named after https://urlpattern.spec.whatwg.org/#is-a-protocol-suffix,
    // #next-is-authority-slashes, #is-an-identity-terminator,
    // #is-a-password-prefix, #is-a-port-prefix, #is-a-pathname-start,
    // #is-a-hash-prefix, #is-an-ipv6-open, #is-an-ipv6-close,
    // #is-a-group-open and #is-a-group-close.
    bool is_protocol_suffix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool next_is_authority_slashes() const
    {
        return is_non_special_pattern_char(m_token_index + 1, "/") && is_non_special_pattern_char(m_token_index + 2, "/");
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(m_token_index, "@"); }
    bool is_password_prefix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool is_port_prefix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool is_pathname_start() const { return is_non_special_pattern_char(m_token_index, "/"); }
    bool is_hash_prefix() const { return is_non_special_pattern_char(m_token_index, "#"); }
    bool is_ipv6_open() const { return is_non_special_pattern_char(m_token_index, "["); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(m_token_index, "]"); }
    bool is_group_open() const { return m_tokens[m_token_index].type == TokenType::Open; }
    bool is_group_close() const { return m_tokens[m_token_index].type == TokenType::Close; }

    // https://urlpattern.spec.whatwg.org/#is-a-search-prefix
    bool is_search_prefix() const
    {
        // 1. If the token is a non-special pattern char "?", return true.
        if (is_non_special_pattern_char(m_token_index, "?"))
            return true;
        // 2. If the token's value is not "?", then return false.
        if (safe_token(m_token_index).value != "?")
            return false;
        // 3.-4. With no token before it, return true.
        if (m_token_index == 0)
            return true;
        // 5.-7. A "?" after a name, regexp, close or asterisk token is that
        //       group's modifier, not the start of the search.
        auto previous_type = safe_token(m_token_index - 1).type;
        return previous_type != TokenType::Name && previous_type != TokenType::Regexp && previous_type != TokenType::Close
            && previous_type != TokenType::Asterisk;
    }

    // https://urlpattern.spec.whatwg.org/#make-a-component-string
    std::string make_component_string() const
    {
        auto const& token = safe_token(m_token_index);
        size_t start = safe_token(m_component_start).index;
        size_t end = token.index;
        if (end < start)
            return std::string();
        return std::string(m_input.substr(start, end - start));
    }

    // https://urlpattern.spec.whatwg.org/#compute-protocol-matches-a-special-scheme-flag
    ErrorOr<void> compute_protocol_matches_special_scheme()
    {
        auto protocol = TRY(compile_component(make_component_string(), canonicalize_protocol, kDefaultOptions));
        if (protocol_component_matches_special_scheme(protocol))
            m_protocol_matches_special_scheme = true;
        return {};
    }

    std::string_view m_input;
    std::vector<Token> m_tokens;
    UrlPatternInit m_result;
    size_t m_component_start { 0 };
    size_t m_token_index { 0 };
    size_t m_token_increment { 1 };
    size_t m_group_depth { 0 };
    // Signed: a "]" without "[" leaves it below zero, and then no ":" starts
    // the port.
    int64_t m_hostname_ipv6_bracket_depth { 0 };
    bool m_protocol_matches_special_scheme { false };
    State m_state { State::Init };
};

} // namespace

ErrorOr<UrlPatternInit> parse_constructor_string(std::string_view input)
{
    return ConstructorStringParser(input).parse();
}

} // namespace casement::url_pattern_internals
