// Label patterns: the pattern on the first line, the label to match on the
// rest. Every pattern compiles, matches itself when it holds no wildcard
// sign, and a match must end in time linear in pattern and text.

#include "base/shell_glob.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    casement::fuzz::TextInput input(data, size);
    auto pattern_text = input.line();
    auto text = input.rest();
    auto glob = casement::ShellGlob::compile(pattern_text);
    if (glob.is_error())
        __builtin_trap();
    (void)glob.value().matches(text);
    if (pattern_text.find_first_of("?*[") == std::string_view::npos && !glob.value().matches(pattern_text))
        __builtin_trap();
    return 0;
}
