#include "bridge/resources/resource_table.h"

#include <limits>
#include <vector>

namespace casement {

Error invalid_resource_id(ResourceId rid)
{
    return Error::not_found("The resource id " + std::to_string(rid) + " is invalid.");
}

namespace {

Error resource_bytes_exhausted()
{
    return Error::invalid_input("the resources open in this web view hold too many bytes (at most "
        + std::to_string(kMaxResourceBytesPerWebView) + "); close some first");
}

} // namespace

ErrorOr<ByteCharge> ResourceTable::charge(ResourceOwner owner, size_t bytes)
{
    auto charge = m_bytes->charge(owner, bytes);
    if (!charge)
        return resource_bytes_exhausted();
    return std::move(*charge);
}

ErrorOr<ResourceId> ResourceTable::add(ResourceOwner owner, std::shared_ptr<Resource> resource)
{
    std::lock_guard lock(m_lock);
    auto count = m_count_by_owner.find(owner);
    if (count != m_count_by_owner.end() && count->second >= kMaxResourcesPerWebView)
        return Error::invalid_input(
            "too many resources are open in this web view (at most " + std::to_string(kMaxResourcesPerWebView) + "); close some first");
    if (m_next_id > std::numeric_limits<ResourceId>::max())
        return Error::invalid_input("no resource ids are left in this run");
    auto charge = m_bytes->charge(owner, kResourceIdBytes);
    if (!charge)
        return resource_bytes_exhausted();
    auto rid = static_cast<ResourceId>(m_next_id++);
    m_resources.emplace(rid, Entry { std::string(owner), std::move(resource), std::move(*charge) });
    if (count == m_count_by_owner.end())
        count = m_count_by_owner.emplace(std::string(owner), 0).first;
    ++count->second;
    return rid;
}

bool ResourceTable::names(ResourceOwner owner, ResourceId rid, Resource const* resource) const
{
    std::lock_guard lock(m_lock);
    auto it = m_resources.find(rid);
    return it != m_resources.end() && it->second.owner == owner && it->second.resource.get() == resource;
}

ErrorOr<void> ResourceTable::close(ResourceOwner owner, ResourceId rid)
{
    std::shared_ptr<Resource> released;
    {
        std::lock_guard lock(m_lock);
        auto it = m_resources.find(rid);
        if (it == m_resources.end() || it->second.owner != owner)
            return invalid_resource_id(rid);
        released = std::move(it->second.resource);
        m_resources.erase(it);
        if (auto count = m_count_by_owner.find(owner); count != m_count_by_owner.end() && --count->second == 0)
            m_count_by_owner.erase(count);
    }
    // `released` goes here, outside the lock: an object's destructor may
    // reach other tables or the page.
    return {};
}

void ResourceTable::forget_owner(ResourceOwner owner)
{
    std::vector<std::shared_ptr<Resource>> released;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_resources.begin(); it != m_resources.end();) {
            if (it->second.owner == owner) {
                released.push_back(std::move(it->second.resource));
                it = m_resources.erase(it);
            } else {
                ++it;
            }
        }
        if (auto count = m_count_by_owner.find(owner); count != m_count_by_owner.end())
            m_count_by_owner.erase(count);
    }
}

size_t ResourceTable::size() const
{
    std::lock_guard lock(m_lock);
    return m_resources.size();
}

std::shared_ptr<Resource> ResourceTable::find(ResourceOwner owner, ResourceId rid) const
{
    std::lock_guard lock(m_lock);
    auto it = m_resources.find(rid);
    return it == m_resources.end() || it->second.owner != owner ? nullptr : it->second.resource;
}

} // namespace casement
