// CMidiPianoRoll: the note view of one MIDI track, the upper pane of the
// piano-roll window. Time runs left to right, pitch from 0 at the bottom to
// 127 at the top, 256 line units a pitch row; each note is a bar in its row
// as long as the note and as high as its velocity. This much lays the
// track's notes out and names the rows on a keyboard strip; notes are drawn
// with the right button, moved, lengthened, re-pitched and re-velocitied
// with the left; the edit commands cut, copy, paste and delete through the
// MIDI clipboard. The track's program changes stand as triangles in the
// lower half of the top band; they are hovered, described in the tool tip
// and dragged to another time. Every edit is one undo step.
#pragma once

#include <functional>
#include <list>

#include "midi-ui/CColorPickers.h"
#include "midi-ui/CMidiViewBase.h"

class CMidiClipboard;
class CMidiInstrument;
class CMidiNote;
class CMidiPChRect;
class CMidiProgramChange;
class IMidiRecordTargets;
class CScoreOperator;

class CMidiPianoRoll : public CMidiViewBase, public CMidiPerTrackView {
  DECLARE_DYNCREATE(CMidiPianoRoll)
  DECLARE_MESSAGE_MAP()

 public:
  // Commands and edit kinds (undo names).
  enum : UINT {
    ID_NEXT_PAGE = 32808,
    ID_PREV_PAGE = 32807,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_DELETE_TRACK = 22460,
    ID_EDIT_PASTE_SPECIAL = 22457,
    ID_EDIT_VELOCITY_DURATION = 22465,
    ID_VOICE_OR_CHANNEL = 20887,
    ID_EDIT_PROGRAM_CHANGE = 22464,
    ID_RECORD = 22442,
    ID_VIRTUAL_DRUM_KIT = 32883,
    kProgramChangeName = 44181,
    kDragVelocity = 44143,
    kDrawNote = 44186,
    kSnapName = 44198
  };
  // Velocity of a drawn note.
  static constexpr int kDrawVelocity = 85;

  static const int kRowHeight = 256;
  static const int kPitchCount = 128;

  CMidiPianoRoll();
  // A view going away is no recording target of its document any more.
  ~CMidiPianoRoll() override;

  int GetFirstLine() override { return 0; }
  int GetLineCount() override { return m_pTrack != nullptr ? kPitchCount : 0; }
  int GetDefLineHeight() override { return kRowHeight; }
  int GetLineHeight(int) override { return kRowHeight; }
  // The notes of all pitches lie in one line list: a bar chunk spans the
  // 128 rows.
  void GenerateRects() override;
  // Fills a bar chunk's note bars and the program-change chunk beside it
  // from the track's measure.
  void FillChunk(CMidiMeasureRect& chunk, CMidiMeasureRect& programChanges, CMidiMeasure* measure, long width);
  // The program-change chunks, one a note chunk, in time order.
  const std::list<CMidiMeasureRect>& GetProgramChangeRects() const { return m_pchRects; }
  // The band's scale: a marker is 0.55 of the top margin high, its top at
  // half the top margin.
  double GetBandYZoom() const { return m_topStrip * 0.55 / kRowHeight; }
  int GetBandTop() const { return int(m_topStrip * 0.5); }
  // A marker's rectangle in client pixels.
  CRect GetClientPChRect(CMidiPChRect* r) const;
  void DrawInternal(CDC* dc) override;
  virtual void DrawProgramChanges(CDC* dc);
  // The base's hover, then the program-change markers of the top band.
  UINT UpdateHover(CPoint p) override;
  // The keyboard strip's row borders under a client point, after the base's
  // hover found its borders; the cursor to show.
  UINT UpdateKeyBoundary(CPoint p, UINT cursor);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  CMidiMeasure* GetMeasureForLine(CMidiSystem* bar, int line) override;
  void DrawTrackHeader(CDC* dc, int y0, int y1, int line) override;
  void DrawTrHeaders(CDC* dc) override;
  CString GetToolTipForRect(CMidiRect* r) override;

  void SetDisplayedPart(CMidiPart* part) override;
  CMidiTrack* GetDisplayedTrack() override { return m_pTrack; }
  void SetDisplayedTrack(CMidiTrack* track) override;
  void UpdateTitle() override;

  // Fits the track's pitch range (48 to 72 without notes) to the height.
  void AutoViewSetup();

  static int GetLogicYPosForPitch(int pitch) { return (127 - pitch) * kRowHeight; }
  static int GetPitchFromYPos(int y) { return 127 - y / kRowHeight; }
  // The pitch under a client y, clamped to 0..127.
  int GetClampedPitchAt(int y) const;
  // Sounds the key of the keyboard strip under the point, held, with the
  // track's default instrument, when it is not the key sounding already.
  // Beside a black key (the strip's right quarter) the white key above or
  // below it sounds, as the strip draws them.
  void PlayKeyPitch(CPoint point);
  bool IsAuditioningKeys() const { return m_bKeyAudition; }
  // The selected voice (score track) or channel (MIDI-only track).
  int GetSelectedVoiceOrChannel() const override { return m_nVoiceOrChannel; }
  void SetSelectedVoiceOrChannel(int v) { m_nVoiceOrChannel = v; }
  // The instrument new events of the track take: the staff voice's on a
  // score track, else the first on the selected channel (made, undoably,
  // when there is none); null without a track.
  CMidiInstrument* GetSelectedInstrument();
  // The voice-or-channel list in the top-left corner: 16 channels in their
  // colours for a track without a staff, 4 voices in theirs for a score
  // track; its choice is the voice or channel new notes get.
  CColorCombo& GetVoiceOrChannelCombo() { return m_combo; }
  void CalculateVoiceOrChannelComboRect(RECT& r) const;
  void UpdateCombo();
  // Takes the list's choice (the first item when none); while a take
  // records into this view's track, the take puts what it records on that
  // voice or channel from then on.
  virtual void OnVoiceOrChannelSel();
  // Whether the view is one its document records into; the application
  // answers (without it no view is).
  static std::function<bool(const CMidiPianoRoll*)> s_IsRecordingTarget;

  // The program change of the track at time: the one there, or a new one
  // made inside an operation that op then names and that the caller
  // finishes or cancels (op stays null when nothing was begun). A new one
  // takes the instrument of the last program change before it, else a new
  // instrument on the voice or channel (MIDI-only track) or the staff's
  // instrument of the voice. Null without a model or track, or when no bar
  // can be made at time.
  static CMidiProgramChange* GetProgramChangeForTime(CMidi* midi, CMidiTrack* track, int voiceOrChannel,
                                                     CScoreOperator*& op, long time, bool* created);
  CMidiProgramChange* GetProgramChangeForTime(CScoreOperator*& op, long time);
  // Opens the event editor on the program change at the edit mark, made
  // there when there is none.
  virtual void OnEditProgramChange();
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void SetTopMargin(int m) override;
  void SetLeftMargin(int m) override;
  bool IsDrawingOrDragging() const { return m_bDrag; }
  UINT GetEditKind() const { return m_nEditKind; }
  bool IsDragging() const override { return m_bDrag || CMidiViewBase::IsDragging(); }
  // The application's MIDI clipboard, shared by every MIDI view: the one the
  // application set, else one of the MIDI windows' own.
  static CMidiClipboard* GetClipboard();
  static void SetClipboard(CMidiClipboard* clipboard);

  // ---- Mouse
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  // A horizontal wheel step scrolls twenty line steps, the vertical wheel
  // as every view.
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void SelectRect(const CRect& r) override;

  // ---- Commands
  void OnNoteSnap(UINT id) override;
  virtual void OnNextPage();
  virtual void OnPrevPage();
  virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
  virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);
  virtual void OnDeleteTrack();
  virtual void OnUpdateDeleteTrack(CCmdUI* pCmdUI);
  virtual void OnEditCopy();
  virtual void OnEditPaste();
  // Cuts (or deletes) the track's selection, display time only, as one
  // undo step; the score follows where the track has one. False when
  // nothing was cut (the step is taken back).
  bool OnCut();
  bool OnDelete();
  virtual void OnEditCut();
  virtual void OnEditDelete();
  virtual void OnEditSelectAll();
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
  // Record: arms a take into this view's track, or disarms when this
  // view is armed without the drum kit; never split, never the drum kit.
  virtual void OnRecord();
  virtual void OnUpdateRecord(CCmdUI* pCmdUI);
  // The virtual drum kit: arms a drum-kit take into the shown track, or
  // disarms when this view is armed with the drum kit.
  virtual void OnVirtualDrumKit();
  virtual void OnUpdateVirtualDrumKit(CCmdUI* pCmdUI);
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

 protected:
  // The document's recording targets; null for a document without them.
  IMidiRecordTargets* GetRecordTargets() const;
  // Cut (true) or delete the track's selected events in one operation.
  bool CutOrDelete(bool cut);
  // Ends a note draw or drag: state, timer, capture.
  void EndNoteDrag();
  bool CanEdit() const;
  // The corner from the client's top-left to the list's bottom-right,
  // where presses belong to the list.
  bool InComboCorner(CPoint p) const;
  void BeginMarkerDrag(CMidiPChRect* marker, UINT nFlags, CPoint p);

  CMidiTrack* m_pTrack = nullptr;
  int m_nVoiceOrChannel = 0;
  // Drag state: a drawn note has no dragged event.
  bool m_bDrag = false;
  CMidiNote* m_pDragNote = nullptr;
  CMidiTrackEvent* m_pDragEvent = nullptr;
  UINT m_nEditKind = 0;
  int m_nDrawnPitch = 0;
  long m_nAnchorTime = 0;
  long m_nCurrentValue = 0;
  long m_nFixedEnd = 0;
  RectFrameState m_nDragFrame = 0;
  // A left press on the keyboard strip sounds keys until the release.
  bool m_bKeyAudition = false;
  int m_nAuditionedPitch = -1;
  std::list<CMidiMeasureRect> m_pchRects;
  CColorCombo m_combo;
};
