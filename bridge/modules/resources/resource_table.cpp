#include "bridge/modules/resources/resource_table.h"

#include <limits>

namespace casement {

Error invalid_resource_id(ResourceId rid)
{
    return Error::not_found("The resource id " + std::to_string(rid) + " is invalid.");
}

ErrorOr<ResourceId> ResourceTable::add(std::shared_ptr<Resource> resource)
{
    std::lock_guard lock(m_lock);
    if (m_next_id > std::numeric_limits<ResourceId>::max())
        return Error::invalid_input("no resource ids are left in this run");
    auto rid = static_cast<ResourceId>(m_next_id++);
    m_resources.emplace(rid, std::move(resource));
    return rid;
}

bool ResourceTable::names(ResourceId rid, Resource const* resource) const
{
    std::lock_guard lock(m_lock);
    auto it = m_resources.find(rid);
    return it != m_resources.end() && it->second.get() == resource;
}

ErrorOr<void> ResourceTable::close(ResourceId rid)
{
    std::shared_ptr<Resource> released;
    {
        std::lock_guard lock(m_lock);
        auto it = m_resources.find(rid);
        if (it == m_resources.end())
            return invalid_resource_id(rid);
        released = std::move(it->second);
        m_resources.erase(it);
    }
    // `released` goes here, outside the lock: an object's destructor may
    // reach other tables or the page.
    return {};
}

size_t ResourceTable::size() const
{
    std::lock_guard lock(m_lock);
    return m_resources.size();
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId rid) const
{
    std::lock_guard lock(m_lock);
    auto it = m_resources.find(rid);
    return it == m_resources.end() ? nullptr : it->second;
}

} // namespace casement
