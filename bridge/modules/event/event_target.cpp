#include "bridge/modules/event/event_target.h"

#include <array>
#include <utility>

namespace casement {

namespace {

using Kind = EventTarget::Kind;

constexpr std::array<std::pair<Kind, std::string_view>, 6> kTargetKindNames { {
    { Kind::Any, "Any" },
    { Kind::AnyLabel, "AnyLabel" },
    { Kind::App, "App" },
    { Kind::Window, "Window" },
    { Kind::WebView, "Webview" },
    { Kind::WebViewWindow, "WebviewWindow" },
} };

} // namespace

std::string_view event_target_kind_name(Kind kind)
{
    for (auto const& [candidate, name] : kTargetKindNames) {
        if (candidate == kind)
            return name;
    }
    return "Any";
}

ErrorOr<EventTarget> EventTarget::from_json(nlohmann::json const& value)
{
    if (!value.is_object())
        return Error::invalid_input("type must be object, but is " + std::string(value.type_name()));

    auto kind_member = value.find("kind");
    if (kind_member == value.end())
        return Error::invalid_input("missing field `kind`");
    if (!kind_member->is_string())
        return Error::invalid_input("field `kind`: type must be string, but is " + std::string(kind_member->type_name()));
    auto const& kind_text = kind_member->get_ref<std::string const&>();

    EventTarget target;
    bool known = false;
    for (auto const& [kind, name] : kTargetKindNames) {
        if (name == kind_text) {
            target.kind = kind;
            known = true;
        }
    }
    if (!known)
        return Error::invalid_input(
            "unknown variant `" + kind_text + "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`");
    if (!target.has_label())
        return target;

    auto label_member = value.find("label");
    if (label_member == value.end())
        return Error::invalid_input("missing field `label`");
    if (!label_member->is_string())
        return Error::invalid_input("field `label`: type must be string, but is " + std::string(label_member->type_name()));
    if (label_member->get_ref<std::string const&>().size() > kMaxEventTargetLabelBytes)
        return Error::invalid_input("field `label`: must be at most " + std::to_string(kMaxEventTargetLabelBytes) + " bytes long");
    target.label = label_member->get<std::string>();
    return target;
}

nlohmann::json EventTarget::to_json() const
{
    nlohmann::json json = { { "kind", std::string(event_target_kind_name(kind)) } };
    if (has_label())
        json["label"] = label;
    return json;
}

bool event_target_reaches(EventTarget const& emit_target, EventTarget const& listener_target)
{
    if (emit_target.kind == Kind::Any || listener_target.kind == Kind::Any)
        return true;
    if (emit_target.kind == Kind::App || listener_target.kind == Kind::App)
        return emit_target.kind == listener_target.kind;
    // Both are labelled from here on.
    if (emit_target.label != listener_target.label)
        return false;
    return emit_target.kind == Kind::AnyLabel || listener_target.kind == Kind::AnyLabel || emit_target.kind == listener_target.kind;
}

} // namespace casement
