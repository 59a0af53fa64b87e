#include "shell/page_failure_page.h"

#include <gtest/gtest.h>

namespace casement::testing {
namespace {

// The notice's texts are read as text, never as markup, wherever the page
// puts them; the page runs no script and its button leads to the reserved
// address.
TEST(PageFailurePage, HoldsTheNoticesTextsEscaped)
{
    platform::PageFailureNotice notice {
        .title = "<script>alert(1)</script>",
        .message = "a & b \"quoted\" 'single' </p>",
        .reload_label = "Re<load>",
        .page = {},
    };
    auto page = page_failure_page(notice);
    EXPECT_NE(page.find("<title>&lt;script&gt;alert(1)&lt;/script&gt;</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>a &amp; b &quot;quoted&quot; &#39;single&#39; &lt;/p&gt;</p>"), std::string::npos) << page;
    EXPECT_NE(page.find(std::string("href=\"") + platform::kPageFailureReloadAddress + "\""), std::string::npos) << page;
    EXPECT_NE(page.find(">Re&lt;load&gt;</a>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("__RAW_"), std::string::npos) << page;
}

} // namespace
} // namespace casement::testing
