// The exceptions with which the localizers report bad indices, missing stave
// parameters and exhausted fixed arrays. Thrown by value, caught as CLocExc by
// the page stages, which end the stage or skip the element; Description()
// serves diagnostics only.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"

class CLocExc {
 public:
  virtual ~CLocExc() = default;
  virtual CString Description() const;
};

// A record index outside its array; carries the index.
class CLocExc_BadNum : public CLocExc {
 public:
  explicit CLocExc_BadNum(int n) : m_n(n) {}
  int GetNum() const { return m_n; }
  CString Description() const override;

 protected:
  CString Described(const char* name) const;
  int m_n;
};

#define ORKENNA_LOCEXC_NUM(Name)                             \
  class Name : public CLocExc_BadNum {                       \
   public:                                                   \
    explicit Name(int n) : CLocExc_BadNum(n) {}              \
    CString Description() const override { return Described(#Name); } \
  };
// A stave index of 64 or more, below 0, or of a stave that does not exist.
ORKENNA_LOCEXC_NUM(CLocExc_BadNumStave)
// A stem index outside the stave's stem slots.
ORKENNA_LOCEXC_NUM(CLocExc_BadNumStem)
// A note index outside a stem's notes.
ORKENNA_LOCEXC_NUM(CLocExc_BadNumNote)
// A trace-buffer index outside 0..10.
ORKENNA_LOCEXC_NUM(CLocExc_BadStaveParamsTrBufNum)
#undef ORKENNA_LOCEXC_NUM

#define ORKENNA_LOCEXC_PLAIN(Name)                                     \
  class Name : public CLocExc {                                        \
   public:                                                             \
    CString Description() const override { return CString(#Name); }   \
  };
ORKENNA_LOCEXC_PLAIN(CLocExc_BadStaveParams)
ORKENNA_LOCEXC_PLAIN(CLocExc_BadStaveParamsTrBuf)
ORKENNA_LOCEXC_PLAIN(CLocExc_BadStaveParamsCut)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoMemory)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoEmptyStem)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoTakenStem)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoEmptyNote)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoTakenNote)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoEmptyNoteTry)
ORKENNA_LOCEXC_PLAIN(CLocExc_NotRecognizedBeam)
ORKENNA_LOCEXC_PLAIN(CLocExc_NoStemsInBeam)
#undef ORKENNA_LOCEXC_PLAIN

// A stem recognised in an unusable rectangle; carries the rectangle.
class CLocExc_BadRect : public CLocExc {
 public:
  explicit CLocExc_BadRect(const CRect& r) : m_rect(r) {}
  const CRect& GetRect() const { return m_rect; }
  CString Description() const override;

 private:
  CRect m_rect;
};
