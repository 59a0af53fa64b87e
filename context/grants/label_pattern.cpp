#include "context/grants/label_pattern.h"

namespace casement {

ErrorOr<LabelPattern> LabelPattern::compile(std::string_view source)
{
    auto glob = ShellGlob::compile(source);
    if (glob.is_error())
        return Error::invalid_input("label pattern \"" + std::string(source) + "\": " + glob.error().message());
    return LabelPattern(std::make_shared<ShellGlob const>(glob.release_value()));
}

} // namespace casement
