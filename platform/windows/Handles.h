// Handles of windows and views. A handle is a number, never reused, that the
// layer maps to a live window or view; once the object is disposed its
// handle maps to nothing, so that checking a stale handle never touches
// freed memory (nor a newer object at the same address). Properties (a
// pointer-sized value under a creator and a tag) live with the handle and
// may be read from any thread.
#pragma once

#include <cstdint>

#include "platform/events/FourCC.h"

namespace plat {

using Handle = uintptr_t;

enum class HandleKind { kNone, kWindow, kView };

// The kind of object the handle names now; kNone for 0, stale or unknown.
HandleKind handleKind(Handle h);

bool setProperty(Handle h, FourCC creator, FourCC tag, intptr_t value);
bool getProperty(Handle h, FourCC creator, FourCC tag, intptr_t* value);
bool removeProperty(Handle h, FourCC creator, FourCC tag);

namespace detail {
Handle registerHandle(HandleKind kind, void* object);
void unregisterHandle(Handle h);
void* lookupHandle(Handle h, HandleKind kind);
}  // namespace detail

}  // namespace plat
