#pragma once

// Who an event is for, as a listener's target or as an emission's target.
// On the page it is a JSON object: {"kind": "Any"}, {"kind": "App"}, or
// {"kind": <labelled kind>, "label": <text>} for the labelled kinds
// AnyLabel, Window, WebView and WebViewWindow. A label is at most
// kMaxEventTargetLabelBytes bytes long.

#include "base/error.h"
#include "bridge/dispatch/json_conversion.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

inline constexpr size_t kMaxEventTargetLabelBytes = 256;

struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, WebView, WebViewWindow };

    Kind kind { Kind::Any };
    // Empty for Any and App.
    std::string label {};

    static EventTarget any() { return { Kind::Any, {} }; }
    static EventTarget app() { return { Kind::App, {} }; }
    static EventTarget labelled(Kind kind, std::string label) { return { kind, std::move(label) }; }

    // Members other than "kind" and "label" are ignored, and so is "label"
    // on the kinds without one.
    static ErrorOr<EventTarget> from_json(nlohmann::json const&);
    // The normalised form: "kind", and "label" for the labelled kinds.
    nlohmann::json to_json() const;

    bool has_label() const { return kind != Kind::Any && kind != Kind::App; }

    bool operator==(EventTarget const&) const = default;
};

std::string_view event_target_kind_name(EventTarget::Kind);

// Whether an emission aimed at `emit_target` reaches a listener registered
// with `listener_target`. "Any" on either side always matches; an
// emission aimed at AnyLabel x reaches every labelled listener with label x;
// otherwise the kinds must be equal (or the listener's AnyLabel), with equal
// labels.
bool event_target_reaches(EventTarget const& emit_target, EventTarget const& listener_target);

template<> struct JsonConversion<EventTarget> {
    static ErrorOr<EventTarget> read(nlohmann::json const& value) { return EventTarget::from_json(value); }
};

} // namespace casement
