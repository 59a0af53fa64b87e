#pragma once

#include "base/semver.h"

#include <string>

namespace casement {

struct PackageMeta {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string unit_name;

    static ErrorOr<PackageMeta> create(std::string const& display_name, std::string const& version_text);
};

} // namespace casement
