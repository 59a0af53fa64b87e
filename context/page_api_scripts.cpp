#include "context/page_api_scripts.h"

#include "page/embedded_page_scripts.h"

namespace casement {

namespace {

// Where the bundle takes the page channel class, inside its own scope.
constexpr std::string_view kChannelClassPlace = "__RAW_channel_class__";

} // namespace

ErrorOr<std::vector<std::string>> build_page_api_scripts()
{
    std::string bundle(page_scripts::page_api());
    auto place = bundle.find(kChannelClassPlace);
    if (place == std::string::npos || bundle.find(kChannelClassPlace, place + 1) != std::string::npos)
        return Error::invalid_input("the page API bundle must hold one place for the channel class");
    bundle.replace(place, kChannelClassPlace.size(), page_scripts::channel());
    return std::vector<std::string> {
        std::move(bundle),
        std::string(page_scripts::page_api_log()),
        std::string(page_scripts::page_api_opener()),
    };
}

} // namespace casement
