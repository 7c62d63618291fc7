// CMidiViewBase: the scrolling, zooming grid view under the piano roll, the
// controller lanes and the overview. It shows one MIDI part as lines (rows)
// by bars: a top band with bar numbers, a left band with row headers, a grid
// of beat and bar lines, the selection, one rectangle per event, the edit
// mark and the playback mark.
//
// Logical x is MIDI time in ticks of the view's time type; logical y is in
// line units (the sum of the heights of the lines above). Screen pixels are
// logical values times the zoom, right of the left margin and below the top
// margin, less the scroll position. Every conversion truncates toward zero.
//
// The mouse: hovering shows the event under the pointer and the borders of
// the bands, rows and bars that can be dragged; a drag resizes them, a drag
// in the data area selects with a rubber band, a click sets the edit mark,
// the zoom tool zooms, shuttle mode scrubs playback, a double click edits
// an event, opens the bar dialog from a bar's number or the file settings
// from the corner box.
#pragma once

#include <list>
#include <vector>

#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CToolTipCtrl.h"
#include "midi-ui/CMidiRect.h"
#include "midi-ui/CMidiView.h"

class CMidiMeasure;
class CMidiSystem;

class CMidiViewBase : public CMidiScrView, public CMidiPerPartView {
  DECLARE_DYNCREATE(CMidiViewBase)
  DECLARE_MESSAGE_MAP()

 public:
  using Line = std::list<CMidiMeasureRect>;

  enum : UINT {
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    // The narrow buttons beside undo and redo: the history drop-down.
    ID_EDIT_UNDO_NARROW = 34110,
    ID_EDIT_REDO_NARROW = 34111,
    ID_EDIT_CLEAR = 57632,
    ID_ZOOM_TOOL = 375,
    ID_SHUTTLE = 32924,
    ID_PLAY_ON_OFF = 32869,
    ID_REWIND = 32871
  };
  // Timer of the auto-scroll while dragging.
  static const UINT_PTR kDragTimer = 2;
  // Grey of a selected time span.
  static const COLORREF kSelectionColor = 0xB4B4B4;

  CMidiViewBase();
  ~CMidiViewBase() override;

  // ---- Lines (the derived views say what the rows are)
  virtual int GetFirstLine() { return 0; }
  virtual int GetLineCount() { return 0; }
  virtual int GetDefLineHeight() { return 0; }
  virtual int GetLineHeight(int) { return 0; }
  // Rescales the y zoom so that every line from the first to `line` grows
  // equally and the line ends up newHeight line units high on screen.
  virtual void SetLineHeight(int line, int newHeight);
  virtual CMidiMeasure* GetMeasureForLine(CMidiSystem*, int) { return nullptr; }
  virtual CString GetToolTipForRect(CMidiRect*) { return CString(); }
  virtual void GenerateMeasureRect(CMidiMeasureRect&, CMidiMeasure*, int) {}
  // Lays the bars of the part out from MIDI time, one bar rectangle per
  // bar and line (a multi-bar rest takes as many chunks as it counts).
  virtual void GenerateRects();

  // ---- Painting
  virtual void DrawSystemHeader(CDC* dc, CMidiSystem* bar, int x0, int x1, int number);
  virtual void DrawTrackHeader(CDC*, int, int, int) {}
  virtual void DrawSysHeaders(CDC* dc);
  virtual void DrawTrHeaders(CDC* dc);
  virtual void DrawNet(CDC* dc);
  virtual void DrawSelection(CDC* dc);
  virtual void DrawInternal(CDC* dc);
  virtual void DrawMeasuresInternal(CDC* dc);

  // ---- The part shown
  CMidiPart* GetDisplayedPart() override { return m_pPart; }
  void SetDisplayedPart(CMidiPart* part) override;
  virtual void UpdateTitle();

  // ---- Zoom, margins
  virtual void SetXZoom(double z);
  virtual void SetYZoom(double z);
  virtual void Zoom(double x, double y);
  virtual void Zoom(double x, double y, CPoint p);
  virtual void SetTopMargin(int m);
  virtual void SetLeftMargin(int m);
  virtual void SelectRect(const CRect& r);
  void SetTimeType(MidiTimeType type) override;
  virtual bool IsDragging() const { return m_bSizing || m_bRubberBand || m_bShuttleDrag; }
  virtual void SetupScrollSizes();
  // The MIDI file settings of the displayed part, on the track of the first
  // bar's first line.
  virtual void OnFileSettings();
  // The bar dialog over one bar; OK changes its metre, the key of the
  // measure this view shows of it (of the whole bar where it shows none)
  // and the tempo at its start as one undo step. Cancel changes nothing.
  void EditSystem(CMidiSystem* bar);
  // The operation the bar dialog's changes are recorded under.
  static const UINT kSystemOperation = 44069;
  virtual void OnEditUndo();
  virtual void OnEditUndoNarrow();
  virtual void OnUpdateEditUndo(CCmdUI* pCmdUI);
  virtual void OnEditRedo();
  virtual void OnEditRedoNarrow();
  virtual void OnUpdateEditRedo(CCmdUI* pCmdUI);
  virtual void OnShuttleOn();
  virtual void OnUpdateShuttleOn(CCmdUI* pCmdUI);
  // The palettes' zoom tool: on, it takes the pointer of every MIDI view
  // (a click zooms in, a right click out, a dragged rectangle fills the
  // view); off, the tool chosen before it comes back.
  virtual void OnZoom();
  virtual void OnUpdateZoom(CCmdUI* pCmdUI);
  static bool IsZoomTool();

  void ZoomIn() override;
  void ZoomOut() override;
  void ZoomToRect(const CRect& screen);
  // A zoom-tool click at p: both zooms times factor about p; a click in
  // the top band keeps the y zoom, one in the left band the x zoom, each
  // about the data area's centre on the kept axis.
  void ZoomByClick(CPoint p, double factor);

  double GetXZoom() const { return m_dXZoom; }
  double GetYZoom() const { return m_dYZoom; }
  int GetTopMargin() const { return m_topStrip; }
  int GetLeftMargin() const { return m_leftStrip; }
  long GetTotalTicks() const { return m_nTotalTicks; }
  long GetPlayMarkTime() const { return m_nPlayMarkTime; }
  static bool IsShuttle() { return m_bShuttle; }
  const std::vector<Line>& GetLineRects() const { return m_lineRects; }
  CMidiRect* GetHotRect() const { return m_pHotRect; }
  RectFrameState GetHotFrame() const { return m_nHotFrame; }
  int GetSizingLine() const { return m_nSizingLine; }
  int GetSizingColumn() const { return m_nSizingColumn; }
  // Times the view painted itself (tests wait for a fresh picture).
  int GetPaintedCount() const { return m_nPainted; }
  // The status bar's pane that shows the time under the pointer.
  static const int kTimePane = 3;

  // ---- Coordinates
  CPoint LogicToScreen(CPoint p) const;
  CRect LogicToScreen(const CRect& r) const;
  CPoint ScreenToLogic(CPoint p) const;
  CRect ScreenToLogic(const CRect& r) const;

  // The model's edit mark := t snapped; the other MIDI views hear hint 12.
  void SetEditMark(long t);
  void ScrollToTime(long t, bool atLeft, int mode, int offset);
  void RedrawPlaybackMark(long t, bool atLeft, int mode);
  void DrawPlaybackMark(long t, CDC* dc);
  void CallFrameSyncronize();
  void ResizeFonts(CDC* dc);

  // ---- Mouse helpers
  static UINT GetCursorForFrame(RectFrameState state);
  // The line whose first bar spans the screen y; -1 when none.
  int GetLineFromScreenPoint(int y);
  // The bar at x zoomed pixels from the start of the music; null when none.
  CMidiSystem* GetSystemForXPos(int x);
  // The auto-scroll step for a drag point outside the data area.
  CSize GetScrollOutside(CPoint p);
  void PopupToolTip(const CString& text, bool force);
  // The frame a derived view drags (a note or a marker), in client pixels,
  // shown within clip; when scroll is not (0, 0) the view first scrolls by
  // it and the frame follows the picture. An empty frame removes it. The
  // frame is repainted, never drawn inverted, so old only names the area
  // to refresh.
  void DrawInvertedFrame(const CRect& oldFrame, CRect newFrame, const CRect& clip, CSize scroll);
  // The same with logical rectangles, shown within the data area.
  void DrawInvertedZoomedFrame(const CRect& oldLogic, const CRect& newLogic, CSize scroll);
  // The dragged frame as shown (empty when none).
  const CRect& GetDragFrame() const { return m_rcDragFrame; }
  // Finds the hover state for a client point (rectangle under it, borders)
  // and answers the cursor for it.
  virtual UINT UpdateHover(CPoint p);

  // ---- Overrides
  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnTimer(UINT_PTR nIDEvent) override;

 protected:
  // The client rectangle less the two bands.
  CRect GetDataRect() const;
  // Visible lines and bars, as the painting loops walk them.
  template <class F>
  void ForVisibleBars(F&& f);
  // Clears every line list (and the hover pointers into them).
  void ClearRects();
  // Repaints a vertical strip of the client around screen x.
  void InvalidateColumn(int x);
  // The running drag's feedback (rubber band, border guide).
  void DrawDragFeedback(CDC* dc);
  // Ends a drag: timer, flags, capture, feedback.
  void EndDrag();

  // ---- Note drags (the piano roll and the overview)
  // Tells every view of the document what changed (a hint code).
  void UpdateAll(long hint);
  // Starts a drag of a note's tie chain at screen point p: the chain's first
  // note's bar becomes the hot one, the grab offset into that bar is kept,
  // the operation is begun with kind, the mouse captured and the auto-scroll
  // timer started. Answers the chain's first note.
  CMidiNote* BeginNoteDrag(CMidiNote* note, UINT kind, CPoint p, CScoreOperator* op);
  // The bar of a note changed inside the open operation is worked out again
  // and the views are rebuilt.
  void RecalculateEditedNote(CMidiNote* note);
  // Gives the dragged note a new pitch inside the open operation and finds
  // its bar again after the rebuild; false when the view shows it no more
  // (the caller then ends the drag).
  bool RepitchDraggedNote(CMidiNote* note, int pitch, CScoreOperator* op);
  // The release of a note drag: the selection cleared, the drag's edit
  // applied (when apply) and the operation closed; a drag that changed
  // nothing selects the event and puts the edit mark at it.
  void ApplyNoteDrag(CMidiTrackEvent* event, UINT kind, long value, bool apply);

  double m_dXZoom = 0.175;
  double m_dYZoom = 0.25;
  double m_dMinXZoom = 0.01, m_dMaxXZoom = 400.0;
  double m_dMinYZoom = 0.1, m_dMaxYZoom = 100.0;
  long m_nTotalTicks = 0;
  CString m_strToolTip;
  CMidiPart* m_pPart = nullptr;
  std::vector<Line> m_lineRects;
  CMidiRect* m_pHotRect = nullptr;
  CMidiRect* m_pLastHotRect = nullptr;
  RectFrameState m_nHotFrame = 0;
  int m_nSizingLine = -1;
  int m_nSizingColumn = -1;
  bool m_bSizing = false;
  bool m_bFirstMove = false;
  bool m_bRubberBand = false;
  bool m_bShuttleDrag = false;
  CPoint m_ptAnchor{0, 0};
  CPoint m_ptLast{0, 0};
  // Where in the dragged note's bar the pointer took hold of it.
  CPoint m_ptGrab{0, 0};
  // The drag feedback drawn over the picture: the rubber band (empty when
  // none) and the border guide.
  CRect m_rcBand{0, 0, 0, 0};
  int m_nGuide = -1;
  // A derived view's dragged frame and the area it is shown within.
  CRect m_rcDragFrame{0, 0, 0, 0};
  CRect m_rcDragClip{0, 0, 0, 0};
  CToolTipCtrl m_ToolTip;
  COLORREF m_crBackground = 0xD0E0E0;
  bool m_bLeftMarginChanged = true, m_bTopMarginChanged = true, m_bXZoomChanged = true, m_bYZoomChanged = true;
  int m_nMaxRowFontPt = 20, m_nMaxHeaderFontPt = 20;
  // The logical fonts of the row headers and of the bar-number band; their
  // height is that of the font last made from them.
  LOGFONT m_lfRow, m_lfHeader;
  CFont m_fontRow, m_fontHeader;
  CPen m_penPlayMark{PS_SOLID, 1, COLORREF(0x80A000)};
  CPen m_penBeat{PS_SOLID, 1, COLORREF(0xE08080)};
  CPen m_penBar{PS_SOLID, 1, COLORREF(0x0000A0)};
  CPen m_penFrame{PS_SOLID, 2, COLORREF(0)};
  CPen m_penEditMark{PS_SOLID, 1, COLORREF(0x0000FF)};
  long m_nPlayMarkTime = -1;
  int m_nPainted = 0;
  static bool m_bShuttle;
};
