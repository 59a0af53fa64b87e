#pragma once

// The global page API scripts that every page receives after its bridge
// object is complete (start-up script group 6), in installation order: the
// core page API bundle, then the log and opener modules' page APIs, which add
// themselves to the bundle's global object.

#include "base/error.h"

#include <string>
#include <vector>

namespace casement {

// Fails only when the bundle's text does not hold exactly one place for the
// page channel class, which a build of the page scripts cannot produce.
ErrorOr<std::vector<std::string>> build_page_api_scripts();

} // namespace casement
