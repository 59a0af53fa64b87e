#pragma once

// The kind of installer package this executable was made for. The packaging
// step rewrites a 27-character marker in the executable's read-only data.

#include <optional>
#include <string_view>

namespace casement {

enum class PackageKind { Deb, Rpm, AppImage, Msi, Nsis };

// Reads the marker; a text that names none of the five kinds gives no kind.
std::optional<PackageKind> package_kind();
std::optional<PackageKind> package_kind_from_marker(std::string_view marker);
std::string_view package_kind_name(PackageKind);

} // namespace casement
