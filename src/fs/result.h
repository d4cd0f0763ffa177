// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the file layer says whether something worked: a value, or the reason it could not be
// had. Reasons are the texts the report shows, so they are written for the user ("cannot be
// removed: Permission denied"); `code` keeps the errno of a failed system call for callers that
// tell one failure from another.

#include <QString>

#include <utility>
#include <variant>

namespace pm {

namespace detail {
// Taking the value of a failed Result (or the error of one that worked) is a fault of the caller:
// it says where, with the failure's reason, and aborts, in every build.
// Where a caller stands (std::source_location is not to be had with every compiler the project takes).
struct CallSite {
    const char *file;
    int line;
    const char *function;
};
[[noreturn]] void resultMisused(const char *what, const QString &reason, CallSite where);
} // namespace detail

struct Error {
    QString reason;
    int code = 0; // errno of the system call that failed; 0 when no call did

    // The same failure with `context` before its reason ("cannot be opened: " + "No such file").
    Error prefixed(const QString &context) const { return {context + reason, code}; }
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
             const char *function = __builtin_FUNCTION()) &
    {
        check({file, line, function});
        return std::get<0>(m_state);
    }
    const T &value(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                   const char *function = __builtin_FUNCTION()) const &
    {
        check({file, line, function});
        return std::get<0>(m_state);
    }
    T &&value(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
              const char *function = __builtin_FUNCTION()) &&
    {
        check({file, line, function});
        return std::get<0>(std::move(m_state));
    }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const Error &error(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                       const char *function = __builtin_FUNCTION()) const
    {
        if (ok())
            detail::resultMisused("the error of a Result that holds a value", {}, {file, line, function});
        return std::get<1>(m_state);
    }

private:
    void check(detail::CallSite where) const
    {
        if (!ok())
            detail::resultMisused("the value of a failed Result", std::get<1>(m_state).reason, where);
    }
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_failed(true)
        , m_error(std::move(error))
    {
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error &error(const char *file = __builtin_FILE(), int line = __builtin_LINE(),
                       const char *function = __builtin_FUNCTION()) const
    {
        if (!m_failed)
            detail::resultMisused("the error of a Result that worked", {}, {file, line, function});
        return m_error;
    }

private:
    bool m_failed = false;
    Error m_error;
};

} // namespace pm
