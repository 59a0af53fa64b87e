#include "bridge/modules/web_view/web_view_module.h"

#include "bridge/modules/window/window_module.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace casement {

namespace change = platform::change;

namespace {

constexpr char kWebViewNotFound[] = "webview not found";

// Why commands that the shell's one-web-view-per-window design rules out
// are not served.
constexpr char kOneWebViewPerWindow[] = "every window holds exactly one web view";
constexpr char kWebViewFillsWindow[] = "a web view fills its window";

Error not_supported(CommandCall const& call, std::string_view reason)
{
    return Error::unsupported("Command " + std::string(call.command_name()) + " is not supported: " + std::string(reason));
}

ModuleCommand::Function refuse(std::string_view reason)
{
    return [reason](CommandCall const& call) -> ErrorOr<InvocationResult> { return not_supported(call, reason); };
}

ErrorOr<ScaledChange> read_zoom(CommandCall const& call)
{
    auto zoom = TRY(call.argument<double>("value"));
    if (!std::isfinite(zoom) || zoom <= 0 || zoom > 100)
        return call.invalid_argument("value", "a zoom factor must be a number above 0 and at most 100");
    return unscaled(change::WebViewZoom { zoom });
}

} // namespace

WebViewModule::WebViewModule(platform::Backend& backend, WindowChangeServices const& services)
{
    m_commands.add("get_all_webviews", [&backend](CommandCall const&) -> ErrorOr<InvocationResult> {
        nlohmann::json web_views = nlohmann::json::array();
        for (auto* window : backend.windows())
            web_views.push_back({ { "windowLabel", window->label() }, { "label", window->label() } });
        return InvocationResult::ok_value(web_views);
    });
    m_commands.add("webview_position", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call, kWebViewNotFound));
        return InvocationResult::ok_value(position_json(window->web_view_position()));
    });
    m_commands.add("webview_size", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto* window = TRY(target_window(backend, call, kWebViewNotFound));
        return InvocationResult::ok_value(size_json(window->web_view_size()));
    });

    auto add = [&](char const* name, ChangeReader read, ChangeTarget target = ChangeTarget::Labelled) {
        m_commands.add(name, serve_change(backend, std::move(read), target, kWebViewNotFound));
    };
    m_commands.add("create_webview_window", open_window(backend, services, "options"));
    m_commands.add("create_webview", refuse(kOneWebViewPerWindow));
    m_commands.add("reparent", refuse(kOneWebViewPerWindow));
    m_commands.add("set_webview_position", refuse(kWebViewFillsWindow));
    m_commands.add("set_webview_size", refuse(kWebViewFillsWindow));
    // A web view always follows its window's size; asking for that is a no-op.
    m_commands.add("set_webview_auto_resize", [&backend](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto label = TRY(call.optional_argument<std::string>("label"));
        auto follow = TRY(call.argument<bool>("value"));
        TRY(find_target_window(backend, call, label, kWebViewNotFound));
        if (!follow)
            return not_supported(call, kWebViewFillsWindow);
        return InvocationResult::ok_null();
    });
    // The web view is the window's content: closing it closes the window.
    add("webview_close", plain<change::Destroy>());
    add("webview_hide", plain<change::WebViewHide>());
    add("webview_show", plain<change::WebViewShow>());
    add("set_webview_focus", plain<change::WebViewFocus>());
    add("set_webview_zoom", read_zoom);
    add("set_webview_background_color", color_value<change::WebViewBackgroundColor>(), ChangeTarget::Caller);
    add("clear_all_browsing_data", plain<change::ClearBrowsingData>(), ChangeTarget::Caller);
    add("print", plain<change::Print>(), ChangeTarget::Caller);
}

} // namespace casement
