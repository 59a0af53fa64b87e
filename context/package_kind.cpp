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
    static constexpr std::array<std::pair<std::string_view, PackageKind>, 5> known { {
        { "__CASEMENT_BUNDLE_TYPE_DEB_", PackageKind::Deb },
        { "__CASEMENT_BUNDLE_TYPE_RPM_", PackageKind::Rpm },
        { "__CASEMENT_BUNDLE_TYPE_AIMG", PackageKind::AppImage },
        { "__CASEMENT_BUNDLE_TYPE_MSI_", PackageKind::Msi },
        { "__CASEMENT_BUNDLE_TYPE_NSIS", PackageKind::Nsis },
    } };
    for (auto const& [text, kind] : known) {
        if (marker == text)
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
