#pragma once

// The code point classes the URL reader's stages share: the end of input
// that the state machines see past the last byte, the bytes trimmed or
// dropped before parsing, and those no host may hold.

namespace casement::url_internals {

// What `c` reads when the pointer is past either end of the input.
constexpr int kEndOfInput = -1;

// https://infra.spec.whatwg.org/#c0-control-or-space
inline bool is_c0_control_or_space(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// https://infra.spec.whatwg.org/#ascii-tab-or-newline
inline bool is_ascii_tab_or_newline(char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

// https://url.spec.whatwg.org/#forbidden-host-code-point
inline bool is_forbidden_host_code_point(char c)
{
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
inline bool is_forbidden_domain_code_point(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

} // namespace casement::url_internals
