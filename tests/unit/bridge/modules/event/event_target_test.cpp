#include "bridge/modules/event/event_target.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

using namespace casement;

namespace {

using Kind = EventTarget::Kind;

struct ReadCase {
    char const* json;
    char const* normalised; // or the error message
    bool valid;
};

class EventTargetReading : public ::testing::TestWithParam<ReadCase> { };

TEST_P(EventTargetReading, NormalisesOrNamesTheFault)
{
    auto const& [json, expected, valid] = GetParam();
    auto target = EventTarget::from_json(nlohmann::json::parse(json));
    ASSERT_EQ(!target.is_error(), valid) << json;
    if (valid)
        EXPECT_EQ(target.value().to_json().dump(), expected);
    else
        EXPECT_EQ(target.error().message(), expected);
}

INSTANTIATE_TEST_SUITE_P(EventTarget, EventTargetReading,
    ::testing::Values(ReadCase { R"({"kind":"Any"})", R"({"kind":"Any"})", true },
        ReadCase { R"({"label":"main","kind":"Any","extra":1})", R"({"kind":"Any"})", true },
        ReadCase { R"({"kind":"App"})", R"({"kind":"App"})", true },
        ReadCase { R"({"kind":"AnyLabel","label":"main"})", R"({"kind":"AnyLabel","label":"main"})", true },
        ReadCase { R"({"label":"w","kind":"Window"})", R"({"kind":"Window","label":"w"})", true },
        ReadCase { R"({"kind":"Webview","label":""})", R"({"kind":"Webview","label":""})", true },
        ReadCase { R"({"kind":"WebviewWindow","label":"main"})", R"({"kind":"WebviewWindow","label":"main"})", true },
        ReadCase { R"("main")", "type must be object, but is string", false }, ReadCase { R"({})", "missing field `kind`", false },
        ReadCase { R"({"kind":3})", "field `kind`: type must be string, but is number", false },
        ReadCase { R"({"kind":"window","label":"main"})",
            "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`", false },
        ReadCase { R"({"kind":"Window"})", "missing field `label`", false },
        ReadCase { R"({"kind":"Webview","label":null})", "field `label`: type must be string, but is null", false }));

TEST(EventTarget, MatchingFollowsTheTableForEveryPair)
{
    EventTarget const targets[] = {
        EventTarget::any(),
        EventTarget::labelled(Kind::AnyLabel, "x"),
        EventTarget::app(),
        EventTarget::labelled(Kind::Window, "x"),
        EventTarget::labelled(Kind::WebView, "x"),
        EventTarget::labelled(Kind::WebViewWindow, "x"),
    };
    // Rows: emit target; columns: listener target; order as in `targets`.
    bool const reaches[6][6] = {
        { true, true, true, true, true, true },
        { true, true, false, true, true, true },
        { true, false, true, false, false, false },
        { true, true, false, true, false, false },
        { true, true, false, false, true, false },
        { true, true, false, false, false, true },
    };
    for (size_t emit = 0; emit < 6; ++emit) {
        for (size_t listener = 0; listener < 6; ++listener) {
            auto const& emit_target = targets[emit];
            auto const& listener_target = targets[listener];
            SCOPED_TRACE(emit_target.to_json().dump() + " -> " + listener_target.to_json().dump());
            EXPECT_EQ(event_target_reaches(emit_target, listener_target), reaches[emit][listener]);

            // Another label on one side matches only through "Any".
            if (emit_target.has_label() && listener_target.has_label()) {
                auto other = listener_target;
                other.label = "y";
                EXPECT_FALSE(event_target_reaches(emit_target, other));
            }
        }
    }
}

TEST(EventTarget, LabelsCompareByteForByte)
{
    EXPECT_FALSE(event_target_reaches(EventTarget::labelled(Kind::Window, "main"), EventTarget::labelled(Kind::Window, "Main")));
    EXPECT_FALSE(event_target_reaches(EventTarget::labelled(Kind::AnyLabel, "main"), EventTarget::labelled(Kind::Window, "main ")));
}

} // namespace
