#pragma once

// The per-run key that every page call must present: 16 random bytes drawn
// when the application is configured, carried as 20 characters of Z85 text.
// The key is handed only to the page's sending script, or, where the web
// view has a relay in an isolated script world, to that relay alone (no
// script of the page's world then holds it); it is never logged and never
// part of an answer.

#include "base/error.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace casement {

class InvocationKey {
public:
    using RandomSource = std::function<ErrorOr<void>(std::span<uint8_t>)>;

    static ErrorOr<InvocationKey> generate(RandomSource const&);
    static InvocationKey from_bytes(std::array<uint8_t, 16> const&);

    // Compares in time independent of where the texts differ.
    bool matches(std::string_view presented) const;

    // For the page's sending script or the web view's relay only.
    std::string_view text_for_page_script() const { return m_text; }

private:
    explicit InvocationKey(std::string text)
        : m_text(std::move(text))
    {
    }
    std::string m_text;
};

} // namespace casement
