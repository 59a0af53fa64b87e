#pragma once

// One call as its command sees it, after the access check has passed: who
// called, with which arguments and headers, and with which grants. Commands
// read their named arguments and their scopes through it; every failure is
// already worded as the page receives it.

#include "base/error.h"
#include "bridge/dispatch/caller_context.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/dispatch/json_conversion.h"
#include "bridge/access/scope_reader.h"
#include "context/grants/granted_calls.h"
#include "context/grants/origin_class.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

class CommandCall {
public:
    struct Parts {
        std::string command_key;
        CallerContext caller;
        // The "Origin" header, or the posting document's address.
        Url requesting_address;
        OriginClass origin;
        InvocationBody body;
        HeaderMap headers;
        std::optional<GrantedCalls> granted;
        std::shared_ptr<ScopeReader const> scopes;
    };

    explicit CommandCall(Parts parts);

    std::string const& command_key() const { return m_parts.command_key; }
    // Empty for application keys.
    std::string_view module_name() const;
    // The command name of a module key; the whole key of an application key.
    std::string_view command_name() const;

    CallerContext const& caller() const { return m_parts.caller; }
    Url const& requesting_address() const { return m_parts.requesting_address; }
    OriginClass const& origin() const { return m_parts.origin; }
    InvocationBody const& body() const { return m_parts.body; }
    HeaderMap const& headers() const { return m_parts.headers; }
    // The grants that matched the call; nothing for calls that need none.
    GrantedCalls const* granted() const { return m_parts.granted ? &*m_parts.granted : nullptr; }

    // A required argument: the payload's member `name`, converted to T.
    template<typename T> ErrorOr<T> argument(std::string_view name) const
    {
        auto const* value = TRY(argument_value(name, Presence::Required));
        return convert<T>(name, *value);
    }

    // An argument that may be absent or null.
    template<typename T> ErrorOr<std::optional<T>> optional_argument(std::string_view name) const
    {
        auto const* value = TRY(argument_value(name, Presence::Optional));
        if (!value || value->is_null())
            return std::optional<T> {};
        auto converted = TRY(convert<T>(name, *value));
        return std::optional<T>(std::move(converted));
    }

    // The scope values of the call's grants.
    template<typename Entry> ErrorOr<ScopeValues<Entry>> command_scope() const
    {
        if (!m_parts.scopes)
            return ScopeValues<Entry> {};
        return m_parts.scopes->command_scope<Entry>(granted());
    }

    // The scope values of the called module, shared with every other call.
    template<typename Entry> ErrorOr<std::shared_ptr<ScopeValues<Entry> const>> module_scope() const
    {
        if (!m_parts.scopes)
            return std::make_shared<ScopeValues<Entry> const>();
        return m_parts.scopes->module_scope<Entry>(module_name());
    }

    // "invalid args `{argument}` for command `{command}`: {inner}".
    Error invalid_argument(std::string_view name, std::string_view inner) const;

private:
    enum class Presence { Required, Optional };

    // The member's value; null for an absent optional argument.
    ErrorOr<nlohmann::json const*> argument_value(std::string_view name, Presence) const;

    template<typename T> ErrorOr<T> convert(std::string_view name, nlohmann::json const& value) const
    {
        auto converted = JsonConversion<T>::read(value);
        if (converted.is_error())
            return invalid_argument(name, converted.error().message());
        return converted.release_value();
    }

    Parts m_parts;
};

} // namespace casement
