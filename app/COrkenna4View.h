// COrkenna4View: the score window's view. So far it shows the score's laid-out
// pages one below the other on a grey desk, drawn by the score drawing
// context at screen scale and scrolled by the window's scroll bars. Editing,
// palettes, panes and the view's commands come with the score view's own
// work; a MIDI-only document shows an empty desk until the MIDI windows
// exist.
#pragma once

#include <memory>

#include "framework/windows/CScrollView.h"
#include "score-drawing/CScoreDC.h"

class COrkenna4Doc;

class COrkenna4View : public CScrollView {
  DECLARE_DYNCREATE(COrkenna4View)

 public:
  COrkenna4View();
  COrkenna4Doc* GetDocument() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnDraw(CDC* pDC) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

  // The number of times the score's pages were drawn (at least one page
  // painted).
  int GetPaintedCount() const { return m_nPainted; }

 private:
  // Lays the score out and places its pages (when it has a score).
  void Recalculate();

  // Made over the score's text styles when the score is laid out.
  std::unique_ptr<CScoreDC> m_pDC;
  int m_nPainted = 0;
};
