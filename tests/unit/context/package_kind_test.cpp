#include "context/package_kind.h"

#include <gtest/gtest.h>

namespace casement {

TEST(PackageKind, ReadsTheMarkerAsThePackagingStepLeavesIt)
{
    struct Case {
        std::string_view marker;
        std::optional<PackageKind> kind;
    };
    Case const cases[] = {
        { "__CASEMENT_BUNDLE_TYPE_NSIS", PackageKind::Nsis },
        { "__CASEMENT_BUNDLE_TYPE_DEB_", PackageKind::Deb },
        { "__CASEMENT_BUNDLE_TYPE_RPM_", PackageKind::Rpm },
        { "__CASEMENT_BUNDLE_TYPE_AIMG", PackageKind::AppImage },
        { "__CASEMENT_BUNDLE_TYPE_MSI_", PackageKind::Msi },
        { "__CASEMENT_BUNDLE_TYPE_DEB", std::nullopt },
        { "__CASEMENT_BUNDLE_TYPE_DEB_X", std::nullopt },
        { "__CASEMENT_BUNDLE_TYPE_deb_", std::nullopt },
        { "__OTHERNAME_BUNDLE_TYPE_DEB_", std::nullopt },
    };
    for (auto const& [marker, kind] : cases)
        EXPECT_EQ(package_kind_from_marker(marker), kind) << marker;
    // The unpatched program is an NSIS build.
    EXPECT_EQ(package_kind(), PackageKind::Nsis);
}

} // namespace casement
