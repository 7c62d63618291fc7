/*
 * Draws one part with a line for each of its tracks, the notes as small bars in a band scaled to
 * the track's own pitch range, and lets the user edit there. GenerateRects refreshes the pitch
 * ranges and GenerateMeasureRect turns them into bars and per-line scales in m_Tracks, which the
 * mouse code uses to convert between height and pitch. A note drag runs from OnLButtonDown through
 * OnMouseMove to OnLButtonUp, with its state cleared in EndNoteDrag. The edit commands work on the
 * part's selection and rebuild the views after a change.
 */
#include "midi-ui/CMidiOverView.h"

#include <algorithm>
#include <cmath>

#include "framework/drawing/CDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiTrackDialog.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CNoteSnapping.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi-ui/MidiViewHints.h"

IMPLEMENT_DYNCREATE(CMidiOverView, CMidiViewBase)

BEGIN_MESSAGE_MAP(CMidiOverView, CMidiViewBase)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_COMMAND(CMidiOverView::ID_VIEW_TRACK0, OnViewTrack0)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_VIEW_TRACK0, OnUpdateViewTrack0)
  ON_COMMAND(CMidiOverView::ID_NEXT_PAGE, OnNextPage)
  ON_COMMAND(CMidiOverView::ID_PREV_PAGE, OnPrevPage)
  ON_COMMAND(CMidiOverView::ID_EDIT_COPY, OnEditCopy)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_EDIT_COPY, OnUpdateHasSel)
  ON_COMMAND(CMidiOverView::ID_EDIT_CUT, OnEditCut)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_EDIT_CUT, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiViewBase::ID_EDIT_CLEAR, OnEditDelete)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_EDIT_CLEAR, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiOverView::ID_EDIT_PASTE, OnEditPaste)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_EDIT_PASTE, OnUpdateHasClipboardAndTimeType)
  ON_COMMAND(CMidiOverView::ID_EDIT_PASTE_SPECIAL, OnEditPastespecial)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_EDIT_PASTE_SPECIAL, OnUpdateHasClipboardAndTimeType)
  ON_COMMAND(CMidiOverView::ID_EDIT_VELOCITY_DURATION, OnEditVelocityDuration)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_EDIT_VELOCITY_DURATION, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiOverView::ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_COMMAND(CMidiOverView::ID_DELETE_TRACK, OnDeleteTrack)
  ON_UPDATE_COMMAND_UI(CMidiOverView::ID_DELETE_TRACK, OnUpdateDeleteTrack)
END_MESSAGE_MAP()

namespace {
}  // namespace

CMidiOverView::CMidiOverView() {
  m_dXZoom = 0.25;
  m_dYZoom = 0.25;
  m_crBackground = 0xFFFFFF;
  m_nMaxRowFontPt = 100;
  // Wide enough that a track's name reads in full.
  SetStrips(m_topStrip, 140);
}

int CMidiOverView::GetLineCount() { return m_pPart != nullptr ? m_pPart->GetNumTracks(false) : 0; }

// A line number is the track's index in the part. A part must be displayed when a bar and a line
// of 0 or more are passed, because m_pPart is used unchecked.
CMidiMeasure* CMidiOverView::GetMeasureForLine(CMidiSystem* bar, int line) {
  if (bar == nullptr || line < 0 || line >= m_pPart->GetNumTracks(false)) return nullptr;
  return bar->GetMeasureByTrack(m_pPart->GetTrack(unsigned(line)));
}

// Widens the range to whole octaves plus two semitones at either end. Pitches 60 to 71 give low 58
// and high 74, a range of 16, so one semitone takes a sixteenth of the band. When the lowest lies
// far above the highest, as 127 and 0 do, the range would be 14 - 118 = -104; 12 is used instead
// so that the scale stays positive.
CMidiOverView::CTrackInfo CMidiOverView::PitchRange(int lowest, int highest) {
  CTrackInfo info;
  info.low = (lowest / 12) * 12 - 2;
  info.high = (highest / 12) * 12 + 14;
  int range = info.high - info.low;
  if (range <= 0) range = 12;
  info.scale = double(kBandHeight) / range;
  return info;
}

// A line outside the table gives a default CTrackInfo.
CMidiOverView::CTrackInfo CMidiOverView::GetTrackInfo(int line) const {
  return line >= 0 && size_t(line) < m_Tracks.size() ? m_Tracks[size_t(line)] : CTrackInfo();
}

// The pitch limits must be fresh before the base class generates the rectangles, since
// GenerateMeasureRect takes its scale from them. m_Tracks has an entry for every line, also those
// before GetFirstLine, so a line number indexes it directly.
void CMidiOverView::GenerateRects() {
  if (m_pPart != nullptr)
    for (int i = std::max(GetFirstLine(), 0); i < GetLineCount(); ++i) m_pPart->GetTrack(unsigned(i))->UpdateMinMaxPitch();
  m_Tracks.assign(size_t(std::max(GetLineCount(), 0)), CTrackInfo());
  CMidiViewBase::GenerateRects();
}

void CMidiOverView::GenerateMeasureRect(CMidiMeasureRect& r, CMidiMeasure* m, int line) {
  r.Clear();
  if (m == nullptr || m->GetTrack() == nullptr || m->GetSystem() == nullptr) return;
  const CTrackInfo info = PitchRange(m->GetTrack()->GetMinPitch(), m->GetTrack()->GetMaxPitch());
  if (line >= 0 && size_t(line) < m_Tracks.size()) m_Tracks[size_t(line)] = info;
  // How far the rectangle lies to the right of the bar's start time; it is taken off each note's
  // time. With r.left at 1000 and a start of 960 the offset is 40, and a note at 100 is placed at
  // 60.
  const long offset = long(r.left) - m->GetSystem()->GetStartTime();
  const long length = m->GetSystem()->GetMeasureBaseDuration();
  for (CMidiTrackEvent* event : m->GetEvents()) {
    // 0x90 is the MIDI note-on status; other events get no bar.
    if (event->GetStatus() != 0x90 || !ShowEvent(event)) continue;
    auto* note = dynamic_cast<CMidiNote*>(event);
    if (note == nullptr) continue;
    const long t = note->GetTime(m_timeType) - offset;
    const long d = note->GetDuration(m_timeType);
    if (t < 0) continue;
    // Stopping here instead of skipping relies on the events being in time order: once a note
    // starts at or past the bar's length, so do the rest.
    if (t >= length || d <= 0) break;
    const int p = note->GetPitch() - info.low;
    // A bar is two semitones tall and centred on its pitch. With low 58 and a range of 16, pitch
    // 60 gives p = 2 and reaches from one sixteenth to three sixteenths of the band above its
    // bottom.
    int top = kBandHeight - int((p + 1) * info.scale), bottom = kBandHeight - int((p - 1) * info.scale);
    // A bar that is too thin grows by kMinHalfHeight on both sides. What would stick out of the
    // band is added on the opposite side: a top of -3 becomes 0 and the bottom moves down by 3, so
    // the height is kept.
    if (bottom - top < 2 * kMinHalfHeight) {
      top -= kMinHalfHeight;
      if (top < 0) bottom -= top, top = 0;
      bottom += kMinHalfHeight;
      if (bottom > kBandHeight) top -= bottom - kBandHeight, bottom = kBandHeight;
    }
    auto* rect = new CMidiRect(note);
    *rect = CRect(int(t), top, int(t + d), bottom);
    if (CMidiInstrument* instrument = note->GetInstrument()) rect->m_crFill = COLORREF(instrument->GetColor());
    r.Add(rect);
    // The pieces of one sounding note (tied, or added in display time)
    // are joined; a chain that closes on itself stops where it began.
    for (CMidiNote* prev = note->GetPrevNoteForView(m_timeType); prev != nullptr && prev != note;
         prev = prev->GetPrevNoteForView(m_timeType))
      if (auto* pr = dynamic_cast<CMidiRect*>(prev->GetViewRect(this))) {
        // Tie takes the earlier piece first. The walk ends at the nearest piece that already has a
        // rectangle in this view; a piece without one yet is joined when its own rectangle is
        // made, which is why both directions are searched.
        CMidiRect::Tie(pr, rect);
        break;
      }
    for (CMidiNote* next = note->GetNextNoteForView(m_timeType); next != nullptr && next != note;
         next = next->GetNextNoteForView(m_timeType))
      if (auto* nr = dynamic_cast<CMidiRect*>(next->GetViewRect(this))) {
        CMidiRect::Tie(rect, nr);
        break;
      }
  }
}

void CMidiOverView::DrawTrackHeader(CDC* dc, int top, int bottom, int line) {
  if (m_pPart == nullptr || line < 0 || line >= m_pPart->GetNumTracks(false)) return;
  dc->MoveTo(0, bottom);
  dc->LineTo(m_leftStrip - 1, bottom);
  // Three units are left free on each side, so a strip of 140 gives the name 3 to 137; a longer
  // name ends in an ellipsis.
  CRect cell(3, top + 3, m_leftStrip - 3, bottom - 3);
  const CString name = m_pPart->GetTrack(unsigned(line))->GetDisplayName(true);
  dc->DrawText(name, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

CString CMidiOverView::GetToolTipForRect(CMidiRect* r) {
  return r != nullptr && r->m_pEvent != nullptr ? r->m_pEvent->GetEventDescription() : CString();
}

// While the model is not split, track 0 has to be shown, and OnUpdateViewTrack0 disables the
// command that would hide it. The base call comes first so that a rebuild started here already
// sees the new part.
void CMidiOverView::SetDisplayedPart(CMidiPart* part) {
  CMidiViewBase::SetDisplayedPart(part);
  CMidi* midi = GetMidi();
  if (midi != nullptr && !midi->IsSplitDone()) SetDisplay0Track(true);
}

void CMidiOverView::SetDisplay0Track(bool show) {
  // An unchanged flag returns early and so saves a full rebuild.
  if (m_bShowTrack0 == show) return;
  m_bShowTrack0 = show;
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiOverView::SelectRect(const CRect& r) {
  if (m_pPart == nullptr) return;
  // Clears the selection in the whole model, so notes selected in other parts do not stay selected
  // beside the new rectangle.
  if (CMidi* midi = GetMidi()) midi->UnselectAll(true);
  CMidiViewBase::SelectRect(r);
}

// The inverse of GetYPosFromPitch. The band is measured up from the bottom of the line's first
// rectangle. With low 58 and a range of 16, a point halfway up the band is 8 semitones above low,
// pitch 66. A line without rectangles gives 0, which is also a valid pitch.
int CMidiOverView::GetPitchFromYPos(int y, int line) {
  if (line < 0 || size_t(line) >= m_lineRects.size() || m_lineRects[size_t(line)].empty()) return 0;
  const CTrackInfo info = GetTrackInfo(line);
  const int inBand = ScreenToLogic(CPoint(0, y)).y - (m_lineRects[size_t(line)].front().bottom - kBandHeight);
  return info.low + int(std::lround((kBandHeight - inBand) / info.scale));
}

int CMidiOverView::GetYPosFromPitch(int pitch, int line) {
  if (line < 0 || size_t(line) >= m_lineRects.size() || m_lineRects[size_t(line)].empty()) return 0;
  const CTrackInfo info = GetTrackInfo(line);
  // Pitch 66 with low 58 and a range of 16 lies 8 sixteenths up, the middle of the band; higher
  // pitches get smaller y values.
  const int inBand = kBandHeight - int(std::lround((pitch - info.low) * info.scale));
  return LogicToScreen(CPoint(0, m_lineRects[size_t(line)].front().bottom - kBandHeight + inBand)).y;
}

// Null both when no track is selected and when a second one is found, so the delete command never
// has to choose. Lines before GetFirstLine do not count.
CMidiTrack* CMidiOverView::GetOneSelectedTrack() {
  CMidiTrack* found = nullptr;
  for (int i = std::max(GetFirstLine(), 0); i < GetLineCount(); ++i) {
    CMidiTrack* track = m_pPart->GetTrack(unsigned(i));
    if (!track->IsSelected()) continue;
    if (found != nullptr) return nullptr;
    found = track;
  }
  return found;
}

// ---- Mouse

BOOL CMidiOverView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // The cursor chosen when the drag began stays until it ends, whatever the pointer passes over.
  if (m_bDragging) return TRUE;
  const BOOL result = CMidiViewBase::OnSetCursor(pWnd, nHitTest, message);
  // The top and bottom edges move a note: the overview has no velocity drag.
  if (m_nHotFrame == kFrameTop || m_nHotFrame == kFrameBottom) {
    // The stored frame is changed along with the cursor, so the code that reads m_nHotFrame later
    // sees a plain move.
    m_nHotFrame = kFrameInside;
    ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(GetCursorForFrame(kFrameInside)))));
  }
  return result;
}

void CMidiOverView::OnLButtonDown(UINT nFlags, CPoint p) {
  CMidiNote* note = m_pHotRect != nullptr ? dynamic_cast<CMidiNote*>(m_pHotRect->m_pEvent) : nullptr;
  UINT kind = 0;
  switch (m_nHotFrame) {
    case kFrameLeft: kind = kDragNewStart; break;
    case kFrameRight: kind = kDragNewEnd; break;
    case kFrameTop:
    case kFrameBottom:
    case kFrameInside: kind = kDragMove; break;
    default: break;  // both side edges of a narrow bar name no drag
  }
  CScoreOperator* op = GetOperator();
  // Taken only after a note was found; a null track fails the test below, which hands the click to
  // the base class.
  CMidiTrack* track = note != nullptr ? note->GetTrack() : nullptr;
  // Without a kind no drag starts: nothing would end it.
  if (note == nullptr || kind == 0 || op == nullptr || track == nullptr || !track->IsEditable() ||
      m_timeType != MidiTimeType(1) || m_bShuttle || IsZoomTool() || IsDragging()) {
    CMidiViewBase::OnLButtonDown(nFlags, p);
    return;
  }
  // The drag goes on with the note that BeginNoteDrag returns, not with the one that was hit, so
  // the times below are read from the returned note.
  note = BeginNoteDrag(note, kind, p, op);
  m_nDragKind = kind;
  m_pDragNote = note;
  m_bDragging = m_bFirstMove = true;
  const long s = note->GetAbsTime(m_timeType), e = s + note->GetTotalDuration(m_timeType);
  // For a note at 480 lasting 240, dragging the end gives a moving time of 720 and a fixed one of
  // 480; dragging the start or the whole note gives 480 and 720. The anchor keeps the first moving
  // time for snapping.
  m_nMovingTime = kind == kDragNewEnd ? e : s;
  m_nFixedTime = kind == kDragNewEnd ? s : e;
  m_nAnchorTime = m_nMovingTime;
}

// A move changes the pitch in the model at once, while times are only shown as an inverted frame
// and collected in m_nMovingTime until the button is released.
void CMidiOverView::OnMouseMove(UINT nFlags, CPoint p) {
  if (!m_bDragging || m_pDragNote == nullptr) {
    if (!m_bDragging && m_pHotRect == nullptr) PopupToolTip(CString(), false);
    CMidiViewBase::OnMouseMove(nFlags, p);
    return;
  }
  const CSize out = GetScrollOutside(p);
  // The part of the position that lies outside the scroll area is taken off, so the pitch and time
  // come from a point at its edge.
  const CPoint q(p.x - out.cx, p.y - out.cy);
  CScoreOperator* op = GetOperator();
  CRect tied = m_pHotRect != nullptr ? m_pHotRect->GetTiedLogicRect() : CRect(0, 0, 0, 0);
  const long s = m_pDragNote->GetAbsTime(m_timeType);
  if (m_nDragKind == kDragMove) {
    CMidiTrack* track = m_pDragNote->GetTrack();
    const int line = track != nullptr && m_pPart != nullptr ? m_pPart->FindTrack(track) : -1;
    const int pitch = CMidiNote::ClampPitch(GetPitchFromYPos(q.y, line));
    if (pitch != m_pDragNote->GetPitch() && op != nullptr) {
      // A failed repitch finishes the operation and ends the drag at once; the later button
      // release then finds no drag to apply.
      if (!RepitchDraggedNote(m_pDragNote, pitch, op)) {
        op->FinishOperation();
        EndNoteDrag();
        return;
      }
      // The frame is read again, because the rectangle fetched above belongs to the old pitch.
      tied = m_pHotRect->GetTiedLogicRect();
      m_bFirstMove = true;
    }
    // Taking off the grab offset keeps the note where it was under the pointer instead of jumping
    // its start there. The time cannot go below 0.
    const long t = std::max(0L, SnapNote(ScreenToLogic(q - m_ptGrab).x, m_nAnchorTime));
    // With the note at 480 and a snapped time of 600, the frame moves 120 to the right.
    tied.OffsetRect(int(t - s), 0);
    m_nMovingTime = t;
  } else {
    const long t = std::max(0L, SnapNote(ScreenToLogic(q).x, m_nAnchorTime));
    // An edge may not reach or cross the opposite one; a time that does is ignored and the last
    // good one stays. For a note from 480 to 720, an end dragged to 400 changes nothing.
    if (m_nDragKind == kDragNewStart && t < m_nFixedTime) m_nMovingTime = t;
    if (m_nDragKind == kDragNewEnd && t > m_nFixedTime) m_nMovingTime = t;
    if (m_nDragKind == kDragNewStart)
      tied.left += int(m_nMovingTime - s);
    else
      tied.right = int(tied.left + (m_nMovingTime - s));
  }
  if (!tied.IsRectEmpty()) DrawInvertedZoomedFrame(CRect(0, 0, 0, 0), tied, out);
  m_bFirstMove = false;
  m_ptLast = p;
}

// Clears the state that marks a drag before the capture is released, so messages caused by the
// release find no drag. The capture is given up only if this view holds it.
void CMidiOverView::EndNoteDrag() {
  KillTimer(kDragTimer);
  m_bDragging = false;
  m_pDragNote = nullptr;
  m_nDragKind = 0;
  DrawInvertedFrame(CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), GetDataRect(), CSize(0, 0));
  if (GetCapture() == this) ReleaseCapture();
}

void CMidiOverView::OnLButtonUp(UINT nFlags, CPoint p) {
  KillTimer(kDragTimer);
  if (m_bDragging && m_pDragNote != nullptr && m_nDragKind != 0) {
    // The drag is applied before EndNoteDrag, which resets the note and kind passed here; the
    // views are rebuilt last, from the finished edit.
    ApplyNoteDrag(m_pDragNote, m_nDragKind, m_nMovingTime, true);
    EndNoteDrag();
    UpdateAll(kHintRebuild);
    return;
  }
  // A click in the name column selects that track alone.
  const int line = NameColumnLine(p);
  CMidi* midi = GetMidi();
  if (line >= 0 && midi != nullptr) {
    midi->UnselectAll(true);
    m_pPart->GetTrack(unsigned(line))->SelectAll(true);
    UpdateAll(kHintSelection);
    return;
  }
  CMidiViewBase::OnLButtonUp(nFlags, p);
}

int CMidiOverView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMidiViewBase::OnCreate(lpcs) == -1) return -1;
  CloseTaskWindow();
  return 0;
}

// The test shared by the click, double-click and right-click handlers. A result of 0 or more also
// means that m_pPart is not null and the line has a track, which those handlers rely on without
// checking again; -1 sends the event to the base class.
int CMidiOverView::NameColumnLine(CPoint p) {
  if (IsZoomTool() || IsDragging() || m_pPart == nullptr || !InNameColumn(p)) return -1;
  const int line = GetLineFromScreenPoint(p.y);
  return line >= 0 && line < GetLineCount() ? line : -1;
}

void CMidiOverView::OnLButtonDblClk(UINT nFlags, CPoint p) {
  // A double click on a track's name opens its piano roll.
  const int line = NameColumnLine(p);
  if (line < 0) {
    CMidiViewBase::OnLButtonDblClk(nFlags, p);
    return;
  }
  CMidiTrack* track = m_pPart->GetTrack(unsigned(line));
  track->UnselectAll(true);
  UpdateAll(kHintSelection);
  // The 0 is MIDI_VIEW_PIANO_ROLL. Without a registered function nothing opens, though the track's
  // selection has been cleared.
  if (s_pOpenMidiView != nullptr) s_pOpenMidiView(GetDocument(), 0, m_pPart, track);
}

void CMidiOverView::OnRButtonUp(UINT nFlags, CPoint p) {
  const int line = NameColumnLine(p);
  if (line < 0) {
    CMidiViewBase::OnRButtonUp(nFlags, p);
    return;
  }
  CMidiTrackDialog dialog(this);
  dialog.m_pTrack = m_pPart->GetTrack(unsigned(line));
  dialog.DoModal();
}

// ---- Commands

void CMidiOverView::OnViewTrack0() { SetDisplay0Track(!m_bShowTrack0); }

void CMidiOverView::OnUpdateViewTrack0(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->SetCheck(m_bShowTrack0 ? 1 : 0);
  // Enabled without a model or once it is split; before that SetDisplayedPart keeps track 0 shown.
  pCmdUI->Enable(midi == nullptr || midi->IsSplitDone());
}

// When there is no next part the current one stays, and the view is rebuilt all the same.
void CMidiOverView::OnNextPage() {
  if (CMidi* midi = GetMidi())
    if (CMidiPart* next = midi->GetNextPart(m_pPart)) SetDisplayedPart(next);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiOverView::OnPrevPage() {
  if (CMidi* midi = GetMidi())
    if (CMidiPart* prev = midi->GetPrevPart(m_pPart)) SetDisplayedPart(prev);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiOverView::OnEditCopy() { CopyPartToClipboard(); }

// Cut and delete differ only in the clipboard call; both run under the same operation name. The
// selection is marked for copying before that call, and a failure cancels the operation and
// returns false without updating the views. FollowPartEdit gets the touched measures while the
// operation is still open, so what it does belongs to the same step.
bool CMidiOverView::CutOrDelete(bool cut) {
  CScoreOperator* op = GetOperator();
  if (m_pPart == nullptr || op == nullptr || m_timeType != MidiTimeType(1)) return false;
  op->BeginOperation(CMidiClipboard::kCutName);
  m_pPart->SelectedToCopyAll(true);
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  if (!(cut ? clipboard->CutPart(m_pPart) : clipboard->DeleteFromPart(m_pPart))) {
    op->CancelOperation();
    return false;
  }
  FollowPartEdit(m_pPart, op, &clipboard->GetTouchedMeasures());
  op->FinishOperation();
  UpdateAll(kHintRebuild);
  return true;
}

bool CMidiOverView::OnCut() { return CutOrDelete(true); }
bool CMidiOverView::OnDelete() { return CutOrDelete(false); }
void CMidiOverView::OnEditCut() { OnCut(); }
void CMidiOverView::OnEditDelete() { OnDelete(); }

void CMidiOverView::OnEditPaste() {
  CMidi* midi = GetMidi();
  if (m_pPart == nullptr || midi == nullptr || m_timeType != MidiTimeType(1)) return;
  // Pastes at the edit mark, with a negative mark taken as 0, and rebuilds only when something was
  // pasted.
  if (OnPaste(std::max(0L, midi->GetEditMarkTime()))) UpdateAll(kHintRebuild);
}

void CMidiOverView::OnEditSelectAll() {
  CMidi* midi = GetMidi();
  if (midi == nullptr || m_pPart == nullptr) return;
  // The whole model is cleared first, so that afterwards the selection is this part alone.
  midi->UnselectAll(true);
  m_pPart->SelectAll(true);
  UpdateAll(kHintSelection);
}

// Makes the same tests as OnUpdateDeleteTrack: exactly one selected track, and one the part allows
// to be deleted.
void CMidiOverView::OnDeleteTrack() {
  CMidiTrack* track = m_pPart != nullptr ? GetOneSelectedTrack() : nullptr;
  CScoreOperator* op = GetOperator();
  if (track == nullptr || op == nullptr || !m_pPart->CanDeleteTrack(track)) return;
  track->OpRemove(op);
  UpdateAll(kHintRebuild);
}

void CMidiOverView::OnUpdateDeleteTrack(CCmdUI* pCmdUI) {
  CMidiTrack* track = m_pPart != nullptr ? GetOneSelectedTrack() : nullptr;
  pCmdUI->Enable(track != nullptr && m_pPart->CanDeleteTrack(track));
}

void CMidiOverView::OnUpdateHasSel(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pPart != nullptr && m_pPart->HasSelected()); }

// The cut, delete and velocity handlers check the time type again themselves, as they can be
// reached without this update.
void CMidiOverView::OnUpdateHasSelAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pPart != nullptr && m_pPart->HasSelected() && m_timeType == MidiTimeType(1));
}

void CMidiOverView::OnUpdateHasClipboardAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!CMidiPianoRoll::GetClipboard()->IsEmpty() && m_timeType == MidiTimeType(1));
}

// The base class handles the new snap choice first, so GetSnapGrid below reads the grid after
// that. An existing selection is then snapped to it at once, as one operation; without a selection
// nothing is edited.
void CMidiOverView::OnNoteSnap(UINT id) {
  CMidiViewBase::OnNoteSnap(id);
  CScoreOperator* op = GetOperator();
  if (m_pPart == nullptr || op == nullptr || m_timeType != MidiTimeType(1) || !m_pPart->HasSelected()) return;
  const long grid = GetSnapGrid();
  op->BeginOperation(kSnapName);
  CNoteSnapping snapping;
  snapping.m_nRoundingMode = 1;  // durations round up
  snapping.m_bDetectArythmicGroups = false;
  snapping.m_bSelectedOnly = true;
  // The snapping object keeps only the pointer from Get, so this operator has to stay alive until
  // SnapBeginDuration has returned.
  CNoteEditOperator notes(GetMidi(), op, m_pPart->GetCorrespondingPart() != nullptr);
  snapping.m_pOperator = notes.Get();
  snapping.SnapBeginDuration(m_pPart, grid, grid);
  // Unlike a cut, snapping has no list of touched measures to pass, hence the null.
  FollowPartEdit(m_pPart, op, nullptr);
  op->FinishOperation();
  UpdateAll(kHintRebuild);
}

void CMidiOverView::OnUpdateHasClipboard(CCmdUI* pCmdUI) { pCmdUI->Enable(!CMidiPianoRoll::GetClipboard()->IsEmpty()); }

void CMidiOverView::OnEditVelocityDuration() {
  if (m_pPart == nullptr || m_timeType != MidiTimeType(1)) return;
  if (OnVelocityDuration(this)) UpdateAll(kHintRebuild);
}

void CMidiOverView::OnEditPastespecial() {
  CMidi* midi = GetMidi();
  if (m_pPart == nullptr || midi == nullptr || m_timeType != MidiTimeType(1)) return;
  int track = CMidiPianoRoll::GetClipboard()->GetFirstTrack();
  // A clipboard that names no first track gives a negative number; the first displayed line is
  // used then.
  if (track < 0) track = GetFirstLine();
  if (OnPasteSpecial(std::max(0L, midi->GetEditMarkTime()), track, this)) UpdateAll(kHintRebuild);
}
