// CObject and its run-time class records.
//
// Every framework class that takes part in type queries, creation from a class
// record or archiving derives from CObject and owns one static CRuntimeClass,
// named "class" followed by the class name (classCObject, classCObList). Type
// queries compare record addresses; there is no lookup by name.
#pragma once

#include "framework/foundation/WinTypes.h"

class CObject;
class CArchive;
struct AFX_CLASSINIT;

// The schema of a class whose objects cannot be archived.
#define AFX_NOT_SERIALIZABLE 0xFFFF

struct CRuntimeClass {
  // The fields, in this order, are filled by IMPLEMENT_DYNAMIC and its kin.
  LPCSTR m_pszClassName;         // the class name
  int m_nObjSize;                // sizeof an object of the class
  UINT m_nSchema;                // schema number; 0xFFFF: not serialisable
  CObject* (*m_pfnCreate)();     // creates a default object; null: not creatable
  CRuntimeClass* m_pBase;        // record of the direct base; null for CObject
  CRuntimeClass* m_pNext;        // link in the module's list of serialisable classes
  const AFX_CLASSINIT* m_pInit;  // the static object that registered the record

  // A new default-constructed object of the class, or null when the class has
  // no creation function or the creation threw a framework exception.
  CObject* CreateObject() const;

  // TRUE when this record is pBase or derives from it; FALSE for null.
  BOOL IsDerivedFrom(const CRuntimeClass* pBase) const;

  // There is no creation or lookup by name: these answer null.
  static CObject* CreateObject(LPCSTR lpszClassName);
  static CObject* CreateObject(const wchar_t* lpszClassName);
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
  static CRuntimeClass* FromName(const wchar_t* lpszClassName);

  // Archive form of a class reference: 16-bit schema, 16-bit name length and
  // the name's bytes. Load reads it and answers null: no class is looked up.
  void Store(CArchive& ar) const;
  static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

class CObject {
 public:
  static CRuntimeClass classCObject;

  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  virtual void Serialize(CArchive& ar);
  // Views answer TRUE; every other class FALSE.
  virtual BOOL IsView() const;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// Pushes a class record onto the front of the module's class list.
void AfxClassInit(CRuntimeClass* pNewClass);

// A static object of this type registers a serialisable class at start-up.
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) { AfxClassInit(pNewClass); }
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)              \
 public:                                         \
  static CRuntimeClass class##class_name;        \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The record and GetRuntimeClass of a class; used by the macros below.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew, pClassInit) \
  CRuntimeClass class_name::class##class_name = {                                       \
      #class_name, static_cast<int>(sizeof(class_name)), (wSchema), (pfnNew),          \
      RUNTIME_CLASS(base_class_name), nullptr, (pClassInit)};                          \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)             \
  CObject* class_name::CreateObject() { return new class_name; }    \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF,       \
                         class_name::CreateObject, nullptr)

// A serialisable, creatable class; its record joins the module's class list
// during static initialisation.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                  \
  CObject* class_name::CreateObject() { return new class_name; }               \
  extern AFX_CLASSINIT afxClassInit_##class_name;                              \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema,                 \
                         class_name::CreateObject, &afxClassInit_##class_name) \
  AFX_CLASSINIT afxClassInit_##class_name(RUNTIME_CLASS(class_name));
