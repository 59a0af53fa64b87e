#pragma once

// The grants that matched one page call, copied out of the grant table in
// table order. They travel with the call to its command.

#include "context/grants/command_grant.h"

#include <vector>

namespace casement {

using GrantedCalls = std::vector<CommandGrant>;

} // namespace casement
