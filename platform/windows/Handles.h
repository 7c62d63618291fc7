// Handles of windows and views. A handle is a number, never reused, that the
// layer maps to a live window or view; once the object is disposed its
// handle maps to nothing, so that checking a stale handle never touches
// freed memory (nor a newer object at the same address). Properties (a
// pointer-sized value under a creator and a tag) live with the handle and
// may be read from any thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/events/FourCC.h"

namespace plat {

using Handle = uintptr_t;

enum class HandleKind { kNone, kWindow, kView };

// The kind of object the handle names now; kNone for 0, stale or unknown.
HandleKind handleKind(Handle h);

bool setProperty(Handle h, FourCC creator, FourCC tag, intptr_t value);
bool getProperty(Handle h, FourCC creator, FourCC tag, intptr_t* value);
bool removeProperty(Handle h, FourCC creator, FourCC tag);
// Runs `use` with the property's value while the registry is held, so that
// neither removing the property nor disposing of the handle can happen
// meanwhile: a value that stays valid until its property is removed may be
// used this way from any thread. `use` must not touch handles itself. False
// when the handle or the property is missing, else the answer of `use`.
bool useProperty(Handle h, FourCC creator, FourCC tag, const std::function<bool(intptr_t)>& use);

namespace detail {
Handle registerHandle(HandleKind kind, void* object);
void unregisterHandle(Handle h);
void* lookupHandle(Handle h, HandleKind kind);
}  // namespace detail

}  // namespace plat
