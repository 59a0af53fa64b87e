#pragma once

// One way in which one command may be called: from which pages (context),
// from which windows or web views (label patterns), and with which scope.

#include "context/grants/grant_context.h"
#include "context/grants/label_pattern.h"
#include "context/grants/origin_class.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace casement {

struct CommandGrant {
    GrantContext context;
    std::vector<LabelPattern> window_patterns;
    std::vector<LabelPattern> web_view_patterns;
    // Key into the grant table's scope table.
    std::optional<uint64_t> scope_id;

    // Web-view patterns are tried before window patterns.
    bool labels_match(std::string_view window_label, std::string_view web_view_label) const;

    bool matches(std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const;
};

} // namespace casement
