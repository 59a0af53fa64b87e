#pragma once

// Errors as values. Every expected failure crosses a module boundary as an
// `ErrorOr<T>`; exceptions are never used for control flow. `TRY(expr)`
// unwraps a value or returns the error from the enclosing function.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace casement {

// What went wrong, for code that must tell failures apart; the message says
// it to people (and to pages, which see the exact texts).
enum class ErrorKind {
    InvalidInput, // input that does not read: a malformed request, argument, URL, pattern or data file
    NotFound, // what the input names does not exist: a command, module, window, resource or file
    NotAllowed, // the grants or a scope refuse it
    Unsupported, // this platform or this build has no such feature
    PlatformFailure, // the operating system or a library failed to carry it out
};

class Error {
public:
    Error(ErrorKind kind, std::string message)
        : m_message(std::move(message))
        , m_kind(kind)
    {
    }

    static Error invalid_input(std::string message) { return Error(ErrorKind::InvalidInput, std::move(message)); }
    static Error not_found(std::string message) { return Error(ErrorKind::NotFound, std::move(message)); }
    static Error not_allowed(std::string message) { return Error(ErrorKind::NotAllowed, std::move(message)); }
    static Error unsupported(std::string message) { return Error(ErrorKind::Unsupported, std::move(message)); }
    static Error platform_failure(std::string message) { return Error(ErrorKind::PlatformFailure, std::move(message)); }

    ErrorKind kind() const { return m_kind; }
    std::string const& message() const { return m_message; }

private:
    std::string m_message;
    ErrorKind m_kind;
};

template<typename T> class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }

    template<typename U>
    requires(std::is_convertible_v<U&&, T> && !std::is_same_v<std::remove_cvref_t<U>, Error> && !std::is_same_v<std::remove_cvref_t<U>, T>)
        ErrorOr(U&& value)
        : m_storage(std::in_place_index<0>, T(std::forward<U>(value)))
    {
    }

    ErrorOr(Error error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool is_error() const { return m_storage.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value()
    {
        assert(!is_error());
        return std::get<0>(m_storage);
    }
    T const& value() const
    {
        assert(!is_error());
        return std::get<0>(m_storage);
    }
    T release_value() { return std::move(value()); }

    Error const& error() const
    {
        assert(is_error());
        return std::get<1>(m_storage);
    }
    Error release_error() { return std::move(std::get<1>(m_storage)); }

private:
    std::variant<T, Error> m_storage;
};

template<> class [[nodiscard]] ErrorOr<void> {
public:
    ErrorOr() = default;
    ErrorOr(Error error)
        : m_error(std::move(error))
        , m_is_error(true)
    {
    }

    bool is_error() const { return m_is_error; }
    explicit operator bool() const { return !m_is_error; }
    void value() const { assert(!m_is_error); }
    void release_value() const { }
    Error const& error() const
    {
        assert(m_is_error);
        return m_error;
    }
    Error release_error() { return std::move(m_error); }

private:
    Error m_error { ErrorKind::InvalidInput, std::string() };
    bool m_is_error { false };
};

} // namespace casement

// Statement expressions are a GCC/Clang extension; both compilers we build
// with (and mingw-w64) accept them. Each expansion gets its own temporary so
// that TRY may nest.
#define CASEMENT_CONCAT_INNER(a, b) a##b
#define CASEMENT_CONCAT(a, b) CASEMENT_CONCAT_INNER(a, b)
#define CASEMENT_TRY_IMPL(expression, result)                                                                                              \
    ({                                                                                                                                     \
        auto&& result = (expression);                                                                                                      \
        if (result.is_error()) [[unlikely]]                                                                                                \
            return result.release_error();                                                                                                 \
        result.release_value();                                                                                                            \
    })
#define TRY(expression) CASEMENT_TRY_IMPL(expression, CASEMENT_CONCAT(_try_result_, __COUNTER__))
