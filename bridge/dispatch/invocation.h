#pragma once

// One page call as both transports deliver it, and its answer.

#include "base/url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace casement {

// Names a page-side callback; the page draws it at random.
using CallbackId = uint32_t;

using RawBytes = std::vector<uint8_t>;

// A call's arguments or a result's payload: a JSON value or raw bytes.
using InvocationBody = std::variant<nlohmann::json, RawBytes>;

// Header names compare without regard to ASCII letter case.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

// Whether two header names are the same without regard to ASCII letter case.
bool header_names_equal(std::string_view a, std::string_view b);

struct InvocationRequest {
    std::string command_key; // already percent-decoded
    CallbackId callback { 0 };
    CallbackId error { 0 };
    // The "Origin" header on the custom protocol; the posting document's
    // address on the message transport.
    Url requesting_address;
    InvocationBody body;
    HeaderMap headers;
    std::string presented_key;
    // The engine itself named the sender (a posted message whose document
    // the engine records): no invocation key is asked for.
    bool sender_named_by_engine { false };
};

class InvocationResult {
public:
    enum class Kind { Json, Bytes, Failure };

    static InvocationResult ok_json(std::string json_text) { return InvocationResult(Kind::Json, std::move(json_text), {}, {}); }
    static InvocationResult ok_null() { return ok_json("null"); }
    static InvocationResult ok_bytes(RawBytes bytes) { return InvocationResult(Kind::Bytes, {}, std::move(bytes), {}); }
    static InvocationResult ok_value(nlohmann::json const& value) { return ok_json(value.dump()); }
    static InvocationResult failure(nlohmann::json value) { return InvocationResult(Kind::Failure, {}, {}, std::move(value)); }
    // A failure raised by the bridge or a module: a JSON string with a message.
    static InvocationResult error(std::string message) { return failure(nlohmann::json(std::move(message))); }

    Kind kind() const { return m_kind; }
    std::string const& json_text() const { return m_json_text; }
    RawBytes const& bytes() const { return m_bytes; }
    nlohmann::json const& failure_value() const { return m_failure; }
    // Take the payload out when answering, to avoid copying large results.
    std::string release_json_text() { return std::move(m_json_text); }
    RawBytes release_bytes() { return std::move(m_bytes); }

private:
    InvocationResult(Kind kind, std::string json_text, RawBytes bytes, nlohmann::json failure)
        : m_kind(kind)
        , m_json_text(std::move(json_text))
        , m_bytes(std::move(bytes))
        , m_failure(std::move(failure))
    {
    }
    Kind m_kind;
    std::string m_json_text;
    RawBytes m_bytes;
    nlohmann::json m_failure;
};

// Answers one call, at most once, from any thread. Dropping it unanswered is
// allowed (a call with a wrong invocation key is never answered). Copies share
// the one answering function, held with its captures in a single allocation.
class Answerer {
public:
    template<typename Function>
    requires std::is_invocable_v<Function&, InvocationResult>
    explicit Answerer(Function function)
        : m_function(std::make_shared<Holder<Function>>(std::move(function)))
    {
    }
    void answer(InvocationResult result)
    {
        if (auto function = std::exchange(m_function, nullptr))
            function->call(std::move(result));
    }
    bool answered() const { return m_function == nullptr; }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual void call(InvocationResult) = 0;
    };
    template<typename Function> struct Holder final : Callable {
        explicit Holder(Function function)
            : run(std::move(function))
        {
        }
        void call(InvocationResult result) override { run(std::move(result)); }
        Function run;
    };

    std::shared_ptr<Callable> m_function;
};

} // namespace casement
