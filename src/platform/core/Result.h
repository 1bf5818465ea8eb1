#pragma once
// The outcome of reading something from outside (a content file, the preferences, a network message, a
// configuration): the value, or a message saying what was wrong, naming the file or message and the
// field. Every reader of outside input returns one, so a caller checks one shape and shows one text.
//
//   Result<Map> map = readMap(file);
//   if (!map) return Result<Scene>::failure(map.error());
//
// Result<void> is the same for a check that produces nothing but may fail.
#include <optional>
#include <string>
#include <utility>

namespace zt {

template <typename T>
class Result {
  public:
    Result(T value) : _value(std::move(value)) {}
    static Result failure(std::string message) {
        Result r;
        r._error = std::move(message);
        return r;
    }

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    /// Only when ok().
    const T& value() const& { return *_value; }
    T& value() & { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }
    /// Empty when ok().
    const std::string& error() const { return _error; }

  private:
    Result() = default;
    std::optional<T> _value;
    std::string _error;
};

template <>
class Result<void> {
  public:
    static Result success() { return Result(); }
    static Result failure(std::string message) {
        Result r;
        r._failed = true;
        r._error = std::move(message);
        return r;
    }

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    /// Empty when ok().
    const std::string& error() const { return _error; }

  private:
    Result() = default;
    bool _failed = false;
    std::string _error;
};

}  // namespace zt
