#include "context/package_meta.h"

namespace casement {

ErrorOr<PackageMeta> PackageMeta::create(std::string const& display_name, std::string const& version_text)
{
    auto version = SemanticVersion::parse(version_text);
    if (version.is_error())
        return Error::invalid_input("version \"" + version_text + "\" is not a semantic version: " + version.error().message());
    return PackageMeta {
        .name = display_name,
        .version = version.release_value(),
        .authors = "you",
        .description = "A Casement App",
        .unit_name = "app",
    };
}

} // namespace casement
