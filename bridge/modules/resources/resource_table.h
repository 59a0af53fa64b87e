#pragma once

// Native objects that page calls created (images, menus, menu items), each
// named to the page by a resource id until the page closes it. Ids are never
// handed out twice in a run. The table holds one shared reference per id, so
// closing an id that something else still uses (an image shown as a menu
// item's icon, a submenu inside a menu) only drops the page's name for it.
//
// Thread-safe: every member may be called from any thread.

#include "base/error.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace casement {

using ResourceId = uint32_t;

// Base of every object the table can hold.
class Resource {
public:
    virtual ~Resource() = default;
};

// "The resource id {} is invalid."
Error invalid_resource_id(ResourceId);

class ResourceTable {
public:
    // Takes a reference to `resource` under a fresh id. Fails only once every
    // 32-bit id of the run has been handed out.
    ErrorOr<ResourceId> add(std::shared_ptr<Resource> resource);

    // The object of `rid` as a T. An id that is unknown, closed, or names an
    // object of another type is invalid.
    template<typename T> ErrorOr<std::shared_ptr<T>> get(ResourceId rid) const
    {
        auto resource = find(rid);
        if (auto typed = std::dynamic_pointer_cast<T>(resource))
            return typed;
        return invalid_resource_id(rid);
    }

    // Whether `rid` is open and names exactly `resource`.
    bool names(ResourceId rid, Resource const* resource) const;

    // Drops the table's reference; the object lives on while others hold it.
    ErrorOr<void> close(ResourceId rid);

    size_t size() const;

private:
    std::shared_ptr<Resource> find(ResourceId) const;

    mutable std::mutex m_lock;
    std::unordered_map<ResourceId, std::shared_ptr<Resource>> m_resources;
    // The next id to hand out; 0 is never used, so a page's falsy id is never valid.
    uint64_t m_next_id { 1 };
};

} // namespace casement
