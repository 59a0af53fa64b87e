#pragma once

// Bytes that each owner (a web view, by label) may hold in one kind of
// native state, with the same ceiling for every owner. Whoever keeps
// something on an owner's behalf takes a charge for its size first and keeps
// the charge exactly as long as the thing: the bytes go back when the charge
// is destroyed, from whichever thread that happens on.
//
// Thread-safe. Charges keep the budgets alive, so they may outlive the
// table that took them.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

class ByteBudgets;

// Bytes taken from one owner's budget; move-only, given back on destruction.
class ByteCharge {
public:
    ByteCharge() = default;
    ~ByteCharge() { release(); }
    ByteCharge(ByteCharge&& other) noexcept;
    ByteCharge& operator=(ByteCharge&& other) noexcept;
    ByteCharge(ByteCharge const&) = delete;
    ByteCharge& operator=(ByteCharge const&) = delete;

    size_t bytes() const { return m_bytes; }
    // Gives the bytes back now.
    void release();

private:
    friend class ByteBudgets;
    ByteCharge(std::shared_ptr<ByteBudgets> budgets, std::string owner, size_t bytes);

    std::shared_ptr<ByteBudgets> m_budgets;
    std::string m_owner;
    size_t m_bytes { 0 };
};

class ByteBudgets : public std::enable_shared_from_this<ByteBudgets> {
public:
    static std::shared_ptr<ByteBudgets> create(size_t limit_per_owner);

    // Takes `bytes` from the owner's budget; nothing when they do not fit in
    // what it has left. `beyond_limit` lets this charge reach that far past
    // the limit (a reserve for what must not be refused lightly).
    std::optional<ByteCharge> charge(std::string_view owner, size_t bytes, size_t beyond_limit = 0);

    size_t used(std::string_view owner) const;
    size_t limit() const { return m_limit; }

private:
    friend class ByteCharge;
    explicit ByteBudgets(size_t limit)
        : m_limit(limit)
    {
    }
    void give_back(std::string const& owner, size_t bytes);

    size_t const m_limit;
    mutable std::mutex m_lock;
    // Owners with nothing taken have no entry.
    std::map<std::string, size_t, std::less<>> m_used;
};

} // namespace casement
