#include "shell/page_failure_page.h"
#include "context/scripts/script_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

std::string html_text(std::string_view text)
{
    std::string html;
    html.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

std::string page_failure_page(platform::PageFailureNotice const& notice)
{
    ScriptTemplate page(page_scripts::page_failure());
    // Each placeholder occurs once in the template, so filling cannot fail.
    (void)page.fill_raw("title", html_text(notice.title));
    (void)page.fill_raw("heading", html_text(notice.title));
    (void)page.fill_raw("message", html_text(notice.message));
    (void)page.fill_raw("reload_label", html_text(notice.reload_label));
    (void)page.fill_raw("reload_address", html_text(platform::kPageFailureReloadAddress));
    return std::move(page).take_text();
}

} // namespace casement
