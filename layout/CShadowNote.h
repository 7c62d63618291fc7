// CShadowNote: the preview notehead that follows the mouse while the user
// inserts notes: snapped to the nearest staff step of the laid-out staff
// under the pointer, with the ledger lines it would need, drawn in grey. The
// editing controller owns one, moves its two positions as the pointer moves
// and asks it to draw at the current position (and, around a highlight, to
// erase at the last one).
#pragma once

#include "editor-selection/CPointEx.h"

class CDC;
class CQVFStaff;
class CScoreDC;

class CShadowNote {
 public:
  CShadowNote();
  ~CShadowNote() = default;

  // The skip counters to 1 (erase) and 0 (draw); inactive.
  void Init();
  // Draw (erase) on the laid-out staff at the current (last) position; dx is
  // the staff's x origin, subtracted from the position's layout x. Between
  // BeginPainting and EndPainting.
  void Draw(int dx, void* staff, bool tablature);
  void Erase(int dx, void* staff, bool tablature);
  // BeginPainting, Draw (Erase), EndPainting.
  void EraseAndDraw(CDC* pDC, int dx, void* staff, bool tablature);
  void DrawOnCurrPos(CDC* pDC, int dx, void* staff, bool tablature);
  void EraseFromLastPos(CDC* pDC, int dx, void* staff, bool tablature);

  int m_nPitch = 0;     // where the preview was last drawn (with 0x80000)
  CPointEx m_lastPos;   // the position Erase uses
  CPointEx m_curPos;    // the position Draw uses
  CScoreDC* m_pScoreDC = nullptr;  // the controller's; not owned
  int m_nEraseSkip = 1;
  int m_nDrawSkip = 0;
  bool m_bActive = false;

 private:
  // The preview at pos; false when it was skipped (counter) or lies beyond
  // the staff's reach.
  bool Paint(const CPointEx& pos, int dx, CQVFStaff* staff, bool tablature, int& skip, bool storePitch);
};
