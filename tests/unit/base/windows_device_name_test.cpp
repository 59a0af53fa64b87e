// The names Windows takes for devices, whatever folder or extension they
// come with: a path through one keeps its verbatim prefix, and a download
// never gets one.

#include "base/download_name.h"
#include "base/verbatim_prefix.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;

namespace {

struct DeviceCase {
    std::string name;
    bool device;
};

DeviceCase const kDeviceCases[] = {
    { "CON", true },
    { "conin$", true },
    { "CONOUT$.txt", true },
    { "CONIN$ ", true },
    { "COM\xc2\xb9", true },
    { "com\xc2\xb2.log", true },
    { "LPT\xc2\xb3", true },
    { "lpt\xc2\xb9.txt", true },
    { "COM0", true },
    { "LPT0.txt", true },
    { "com9", true },
    { "CONIN", false },
    { "CONIN$$", false },
    { "COM\xc2\xb4", false },
    { "COM\xc2\xb9x", false },
    { "LPT\xe2\x81\xb4", false },
    { "COM10", false },
    { "console", false },
};

TEST(WindowsDeviceNames, APathThroughADeviceKeepsItsVerbatimPrefix)
{
    for (auto const& c : kDeviceCases) {
        auto path = "\\\\?\\C:\\dir\\" + c.name;
        auto ordinary = path.substr(4);
        // A trailing space keeps the prefix on its own account.
        if (c.name.back() == ' ')
            continue;
        EXPECT_EQ(without_verbatim_drive_prefix(path), c.device ? path : ordinary) << c.name;
    }
}

} // namespace

namespace {

TEST(WindowsDeviceNames, ADownloadNeverGetsOne)
{
    for (auto const& c : kDeviceCases) {
        auto safe = safe_download_name(c.name);
        EXPECT_EQ(windows_download_name(c.name), c.device ? "_" + safe : safe) << c.name;
    }
    EXPECT_EQ(windows_download_name("a<b>c:d\"e|f?g*h.txt"), "a_b_c_d_e_f_g_h.txt");
}

} // namespace
