/*
 * Checks the records that the DECLARE_ and IMPLEMENT_ macros attach to classes derived from
 * CObject: their contents, the base chain, object creation and entry in the module's class list.
 * CAnimal, CDog and CPuppy form one line of descent with a different macro pair at each level, and
 * CStone stands beside it as an unrelated class. The tests touch two pieces of shared state, the
 * module's class list and CFragile's failure switch, and put both back before they end.
 */
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CAnimal : public CObject {
  DECLARE_DYNAMIC(CAnimal)
};

class CDog : public CAnimal {
  DECLARE_SERIAL(CDog)

 public:
  int m_nLegs = 4;
};

// Derives from a serialisable class but is itself only creatable, so the tests can tell what a
// record inherits from what it must state for itself.
class CPuppy : public CDog {
  DECLARE_DYNCREATE(CPuppy)
};

class CStone : public CObject {
  DECLARE_DYNAMIC(CStone)
};

}  // namespace

IMPLEMENT_DYNAMIC(CAnimal, CObject)
IMPLEMENT_SERIAL(CDog, CAnimal, 3)
IMPLEMENT_DYNCREATE(CPuppy, CDog)
IMPLEMENT_DYNAMIC(CStone, CObject)

namespace {

TEST(RuntimeClassTest, RecordsNameTheClassItsSizeSchemaAndBase) {
  // One row per record. A schema of 0xFFFF marks a class that is not serialisable; CDog's 3 is the
  // last argument of its IMPLEMENT_SERIAL.
  struct Case {
    const CRuntimeClass* pClass;
    const char* name;
    int size;
    UINT schema;
    bool creatable;
    const CRuntimeClass* base;
  } cases[] = {
      {RUNTIME_CLASS(CObject), "CObject", sizeof(CObject), 0xFFFF, false, nullptr},
      {RUNTIME_CLASS(CAnimal), "CAnimal", sizeof(CAnimal), 0xFFFF, false, RUNTIME_CLASS(CObject)},
      {RUNTIME_CLASS(CDog), "CDog", sizeof(CDog), 3, true, RUNTIME_CLASS(CAnimal)},
      {RUNTIME_CLASS(CPuppy), "CPuppy", sizeof(CPuppy), 0xFFFF, true, RUNTIME_CLASS(CDog)},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.pClass->m_pszClassName, c.name);
    EXPECT_EQ(c.pClass->m_nObjSize, c.size) << c.name;
    EXPECT_EQ(c.pClass->m_nSchema, c.schema) << c.name;
    EXPECT_EQ(c.pClass->m_pfnCreate != nullptr, c.creatable) << c.name;
    EXPECT_EQ(c.pClass->m_pBase, c.base) << c.name;
  }
  CDog dog;
  CPuppy puppy;
  EXPECT_EQ(dog.GetRuntimeClass(), RUNTIME_CLASS(CDog));
  // Asked through the base type, the object must still report its most derived class.
  EXPECT_EQ(static_cast<CObject&>(puppy).GetRuntimeClass(), RUNTIME_CLASS(CPuppy));
  EXPECT_TRUE(dog.IsSerializable());
  // CPuppy's own 0xFFFF decides, not the 3 in its base's record.
  EXPECT_FALSE(puppy.IsSerializable());
  EXPECT_FALSE(dog.IsView());
}

TEST(RuntimeClassTest, IsKindOfFollowsTheBaseChain) {
  CPuppy puppy;
  CStone stone;
  for (const CRuntimeClass* pClass :
       {RUNTIME_CLASS(CPuppy), RUNTIME_CLASS(CDog), RUNTIME_CLASS(CAnimal), RUNTIME_CLASS(CObject)}) {
    EXPECT_TRUE(puppy.IsKindOf(pClass)) << pClass->m_pszClassName;
  }
  EXPECT_FALSE(puppy.IsKindOf(RUNTIME_CLASS(CStone)));
  // The chain ends in CObject's null base, yet a null class must not count as a match for that
  // end.
  EXPECT_FALSE(puppy.IsKindOf(nullptr));
  EXPECT_FALSE(stone.IsKindOf(RUNTIME_CLASS(CAnimal)));
  EXPECT_FALSE(RUNTIME_CLASS(CDog)->IsDerivedFrom(RUNTIME_CLASS(CPuppy)));
}

TEST(RuntimeClassTest, CreateObjectMakesObjectsOnlyOfCreatableClasses) {
  CObject* pObject = RUNTIME_CLASS(CPuppy)->CreateObject();
  ASSERT_NE(pObject, nullptr);
  EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(CPuppy));
  // The 4 comes from CDog's member initialiser, so it shows that the constructors ran.
  EXPECT_EQ(static_cast<CPuppy*>(pObject)->m_nLegs, 4);
  delete pObject;

  EXPECT_EQ(RUNTIME_CLASS(CAnimal)->CreateObject(), nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
  // There is no creation or lookup by name.
  EXPECT_EQ(CRuntimeClass::CreateObject("CDog"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject(L"CDog"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CDog"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName(L"CDog"), nullptr);
}

TEST(RuntimeClassTest, SerialClassesJoinTheModuleClassListAtStartUp) {
  CSimpleList& list = AfxGetModuleState()->m_classList;
  // Counts matches instead of stopping at the first, so a class registered twice would give 2 and
  // fail.
  int found = 0;
  for (void* p = list.GetHead(); p != nullptr; p = list.GetNext(p)) {
    if (p == RUNTIME_CLASS(CDog)) ++found;
    // Only serialisable classes register.
    EXPECT_NE(p, RUNTIME_CLASS(CPuppy));
  }
  EXPECT_EQ(found, 1);
  ASSERT_NE(RUNTIME_CLASS(CDog)->m_pInit, nullptr);
  EXPECT_EQ(RUNTIME_CLASS(CPuppy)->m_pInit, nullptr);

  // AfxClassInit pushes onto the front.
  CRuntimeClass extra = {"CExtra", 0, 1, nullptr, RUNTIME_CLASS(CObject), nullptr, nullptr};
  void* oldHead = list.GetHead();
  AfxClassInit(&extra);
  EXPECT_EQ(list.GetHead(), &extra);
  EXPECT_EQ(extra.m_pNext, oldHead);
  // The record lives on this test's stack, so it must leave the list before the function returns
  // or the list would keep a dangling pointer.
  list.Remove(&extra);
  EXPECT_EQ(list.GetHead(), oldHead);
}

}  // namespace

namespace {

// Its constructor fails on demand: 1 throws a framework exception by pointer, 2 throws a plain
// int, and 0 lets construction succeed.
class CFragile : public CObject {
  DECLARE_DYNCREATE(CFragile)

 public:
  CFragile() {
    if (s_nFailure == 1) throw new CUserException;
    if (s_nFailure == 2) throw 7;
  }
  static int s_nFailure;
};
int CFragile::s_nFailure = 0;

}  // namespace

IMPLEMENT_DYNCREATE(CFragile, CObject)

namespace {

TEST(RuntimeClassTest, CreateObjectSwallowsFrameworkExceptionsOnly) {
  CFragile::s_nFailure = 1;
  // The thrown CUserException is deleted (the leak checker would see it).
  EXPECT_EQ(RUNTIME_CLASS(CFragile)->CreateObject(), nullptr);
  EXPECT_EQ(*AfxGetExceptionContext(), nullptr);
  CFragile::s_nFailure = 2;
  EXPECT_THROW(RUNTIME_CLASS(CFragile)->CreateObject(), int);
  // Even when the int passes through CreateObject, no exception context may stay linked behind it.
  EXPECT_EQ(*AfxGetExceptionContext(), nullptr);
  CFragile::s_nFailure = 0;
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
