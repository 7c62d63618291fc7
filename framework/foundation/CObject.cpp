/*
 * Answers type queries by walking the chain of class records from an object's own record through
 * its bases, and creates objects through the function a record holds.
 */
#include "framework/foundation/CObject.h"

#include "framework/foundation/CException.h"

// The null base link ends the walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                       nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

void CObject::Serialize(CArchive&) {}

BOOL CObject::IsView() const { return FALSE; }

// The virtual call starts the walk at the object's own record, whatever the pointer's type.
BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

// Bases are not consulted: a class under a serialisable base still answers FALSE when its own
// schema is 0xFFFF.
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_nSchema != 0xFFFF; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  if (pBaseClass == nullptr) return FALSE;
  for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBase) {
    if (pClass == pBaseClass) return TRUE;
  }
  return FALSE;
}

CObject* CRuntimeClass::CreateObject() const {
  if (m_pfnCreate == nullptr) return nullptr;
  CObject* pObject = nullptr;
  TRY {
    pObject = (*m_pfnCreate)();
  }
  CATCH_ALL(e) {
    // The exception is deleted when the block ends; the class yields nothing.
    pObject = nullptr;
  }
  END_CATCH_ALL
  return pObject;
}

CObject* CRuntimeClass::CreateObject(LPCSTR) { return nullptr; }

CObject* CRuntimeClass::CreateObject(const wchar_t*) { return nullptr; }

CRuntimeClass* CRuntimeClass::FromName(LPCSTR) { return nullptr; }

CRuntimeClass* CRuntimeClass::FromName(const wchar_t*) { return nullptr; }
