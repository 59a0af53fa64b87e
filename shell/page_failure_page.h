#pragma once

// The program's own notice that the page keeps failing, as a page: the
// template page/page_failure.html filled with the notice's texts.

#include "platform/engine_failure.h"

#include <string>
#include <string_view>

namespace casement {

// `text` with the characters that mean something in HTML written as
// character references, so that it is read as text in an element or an
// attribute value.
std::string html_text(std::string_view text);

std::string page_failure_page(platform::PageFailureNotice const&);

} // namespace casement
