// CMidiControllersView: the lower pane of the piano-roll window, a lane of
// the displayed track under the piano roll and in step with it: the
// velocities of its notes (a stalk a note), the tempo of the piece, or the
// values of one controller (1 to 127) as a step graph, chosen in the combo
// in the pane's corner. Dragging across the lane sets the velocities along
// the dragged line, or replaces the tempo or controller events under it;
// each drag is one undoable operation. A scale of values stands in the
// left margin. Main thread only.
#pragma once

#include <vector>

#include "framework/windows/CComboBox.h"
#include "midi-ui/CMidiViewBase.h"

class CMidiControlEvent;
class CMidiTempo;

// A rectangle of the lane; the lane draws its graph from them.
class CMidiControllerRect : public CMidiRect {
 public:
  explicit CMidiControllerRect(CMidiTrackEvent* event) : CMidiRect(event) {}
  using CMidiRect::operator=;
  void Draw(CDC*, double, double, int) override {}
};

class CMidiControllersView : public CMidiViewBase, public CMidiPerTrackView {
  DECLARE_DYNCREATE(CMidiControllersView)
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { ID_CONTROLLER_COMBO = 32972, ID_NEXT_PAGE = 32808, ID_PREV_PAGE = 32807 };
  enum : UINT { kVelocityOperation = 44143, kTempoOperation = 63503, kControllerOperation = 44147 };
  // Lane kinds: 0 velocity, 1 tempo, k >= 2 controller k - 1.
  enum : int { kVelocityLane = 0, kTempoLane = 1 };

  CMidiControllersView();
  ~CMidiControllersView() override;

  // The step of the margin's scale for values min..max over a height: the
  // first of 1, 2, 5, 10, 20, 50, 100 that covers 15 pixels (100 at most).
  static int ScaleStep(int minValue, int maxValue, int height);
  // The lane level (0 top .. 127 bottom) of a tempo in beats a minute.
  static int TempoLevel(long bpm) { return 127 - int((bpm * 127 - 2540) / 280); }

  CMidiTrack* GetDisplayedTrack() override { return m_pTrack; }
  void SetDisplayedTrack(CMidiTrack* track) override;
  int GetSelectedVoiceOrChannel() const override { return 0; }
  int GetLaneKind() const { return m_nLaneKind; }
  // Chooses the lane as the combo does (index: 0 velocity, 1 tempo, k
  // controller k - 1).
  void SetLaneKind(int kind);
  CComboBox& GetCombo() { return m_combo; }

  int GetFirstLine() override { return 0; }
  int GetLineCount() override { return 1; }
  int GetDefLineHeight() override { return 128; }
  int GetLineHeight(int) override { return 128; }
  CMidiMeasure* GetMeasureForLine(CMidiSystem* bar, int line) override;
  void GenerateMeasureRect(CMidiMeasureRect& r, CMidiMeasure* m, int line) override;
  void GenerateRects() override;
  void DrawTrackHeader(CDC* dc, int top, int bottom, int line) override;
  void DrawSelection(CDC*) override {}
  void DrawInternal(CDC* dc) override;
  void SetDisplayedPart(CMidiPart* part) override;
  void UpdateTitle() override;
  void SetTopMargin(int m) override;
  void SetLeftMargin(int m) override;
  void SetupScrollSizes() override;

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnNoteSnap(UINT id) override;

  virtual void OnControllerCmbChange();
  virtual void OnNextPage();
  virtual void OnPrevPage();
  virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
  virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);

  // Value at the end of each bar chunk (BPM in the tempo lane).
  const std::vector<int>& GetCarriedValues() const { return m_carried; }

 private:
  void AdjustCombo();
  void FinishAllOperations();
  void RecalculateAll();
  void ResetCarried();
  CMidiTempo* FindTempoEvent(CMidiMeasure* m, long t);
  CMidiControlEvent* FindOtherEvent(CMidiMeasure* m, long t);
  void DrawScale(CDC* dc, int top, int bottom, int minValue, int maxValue);
  void DrawMeasure(CDC* dc, CRect r, CMidiMeasureRect& chunk, size_t index);
  // The chunk holding logical x (its index), or -1.
  int ChunkAt(int x) const;
  CMidiMeasureRect* Chunk(int index);
  void InsertTempoSymbol(CPoint& p);
  void InsertOtherSymbol(CPoint& p);
  void OnVelocityChange(CPoint& p1, CPoint& p2);
  void OnTempoChange(CPoint& p1, CPoint& p2);
  void OnOtherControllerChange(CPoint& p1, CPoint& p2);
  bool UpdateTempoController(CPoint& a, CPoint& b);
  void UpdateOtherController(CPoint& a, CPoint& b);
  CScoreOperator* DocumentOperator() const;

  CMidiTrack* m_pTrack = nullptr;
  CComboBox m_combo;
  int m_nLaneKind = kVelocityLane;
  bool m_bEditing = false;
  CPoint m_ptLastMouse{0, 0};
  int m_nPressHeight = 0;
  std::vector<int> m_carried;
};
