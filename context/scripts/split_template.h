#pragma once

// Page script templates for scripts built again and again (answers, event
// deliveries, channel messages): the template is split once into its literal
// pieces, and each script is those pieces joined with the values, without
// searching the text again.
//
// The template is a file of page/: the comment lines it begins with ("//")
// document it and are not part of the script, nor is its last line break.
// Its places are __RAW_<name>__ (the value goes in unchanged); a place may
// occur more than once.

#include "base/error.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

class SplitTemplate {
public:
    // `names` lists the places in the order fill() takes their values. Fails
    // when a name has no place in the text, or when the text holds a place
    // (__RAW_ or __TEMPLATE_) of another name.
    static ErrorOr<SplitTemplate> create(std::string_view text, std::initializer_list<std::string_view> names);
    // As create(), for the embedded templates, which the build checks: a
    // failure is the build's mistake and ends the process.
    static SplitTemplate of_embedded(std::string_view text, std::initializer_list<std::string_view> names);

    // The script, with `values` in the order of the names given to create().
    std::string fill(std::initializer_list<std::string_view> values) const;

    // The template's text without its comment lines and last line break.
    std::string const& text() const { return m_text; }
    // The literal pieces, one more than the places: the text before the
    // first place, between places, after the last one.
    std::string_view literal(size_t index) const
    {
        return std::string_view(m_text).substr(m_literals[index].start, m_literals[index].length);
    }
    size_t literal_bytes() const { return m_literal_bytes; }

private:
    SplitTemplate() = default;

    std::string m_text;
    struct Literal {
        size_t start;
        size_t length;
    };

    // m_literals.size() == m_slots.size() + 1: literal, slot, literal, ...
    // (offsets into m_text, which a move may relocate).
    std::vector<Literal> m_literals;
    std::vector<size_t> m_slots;
    size_t m_literal_bytes { 0 };
};

// The text of a page template file without the comment lines it begins with
// and without its last line break.
std::string_view template_body(std::string_view file_text);

} // namespace casement
