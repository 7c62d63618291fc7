/*
 * Keeps one process-wide table, guarded by a single mutex, from handle numbers to a kind, an
 * object pointer and the handle's properties. registerHandle adds an entry and unregisterHandle
 * erases it along with its properties. The other calls look the number up afresh under the lock,
 * so an unknown or erased handle gives a plain failure value. Object pointers are stored and
 * handed back, never dereferenced here.
 */
#include "platform/windows/Handles.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

struct Entry {
  HandleKind kind;
  void* object;
  std::map<std::pair<FourCC, FourCC>, intptr_t> properties;
};

struct HandleRegistry {
  std::mutex mutex;
  std::unordered_map<Handle, Entry> entries;
  // Handles start well above the small values that stand for resource
  // identifiers and z-order markers, and keep pointer alignment.
  Handle next = 0x100000;
};

HandleRegistry& handleRegistry() {
  // Allocated once and never deleted, so the table and its mutex stay usable while static
  // destructors run at exit.
  static HandleRegistry* r = new HandleRegistry;
  return *r;
}

}  // namespace

HandleKind handleKind(Handle h) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  return it == r.entries.end() ? HandleKind::kNone : it->second.kind;
}

bool setProperty(Handle h, FourCC creator, FourCC tag, intptr_t value) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  if (it == r.entries.end()) return false;
  it->second.properties[{creator, tag}] = value;
  return true;
}

bool getProperty(Handle h, FourCC creator, FourCC tag, intptr_t* value) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  if (it == r.entries.end()) return false;
  auto p = it->second.properties.find({creator, tag});
  if (p == it->second.properties.end()) return false;
  // A null value pointer turns the call into a test for existence.
  if (value) *value = p->second;
  return true;
}

bool removeProperty(Handle h, FourCC creator, FourCC tag) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  if (it == r.entries.end()) return false;
  return it->second.properties.erase({creator, tag}) > 0;
}

bool useProperty(Handle h, FourCC creator, FourCC tag, const std::function<bool(intptr_t)>& use) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  if (it == r.entries.end()) return false;
  auto p = it->second.properties.find({creator, tag});
  if (p == it->second.properties.end()) return false;
  // The lock is still held during this call and std::mutex is not recursive, which is why the
  // callback must stay away from handles.
  return use(p->second);
}

namespace detail {

Handle registerHandle(HandleKind kind, void* object) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  Handle h = r.next;
  // Only ever moves forward, so an erased number does not come back: 0x100000, 0x100010, 0x100020
  // and so on.
  r.next += 0x10;
  r.entries.emplace(h, Entry{kind, object, {}});
  return h;
}

void unregisterHandle(Handle h) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.entries.erase(h);
}

void* lookupHandle(Handle h, HandleKind kind) {
  HandleRegistry& r = handleRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.entries.find(h);
  // A handle of another kind is answered like an unknown one, so the caller can cast the untyped
  // pointer to the type it asked for.
  if (it == r.entries.end() || it->second.kind != kind) return nullptr;
  return it->second.object;
}

}  // namespace detail

}  // namespace plat
