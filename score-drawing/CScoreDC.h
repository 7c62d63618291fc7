// CScoreDC: the score drawing context, a device context that also knows
// where every laid-out staff lies, so that the notation elements can draw in
// staff terms: they select a staff, take its drawing origin and add their own
// offsets.
//
// Staves are named by key: the address of the laid-out staff (a CQVFStaff,
// which is also the address of its ILaidOutStaff base). The calculation pass
// records, page by page, each staff's place in the page's staff list and its
// drawing geometry; drawing then selects a staff with SetCurrentStaff and
// moves the drawing origin to it with SetupDrawingPositionForStaff.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "framework/drawing/CDC.h"

// The drawing geometry of one laid-out staff, recorded by the calculation
// pass.
struct CDCStaffInfo {
  // Where the staff's drawing starts horizontally (layout units): the page
  // content origin plus the line's indent.
  int m_nOriginX = 0;
};

// One calculated page: its staves in calculation order (top to bottom, line
// by line).
struct CDCPageInfo {
  std::vector<CDCStaffInfo> m_staves;
};

class CScoreDC : public CDC {
 public:
  CScoreDC();
  ~CScoreDC() override;
  CScoreDC(const CScoreDC&) = delete;
  CScoreDC& operator=(const CScoreDC&) = delete;

  // The key of the staff drawing refers to; null before any was selected.
  void* GetCurrentStaff() const { return m_pCurStaffKey; }
  // Makes the staff's page and staff current. A key the calculation pass did
  // not record selects the first staff of the first page and is remembered
  // with that place.
  void SetCurrentStaff(void* staff);
  // The drawing origin becomes the current staff's origin. Without a record
  // for the current place (no staff calculated) the origin stays as it was.
  void SetupDrawingPositionForStaff();

  // The x origin the elements add their offsets to (layout units).
  int GetOriginX() const { return m_nOriginX; }
  int GetCurrentPage() const { return m_nCurPage; }
  int GetCurrentStaffIndex() const { return m_nCurStaff; }

  // ---- The x-origin stack: a caller that moves the origin for a while
  // pushes it first (PushX), and RestoreX takes the last one pushed back.
  void SetOriginX(int x) { m_nOriginX = x; }
  void PushX() { m_xStack.push_back(m_nOriginX); }
  // Nothing when nothing was pushed.
  void RestoreX();

  // ---- Colour of a chunk: SetDefaultColor chooses pen, brush and text
  // colour from the draw flags (1 selected, 2 highlighted, 16 hidden) and
  // the voice; each call is balanced by RestoreColor(1).
  virtual void SetDefaultColor(unsigned long flags, int voice, unsigned long colour);
  virtual void RestoreColor(int levels);

  // ---- Barlines and jump symbols, at the drawing origin of the current
  // staff. style: the barline's drawing style (0 none ... 8); kind: the jump
  // symbol's kind (0 ... 12); pos: a pitchEx position.
  virtual void DrawBarline(int style, bool atLineStart, bool atLineEnd);
  virtual void DrawBarlineNumber(int number);
  virtual void DrawBarlineAltRepeat(bool atLineStart, bool atLineEnd, unsigned long endings, bool closes);
  virtual void DrawJumpSymbol(int x, int pos, int kind);

 protected:
  // The staff record of the current place; null when there is none.
  const CDCStaffInfo* CurrentStaffInfo() const;

  int m_nCurPage;        // index of the current page
  int m_nCurStaff;       // index of the current staff on that page
  void* m_pCurStaffKey;  // key of the current staff
  // Staff key -> (page index, staff index on the page).
  std::map<void*, std::pair<int, int>> m_staffMap;
  std::vector<CDCPageInfo> m_pages;  // in calculation order
  int m_nOriginX;
  std::vector<int> m_xStack;  // origins pushed by PushX
};
