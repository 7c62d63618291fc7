// CCursor: the table of cursors made.
#include "framework/windows/CCursor.h"

#include <new>

#include "platform/windows/Cursor.h"

std::map<int, CCursor*>* CCursor::sm_cursors = nullptr;

bool CCursor::MakeSureCursorsExist() {
  // With nothrow a failed allocation yields null, which callers see as false, instead of an
  // exception.
  if (!sm_cursors) sm_cursors = new (std::nothrow) std::map<int, CCursor*>;
  return sm_cursors != nullptr;
}

CCursor* CCursor::LoadCursorA(int id) {
  if (!MakeSureCursorsExist()) return nullptr;
  auto it = sm_cursors->find(id);
  return it == sm_cursors->end() ? nullptr : it->second;
}

bool CCursor::AddCursor(int id, CCursor* cursor) {
  if (!cursor || !MakeSureCursorsExist()) return false;
  (*sm_cursors)[id] = cursor;
  return true;
}

bool CCursor::DestroyCursor(CCursor* cursor) {
  if (!cursor || !MakeSureCursorsExist()) return false;
  // The table is keyed by identifier, so the object is searched for by pointer. Only the first
  // match is erased; store an object under one identifier only.
  for (auto it = sm_cursors->begin(); it != sm_cursors->end(); ++it)
    if (it->second == cursor) {
      sm_cursors->erase(it);
      delete cursor;
      return true;
    }
  return false;
}

void CCursor::FreeCursors() {
  // Comes first, so that no cursor is deleted while it is still the one shown.
  plat::SetThemeCursor(plat::kThemeArrowCursor);
  if (!sm_cursors) return;
  while (!sm_cursors->empty()) {
    CCursor* cursor = sm_cursors->begin()->second;
    sm_cursors->erase(sm_cursors->begin());
    delete cursor;
  }
  delete sm_cursors;
  sm_cursors = nullptr;
}
