#pragma once

// How many bytes a call's arguments occupy while the call waits or runs:
// raw bytes by their length; a JSON value by an estimate of its parsed form
// (each value's node, the characters of its strings and object keys, and
// the bookkeeping of each object member), which is several times its text
// for arrays of small numbers.

#include "bridge/dispatch/invocation.h"

#include <cstddef>

namespace casement {

// What an object member costs besides its key's characters and its value.
inline constexpr size_t kJsonMemberBytes = 64;

size_t body_footprint(InvocationBody const&);

} // namespace casement
