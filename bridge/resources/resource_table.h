#pragma once

// Native objects that page calls created (images, menus, menu items), each
// named to the page by a resource id until the page closes it. Ids are never
// handed out twice in a run. The table holds one shared reference per id, so
// closing an id that something else still uses (an image shown as a menu
// item's icon, a submenu inside a menu) only drops the page's name for it.
//
// Every id belongs to the web view whose page created it: to any other web
// view it is unknown, and the web view's ids go with it. Each web view may
// hold at most kMaxResourcesPerWebView open ids, and the objects it created
// at most kMaxResourceBytesPerWebView bytes: every id costs kResourceIdBytes,
// and large contents (an image's pixels) take a charge of their own through
// charge(), which they keep for as long as they live, even after their id
// is closed (an image shown as an icon keeps its pixels).
//
// Thread-safe: every member may be called from any thread.

#include "base/byte_budget.h"
#include "base/error.h"

#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace casement {

using ResourceId = uint32_t;
// The label of the web view that owns an id.
using ResourceOwner = std::string_view;

inline constexpr size_t kMaxResourcesPerWebView = 16384;
inline constexpr size_t kMaxResourceBytesPerWebView = size_t { 64 } << 20;
// What an id costs: its table entry and a small object (a menu, an item).
inline constexpr size_t kResourceIdBytes = 256;

// Base of every object the table can hold.
class Resource {
public:
    virtual ~Resource() = default;
};

// "The resource id {} is invalid."
Error invalid_resource_id(ResourceId);

class ResourceTable {
public:
    // Takes a reference to `resource` under a fresh id owned by `owner`.
    // Fails when the owner holds kMaxResourcesPerWebView ids already, when
    // its bytes have no room for kResourceIdBytes more, or once every 32-bit
    // id of the run has been handed out.
    ErrorOr<ResourceId> add(ResourceOwner owner, std::shared_ptr<Resource> resource);

    // The object of `rid` as a T. An id that is unknown, closed, owned by
    // another web view, or names an object of another type is invalid.
    template<typename T> ErrorOr<std::shared_ptr<T>> get(ResourceOwner owner, ResourceId rid) const
    {
        auto resource = find(owner, rid);
        if (auto typed = std::dynamic_pointer_cast<T>(resource))
            return typed;
        return invalid_resource_id(rid);
    }

    // Whether `rid` is open, owned by `owner` and names exactly `resource`.
    bool names(ResourceOwner owner, ResourceId rid, Resource const* resource) const;

    // Takes `bytes` of the owner's resource bytes for contents that a new
    // object will keep; fails when they do not fit.
    ErrorOr<ByteCharge> charge(ResourceOwner owner, size_t bytes);
    size_t bytes_used(ResourceOwner owner) const { return m_bytes->used(owner); }

    // Drops the table's reference; the object lives on while others hold it.
    ErrorOr<void> close(ResourceOwner owner, ResourceId rid);

    // Drops every id that `owner` holds (its web view is gone).
    void forget_owner(ResourceOwner owner);

    size_t size() const;

private:
    struct Entry {
        std::string owner;
        std::shared_ptr<Resource> resource;
        ByteCharge charge;
    };

    std::shared_ptr<Resource> find(ResourceOwner, ResourceId) const;

    std::shared_ptr<ByteBudgets> m_bytes { ByteBudgets::create(kMaxResourceBytesPerWebView) };
    mutable std::mutex m_lock;
    std::unordered_map<ResourceId, Entry> m_resources;
    std::map<std::string, size_t, std::less<>> m_count_by_owner;
    // The next id to hand out; 0 is never used, so a page's falsy id is never valid.
    uint64_t m_next_id { 1 };
};

} // namespace casement
