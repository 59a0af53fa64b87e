#include "context/package_kind.h"

#include <array>
#include <utility>

namespace casement {

// Kept as a plain array with external linkage so the compiler cannot fold it
// away: installers patch these bytes in the executable.
extern char const package_kind_marker[28];
char const package_kind_marker[28] = "__CASEMENT_BUNDLE_TYPE_NSIS";

std::optional<PackageKind> package_kind_from_marker(std::string_view marker)
{
    // The table holds only the kind codes: the whole marker text stands once
    // in the executable, so the packaging step finds exactly one to rewrite.
    static constexpr std::string_view prefix = "__CASEMENT_BUNDLE_TYPE_";
    static constexpr std::array<std::pair<std::string_view, PackageKind>, 5> known { {
        { "DEB_", PackageKind::Deb },
        { "RPM_", PackageKind::Rpm },
        { "AIMG", PackageKind::AppImage },
        { "MSI_", PackageKind::Msi },
        { "NSIS", PackageKind::Nsis },
    } };
    if (marker.size() != prefix.size() + 4 || !marker.starts_with(prefix))
        return std::nullopt;
    for (auto const& [code, kind] : known) {
        if (marker.substr(prefix.size()) == code)
            return kind;
    }
    return std::nullopt;
}

std::optional<PackageKind> package_kind()
{
    // Read through a volatile pointer so the comparison uses the bytes as they
    // stand in the file, not a constant the compiler remembered.
    char copy[27];
    char const volatile* bytes = package_kind_marker;
    for (size_t i = 0; i < sizeof copy; ++i)
        copy[i] = bytes[i];
    return package_kind_from_marker(std::string_view(copy, sizeof copy));
}

std::string_view package_kind_name(PackageKind kind)
{
    switch (kind) {
    case PackageKind::Deb:
        return "deb";
    case PackageKind::Rpm:
        return "rpm";
    case PackageKind::AppImage:
        return "appimage";
    case PackageKind::Msi:
        return "msi";
    case PackageKind::Nsis:
        return "nsis";
    }
    return {};
}

} // namespace casement
