/*
 * Keeps the one handle that graphics objects share: Attach sets it, Detach and DeleteObject clear
 * it, and none of them frees anything.
 */
#include "framework/drawing/CGdiObject.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

BOOL AfxIsNullObject(const void* p) { return p == nullptr; }

HGDIOBJ CGdiObject::GetSafeHandle() const {
  return AfxIsNullObject(this) ? nullptr : m_hHandle;
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
  // A null h leaves the handle already held in place.
  if (h == nullptr) {
    return FALSE;
  }
  m_hHandle = h;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hHandle;
  m_hHandle = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hHandle == nullptr) {
    return FALSE;
  }
  m_hHandle = nullptr;
  return TRUE;
}

BOOL CGdiObject::operator==(const CGdiObject* obj) const {
  // Two objects without handles compare equal.
  return m_hHandle == (obj == nullptr ? nullptr : obj->m_hHandle);
}

int CGdiObject::GetObject(int, LPVOID) const { return 0; }

BOOL CGdiObject::CreateStockObject(int) { return FALSE; }
