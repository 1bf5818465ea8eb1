#pragma once
// The C++20 coroutine library. The WebAssembly toolchain's standard library still ships it only as the
// Coroutines TS header, whose types live in std::experimental; its compiler accepts C++20 coroutines
// against them. Bring those names into std so every coroutine type is written one way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// Its compiler warns at every coroutine that these names are deprecated, which is the point of this
// header; the warning stays off for the rest of the file that included it.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
