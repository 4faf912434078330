#pragma once
// The one place that differs between GCC's <coroutine> and the web toolchain's
// libc++, which only ships the Coroutines TS header.
#if __has_include(<coroutine>)
#include <coroutine>
namespace sh::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sh::coro
#else
#include <experimental/coroutine>
namespace sh::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sh::coro
#endif
