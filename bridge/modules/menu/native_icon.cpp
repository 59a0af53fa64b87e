#include "bridge/modules/menu/native_icon.h"

#include <algorithm>
#include <array>

namespace casement {

namespace {

constexpr std::array<std::string_view, 56> kNativeIconNames { "Add", "Advanced", "Bluetooth", "Bookmarks", "Caution", "ColorPanel",
    "ColumnView", "Computer", "EnterFullScreen", "Everyone", "ExitFullScreen", "FlowView", "Folder", "FolderBurnable", "FolderSmart",
    "FollowLinkFreestanding", "FontPanel", "GoLeft", "GoRight", "Home", "IChatTheater", "IconView", "Info", "InvalidDataFreestanding",
    "LeftFacingTriangle", "ListView", "LockLocked", "LockUnlocked", "MenuMixedState", "MenuOnState", "MobileMe", "MultipleDocuments",
    "Network", "Path", "PreferencesGeneral", "QuickLook", "RefreshFreestanding", "Refresh", "Remove", "RevealFreestanding",
    "RightFacingTriangle", "Share", "Slideshow", "SmartBadge", "StatusAvailable", "StatusNone", "StatusPartiallyAvailable",
    "StatusUnavailable", "StopProgressFreestanding", "StopProgress", "TrashEmpty", "TrashFull", "User", "UserAccounts", "UserGroup",
    "UserGuest" };

} // namespace

bool is_native_icon_name(std::string_view name)
{
    return std::find(kNativeIconNames.begin(), kNativeIconNames.end(), name) != kNativeIconNames.end();
}

} // namespace casement
