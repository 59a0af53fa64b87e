#include "platform/gtk/gtk_downloads.h"

#include "base/download_name.h"
#include "platform/known_folders.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace casement::platform {

namespace {

// A file of the download folder that does not exist yet, for `suggested`.
std::optional<std::string> free_destination(std::string const& folder, std::string const& suggested)
{
    auto name = first_free_download_name(suggested, [&](std::string const& candidate) {
        std::string path = folder + "/" + candidate;
        return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) || g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK);
    });
    if (!name)
        return std::nullopt;
    return folder + "/" + *name;
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer)
{
    // Never outside the user's download folder: without one (unset, or
    // switched off by pointing it at the home folder) nothing is saved.
    auto folder = known_folder(KnownFolder::Downloads);
    auto home = known_folder(KnownFolder::Home);
    if (!folder || folder->empty() || (home && *folder == *home) || g_mkdir_with_parents(folder->c_str(), 0700) != 0) {
        webkit_download_cancel(download);
        return TRUE;
    }
    auto destination = free_destination(*folder, suggested_filename ? suggested_filename : "");
    gchar* uri = destination ? g_filename_to_uri(destination->c_str(), nullptr, nullptr) : nullptr;
    if (!uri) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // A file that appears under the name meanwhile fails the download
    // rather than being replaced.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

} // namespace

void take_downloads(WebKitWebContext* context)
{
    g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
        g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
    }),
        nullptr);
}

} // namespace casement::platform
