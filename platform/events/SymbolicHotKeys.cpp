/*
 * Keeps one process-wide table of key combinations behind a mutex; a reader gets its own copy and
 * a writer replaces the whole list, so neither holds a reference into it.
 */
#include "platform/events/SymbolicHotKeys.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex& tableLock() {
  static std::mutex lock;
  return lock;
}

std::vector<SymbolicHotKey>& table() {
  static std::vector<SymbolicHotKey> keys;
  return keys;
}

}  // namespace

std::vector<SymbolicHotKey> copySymbolicHotKeys() {
  std::lock_guard<std::mutex> hold(tableLock());
  return table();
}

void setSymbolicHotKeys(std::vector<SymbolicHotKey> keys) {
  std::lock_guard<std::mutex> hold(tableLock());
  table() = std::move(keys);
}

}  // namespace plat
