/*
 * Keeps a running byte count for each owner and hands out a movable charge that takes its bytes
 * off the count when released. A charge holds a shared pointer to its budgets, and charge() and
 * give_back() change the shared map under one mutex. Each charge returns the amount it added, so
 * the subtraction cannot go below zero.
 */
#include "base/byte_budget.h"

#include <utility>

namespace casement {

ByteCharge::ByteCharge(std::shared_ptr<ByteBudgets> budgets, std::string owner, size_t bytes)
    : m_budgets(std::move(budgets))
    , m_owner(std::move(owner))
    , m_bytes(bytes)
{
}

ByteCharge::ByteCharge(ByteCharge&& other) noexcept
    : m_budgets(std::move(other.m_budgets))
    , m_owner(std::move(other.m_owner))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

ByteCharge& ByteCharge::operator=(ByteCharge&& other) noexcept
{
    if (this != &other) {
        release();
        m_budgets = std::move(other.m_budgets);
        m_owner = std::move(other.m_owner);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

void ByteCharge::release()
{
    // Emptying m_budgets first makes a second release do nothing, and the local pointer keeps the
    // mutex alive until give_back has unlocked it.
    if (auto budgets = std::exchange(m_budgets, nullptr))
        budgets->give_back(m_owner, std::exchange(m_bytes, 0));
}

std::shared_ptr<ByteBudgets> ByteBudgets::create(size_t limit_per_owner)
{
    return std::shared_ptr<ByteBudgets>(new ByteBudgets(limit_per_owner));
}

std::optional<ByteCharge> ByteBudgets::charge(std::string_view owner, size_t bytes, size_t beyond_limit)
{
    std::lock_guard lock(m_lock);
    auto used = m_used.find(owner);
    size_t already = used == m_used.end() ? 0 : used->second;
    // A charge into the reserve may leave the owner above the plain limit.
    size_t ceiling = m_limit + beyond_limit;
    // Comparing with what is left avoids an overflowing sum. With a limit of 100, a reserve of 20
    // and 110 in use, 10 more bytes fit and 11 do not.
    if (already > ceiling || bytes > ceiling - already)
        return std::nullopt;
    if (used == m_used.end())
        used = m_used.emplace(std::string(owner), 0).first;
    used->second += bytes;
    return ByteCharge(shared_from_this(), std::string(owner), bytes);
}

size_t ByteBudgets::used(std::string_view owner) const
{
    std::lock_guard lock(m_lock);
    auto used = m_used.find(owner);
    return used == m_used.end() ? 0 : used->second;
}

void ByteBudgets::give_back(std::string const& owner, size_t bytes)
{
    std::lock_guard lock(m_lock);
    auto used = m_used.find(owner);
    if (used == m_used.end())
        return;
    used->second -= bytes;
    if (used->second == 0)
        m_used.erase(used);
}

} // namespace casement
