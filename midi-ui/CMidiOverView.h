// CMidiOverView: one MIDI part as a stack of bands, one band (line) per
// track, across all its bars. Each note is a small bar placed by its time
// and, within the band, by its pitch scaled to the range the track uses;
// the track names stand in the column at the left. Single notes are
// dragged to a new start, end, time or pitch; the name column selects a
// track; the part commands cut, copy, paste and delete through the MIDI
// clipboard, snap the selection and step through the parts. Every edit is
// one undo step.
#pragma once

#include <vector>

#include "midi-ui/CMidiViewBase.h"

class CMidiNote;

class CMidiOverView : public CMidiViewBase {
  DECLARE_DYNCREATE(CMidiOverView)
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT {
    ID_VIEW_TRACK0 = 32940,
    ID_NEXT_PAGE = 32808,
    ID_PREV_PAGE = 32807,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_DELETE_TRACK = 22460,
    ID_EDIT_PASTE_SPECIAL = 22457,
    ID_EDIT_VELOCITY_DURATION = 22465,
    kSnapName = 44198
  };
  // The pitch range a band shows, and its scale (logical units a semitone).
  struct CTrackInfo {
    double scale = 1.0;
    int low = 0;
    int high = 0;
  };
  static constexpr int kBandHeight = 256;
  static constexpr int kMinHalfHeight = 3;

  CMidiOverView();

  int GetFirstLine() override { return m_bShowTrack0 ? 0 : 1; }
  int GetLineCount() override;
  int GetDefLineHeight() override { return 128; }
  int GetLineHeight(int) override { return kBandHeight; }
  CMidiMeasure* GetMeasureForLine(CMidiSystem* bar, int line) override;
  void GenerateRects() override;
  void GenerateMeasureRect(CMidiMeasureRect& r, CMidiMeasure* m, int line) override;
  void DrawTrackHeader(CDC* dc, int top, int bottom, int line) override;
  CString GetToolTipForRect(CMidiRect* r) override;
  void SetDisplayedPart(CMidiPart* part) override;
  void SelectRect(const CRect& r) override;
  bool IsDragging() const override { return m_bDragging || CMidiViewBase::IsDragging(); }
  // Closes the task window: the overview shows a document opened in its
  // place.
  int OnCreate(LPCREATESTRUCT lpcs) override;

  // The band's pitch range for a track's line ({1, 0, 0} for none).
  CTrackInfo GetTrackInfo(int line) const;
  // A band's pitch range from the track's lowest and highest pitch.
  static CTrackInfo PitchRange(int lowest, int highest);
  // The pitch under a client y in the band of line, and back: the client y
  // of a pitch in that band (0 for a line not shown).
  int GetPitchFromYPos(int y, int line);
  int GetYPosFromPitch(int pitch, int line);
  // The only selected track of the shown lines; null for none or several.
  CMidiTrack* GetOneSelectedTrack();
  void SetDisplay0Track(bool show);
  bool IsTrack0Shown() const { return m_bShowTrack0; }
  UINT GetDragKind() const { return m_nDragKind; }

  // ---- Mouse
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  // On a track's name: the track dialog over that track.
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

  // ---- Commands
  void OnNoteSnap(UINT id) override;
  virtual void OnViewTrack0();
  virtual void OnUpdateViewTrack0(CCmdUI* pCmdUI);
  virtual void OnNextPage();
  virtual void OnPrevPage();
  virtual void OnEditCopy();
  // Cuts (or deletes) the part's selection, display time only, as one
  // undo step; the score follows where the part has one. False when
  // nothing was cut (the step is taken back).
  bool OnCut();
  bool OnDelete();
  virtual void OnEditCut();
  virtual void OnEditDelete();
  virtual void OnEditPaste();
  virtual void OnEditSelectAll();
  virtual void OnDeleteTrack();
  virtual void OnUpdateDeleteTrack(CCmdUI* pCmdUI);
  virtual void OnUpdateHasSel(CCmdUI* pCmdUI);
  virtual void OnUpdateHasSelAndTimeType(CCmdUI* pCmdUI);
  virtual void OnUpdateHasClipboardAndTimeType(CCmdUI* pCmdUI);
  // The clipboard holds something (whatever the time type).
  virtual void OnUpdateHasClipboard(CCmdUI* pCmdUI);
  // The velocity and duration dialog over the selected notes (display
  // time only); one undo step.
  virtual void OnEditVelocityDuration();
  // The paste dialog at the edit mark (display time only); one undo step.
  virtual void OnEditPastespecial();

 protected:
  bool InNameColumn(CPoint p) const { return p.x < m_leftStrip && p.y > m_topStrip; }
  // The track line whose name is under p when the name column takes the
  // gesture (no zoom tool, no drag, a part shown); -1 otherwise.
  int NameColumnLine(CPoint p);
  bool CutOrDelete(bool cut);
  void EndNoteDrag();

  std::vector<CTrackInfo> m_Tracks;
  bool m_bDragging = false;
  CMidiNote* m_pDragNote = nullptr;
  UINT m_nDragKind = 0;
  long m_nAnchorTime = 0;
  long m_nMovingTime = 0;
  long m_nFixedTime = 0;
  bool m_bShowTrack0 = false;
};
