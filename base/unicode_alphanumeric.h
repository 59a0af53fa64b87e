#pragma once

// Whether a Unicode code point is alphanumeric: it has the Alphabetic
// property, or its general category is a number (Nd, Nl or No).

namespace casement {

bool is_unicode_alphanumeric(char32_t code_point);

} // namespace casement
