// Event names and event targets as the event commands take them. The first
// line is an event name; the rest is read as the JSON value of a target,
// whose normalised form must read back to the same target.

#include "bridge/dispatch/json_reading.h"
#include "bridge/modules/event/event_name.h"
#include "bridge/modules/event/event_target.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    casement::fuzz::TextInput input(data, size);
    auto name_text = input.line();
    auto name = casement::EventName::parse(name_text);
    if (name.is_error() != !casement::is_valid_event_name(name_text))
        __builtin_trap();
    // A valid name goes into page scripts unescaped.
    if (!name.is_error() && name.value().text().find_first_of("\"'\\<>\n") != std::string::npos)
        __builtin_trap();

    auto value = casement::read_json(input.rest());
    if (value.is_error())
        return 0;
    auto target = casement::EventTarget::from_json(value.value());
    if (target.is_error())
        return 0;
    auto again = casement::EventTarget::from_json(target.value().to_json());
    if (again.is_error() || !(again.value() == target.value()))
        __builtin_trap();
    (void)casement::event_target_reaches(target.value(), casement::EventTarget::any());
    (void)casement::event_target_reaches(casement::EventTarget::labelled(casement::EventTarget::Kind::AnyLabel, "main"), target.value());
    return 0;
}
