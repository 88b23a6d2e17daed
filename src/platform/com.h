// Calling COM objects by slot number, and callback objects made from plain functions.
// No COM interface is declared anywhere: a method is its index in the object's table.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace comDetail {
// Integers and booleans travel pointer-sized: a 32-bit value in the fifth or a later
// argument fills only half of its stack slot, and the callee may read all of it.
template <typename T>
auto widen(T v) {
    if constexpr (std::is_same_v<T, bool>) return static_cast<intptr_t>(v ? 1 : 0);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) return static_cast<intptr_t>(v);
    else if constexpr (std::is_integral_v<T>) return static_cast<uintptr_t>(v);
    else return v;
}
} // namespace comDetail

// Calls slot `slot` of obj's method table with obj first and the arguments after it,
// each in its own type (x64 has one calling convention, so a double travels in a
// floating-point register as the callee expects). A record the callee takes by value,
// such as RECT, may be given by value: the compiler passes its address, as x64 does
// for 16 bytes. Only the low 32 bits of the return value are the HRESULT.
template <typename... Args>
HRESULT comCall(void* obj, int slot, Args... args) {
    using Method = intptr_t (*)(void*, decltype(comDetail::widen(args))...);
    Method m = (*static_cast<Method**>(obj))[slot];
    return static_cast<HRESULT>(static_cast<uint32_t>(m(obj, comDetail::widen(args)...)));
}

// A completion handler's verdict: its error code (the low 32 bits) is not 0, or it was
// handed no object.
inline bool completionFailed(void* error, void* object) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(error)) != 0 || !object;
}

// The string a method at `slot` hands out through its one out argument, as UTF-8, freed
// with CoTaskMemFree as the callee expects; nothing when the call fails or gives none.
std::optional<std::string> comString(void* obj, int slot);

// The Invoke of a callback object: (this, first argument, second argument).
using HandlerFn = intptr_t (*)(void* self, void* a, void* b);

// The callback object: its own four-entry table (QueryInterface, AddRef, Release,
// Invoke), and what its function is about (a pop-up window, say), which COM never sees.
// Never freed.
struct comHandler {
    void** vtbl;
    void* context;
};

// Every table and object ever made; only keeps them alive until the process ends.
extern std::vector<void*> keepAlive;

// Made once at start, before any handler: the three entries every table shares.
void initHandlers();
comHandler* newHandler(HandlerFn invoke, void* context = nullptr);
// The context a callback object was made with, from the `self` its function is given.
inline void* handlerContext(void* self) { return static_cast<comHandler*>(self)->context; }
