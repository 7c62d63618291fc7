/*
 * Shows one MIDI track as a roll of note bars over a keyboard, with a band of program-change
 * markers above and a voice or channel list in the corner, and lets the user edit it with the
 * mouse and by commands. GenerateRects turns the part's measures into rectangles, which drawing,
 * hovering and dragging then use. A button press records the kind of drag and its anchor, moves
 * update the current value, and the release writes the result through the score operator. Edits
 * end with a rebuild, because the rectangles point at events that an edit may replace.
 */
#include "midi-ui/CMidiPianoRoll.h"

#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiPChRect.h"
#include "midi-ui/IMidiRecordTargets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/Win32Windows.h"
#include "midi/model/CMidi.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/to-score/CMidi2Score.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "playback/state/CMidiNotePlayer.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"
#include "services/CGProperties.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "score-model/structure/CStaff.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi-ui/MidiViewHints.h"

// The framework builds the view from its runtime class, so the class has to keep a constructor
// without arguments; the part and track arrive later through SetDisplayedPart and
// SetDisplayedTrack.
IMPLEMENT_DYNCREATE(CMidiPianoRoll, CMidiViewBase)

namespace {
// Indexed by pitch modulo 12, counted from C: pitch 61 gives 1, a black key, and pitch 60 gives 0,
// a white one.
const bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
// The pitch must not be negative, since the remainder would then be negative too and index before
// the table. The callers check the range first.
bool IsBlackKey(int pitch) { return kBlack[pitch % 12]; }
// The arrow and the vertical-resize cursor of the keyboard strip's borders.
const UINT kKeyStripArrow = 32512, kKeyStripRowSizing = 32645;
}  // namespace

// Copying needs just a selection, while cut, delete, paste and the velocity dialog also need time
// type 1. The handlers for those edits test the time type again, so a command that arrives without
// its menu state being refreshed still does nothing in the other time type.
BEGIN_MESSAGE_MAP(CMidiPianoRoll, CMidiViewBase)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_CONTROL(CBN_SELCHANGE, CMidiPianoRoll::ID_VOICE_OR_CHANNEL, OnVoiceOrChannelSel)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_PROGRAM_CHANGE, OnEditProgramChange)
  ON_COMMAND(CMidiPianoRoll::ID_NEXT_PAGE, OnNextPage)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_NEXT_PAGE, OnUpdateNextPage)
  ON_COMMAND(CMidiPianoRoll::ID_PREV_PAGE, OnPrevPage)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_PREV_PAGE, OnUpdatePrevPage)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_COPY, OnEditCopy)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_EDIT_COPY, OnUpdateHasSel)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_CUT, OnEditCut)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_EDIT_CUT, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiViewBase::ID_EDIT_CLEAR, OnEditDelete)
  ON_UPDATE_COMMAND_UI(CMidiViewBase::ID_EDIT_CLEAR, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_PASTE, OnEditPaste)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_EDIT_PASTE, OnUpdateHasClipboardAndTimeType)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_PASTE_SPECIAL, OnEditPastespecial)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_EDIT_PASTE_SPECIAL, OnUpdateHasClipboardAndTimeType)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_VELOCITY_DURATION, OnEditVelocityDuration)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_EDIT_VELOCITY_DURATION, OnUpdateHasSelAndTimeType)
  ON_COMMAND(CMidiPianoRoll::ID_EDIT_SELECT_ALL, OnEditSelectAll)
  ON_COMMAND(CMidiPianoRoll::ID_DELETE_TRACK, OnDeleteTrack)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_DELETE_TRACK, OnUpdateDeleteTrack)
  ON_COMMAND(CMidiPianoRoll::ID_RECORD, OnRecord)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_RECORD, OnUpdateRecord)
  ON_COMMAND(CMidiPianoRoll::ID_VIRTUAL_DRUM_KIT, OnVirtualDrumKit)
  ON_UPDATE_COMMAND_UI(CMidiPianoRoll::ID_VIRTUAL_DRUM_KIT, OnUpdateVirtualDrumKit)
END_MESSAGE_MAP()

namespace {
}  // namespace

namespace {
// Borrowed, not owned. Null means that GetClipboard falls back to its own static clipboard.
CMidiClipboard* g_pApplicationClipboard = nullptr;
}  // namespace

// Does not return null. The fallback is built at the first call that needs it and is shared by all
// piano rolls, so copying in one view and pasting in another works without an application
// clipboard.
CMidiClipboard* CMidiPianoRoll::GetClipboard() {
  if (g_pApplicationClipboard != nullptr) return g_pApplicationClipboard;
  static CMidiClipboard clipboard;
  return &clipboard;
}

// The caller keeps the object alive for as long as it is set and passes null before destroying it.
// Contents are not carried over between the fallback and the new clipboard.
void CMidiPianoRoll::SetClipboard(CMidiClipboard* clipboard) { g_pApplicationClipboard = clipboard; }

CMidiPianoRoll::CMidiPianoRoll() {
  SetStrips(m_topStrip, 100);
  // Zoom factors turn logical units into pixels: at 0.25 a measure of 1920 time units is 480
  // pixels wide.
  m_dXZoom = 0.25;
  m_dYZoom = 0.1;
  m_dMinYZoom = 0.02;
}

// The line number is ignored because this view shows one track on one line. A null answer is a
// normal case that GenerateRects handles by leaving the chunk empty.
CMidiMeasure* CMidiPianoRoll::GetMeasureForLine(CMidiSystem* bar, int) {
  return bar != nullptr && m_pTrack != nullptr ? bar->GetMeasureByTrack(m_pTrack) : nullptr;
}

// Builds two parallel lists, so that entry n of the line and entry n of the band cover the same
// stretch of time. Without a part or track both stay empty.
void CMidiPianoRoll::GenerateRects() {
  ClearRects();
  m_pchRects.clear();
  if (m_pPart == nullptr || m_pTrack == nullptr) return;
  m_lineRects.resize(1);
  double x0 = 0;
  for (CMidiSystem* bar = m_pPart->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem()) {
    CMidiMeasure* m = GetMeasureForLine(bar, 0);
    const long width = bar->GetMeasureBaseDuration();
    // A multi-bar rest is one system but takes one chunk per bar: with a width of 1920 and a count
    // of 3, starting at 0, the chunks begin at 0, 1920 and 3840. The maximum with 1 gives an
    // ordinary bar with a count of 0 its single chunk.
    for (int repeat = 0; repeat < std::max(1, bar->GetMultiRest()); ++repeat) {
      CMidiMeasureRect& chunk = m_lineRects[0].emplace_back(m, this);
      chunk = CRect(int(x0), 0, int(x0 + width), kRowHeight * kPitchCount);
      chunk.m_bDrawFrames = 1;
      CMidiMeasureRect& band = m_pchRects.emplace_back(m, this);
      // The band is one row high and is scaled by GetBandYZoom instead of the note zoom, so
      // zooming the notes vertically does not go through this rectangle.
      band = CRect(int(x0), 0, int(x0 + width), kRowHeight);
      band.m_bDrawFrames = 1;
      // A bar in which the track has no measure still got its chunk and still advances x0 below;
      // otherwise all later bars would slide left, away from their times.
      if (m != nullptr) FillChunk(chunk, band, m, width);
      x0 += double(width);
    }
  }
}

// The note bars and program-change markers of the chunk: an event falls
// into the chunk that covers its time (the later chunks of a multi-bar rest
// take their own share); a note of no length or an event past the chunk
// ends the walk.
void CMidiPianoRoll::FillChunk(CMidiMeasureRect& chunk, CMidiMeasureRect& programChanges, CMidiMeasure* m,
                               long width) {
  // Emptying both first means that filling a chunk a second time does not double its bars or
  // markers.
  chunk.Clear();
  programChanges.Clear();
  // How far the chunk lies inside its system, which is 0 except in the later chunks of a multi-bar
  // rest. With a system starting at 3840 and a chunk at 7680 the offset is 3840, so an event at
  // 4000 within the measure lands at 160 within the chunk.
  const long offset = chunk.left - m->GetSystem()->GetStartTime();
  for (CMidiTrackEvent* event : m->GetEvents()) {
    // 0xC0 is the MIDI status of a program change and 0x90 that of a note-on; events of other
    // kinds are passed over.
    if (event->GetStatus() == 0xC0) {
      const long t = event->GetTime(m_timeType) - offset;
      if (t < 0) continue;
      // Leaving the loop here relies on the measure's events being in time order. An event before
      // the chunk is skipped instead, since later ones may still fall inside.
      if (t >= width) break;
      // The marker is stored as a moment with no width. Its extent on screen comes from
      // GetZoomedLogicRect and its hit test from PtInTriangle, so this plain rectangle must not be
      // used for either.
      auto* marker = new CMidiPChRect(event);
      *marker = CRect(int(t), 0, int(t), kRowHeight);
      if (auto* program = dynamic_cast<CMidiProgramChange*>(event))
        if (CMidiInstrument* instrument = program->GetInstrument()) marker->m_crFill = COLORREF(instrument->GetColor());
      programChanges.Add(marker);
      continue;
    }
    if (event->GetStatus() != 0x90 || !ShowEvent(event)) continue;
    auto* note = dynamic_cast<CMidiNote*>(event);
    if (note == nullptr) continue;
    const long t = note->GetTime(m_timeType) - offset;
    if (t < 0) continue;
    const long d = note->GetDuration(m_timeType);
    if (t >= width || d < 1) break;
    const int pitch = std::clamp(note->GetPitch(), 0, 127);
    const int top = GetLogicYPosForPitch(pitch);
    // The bar's height shows the velocity: 127 fills the row and 64 about half of it, with 6 units
    // as the least so that a very soft note can still be seen and grabbed. Multiplying before
    // dividing keeps the integer result from collapsing to 0.
    const int h = std::max(note->GetVelocity(m_timeType) * kRowHeight / 127, 6);
    auto* r = new CMidiRect(note);
    *r = CRect(int(t), top + kRowHeight / 2 - h / 2, int(t + d), top + kRowHeight / 2 + h / 2);
    // A note without an instrument keeps the fill colour the rectangle was constructed with.
    if (CMidiInstrument* instrument = note->GetInstrument()) r->m_crFill = COLORREF(instrument->GetColor());
    chunk.Add(r);
    // The pieces of a tied note join the bars already made for them.
    for (CMidiNote* prev = note->GetPrevTiedNote(); prev != nullptr; prev = prev->GetPrevTiedNote())
      if (auto* pr = dynamic_cast<CMidiRect*>(prev->GetViewRect(this))) {
        // The walk passes over pieces that have no bar in this view and stops at the nearest one
        // that has. Each bar is thus tied to its direct neighbour and the chain is built link by
        // link.
        CMidiRect::Tie(pr, r);
        break;
      }
    // A following piece has a bar here only if its chunk was filled before this one; otherwise the
    // link is made from the other side, when that piece gets its own bar.
    for (CMidiNote* next = note->GetNextTiedNote(); next != nullptr; next = next->GetNextTiedNote())
      if (auto* nr = dynamic_cast<CMidiRect*>(next->GetViewRect(this))) {
        CMidiRect::Tie(r, nr);
        break;
      }
  }
}

// ---- The program-change band

void CMidiPianoRoll::DrawInternal(CDC* dc) {
  // The base draws the scrolling area first. The band then gets its own origin and clip, because
  // it scrolls sideways with the notes but stays in place vertically.
  CMidiViewBase::DrawInternal(dc);
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  // The clip rectangle below is given in logical coordinates, so the origin has to be back at the
  // client corner before it is applied.
  dc->SetViewportOrg(0, 0);
  dc->SelectClipRgn(nullptr);
  dc->IntersectClipRect(m_leftStrip, 0, std::min<int>(client.right, m_leftStrip + m_totalSize.cx + 1),
                        std::min<int>(client.bottom, m_totalSize.cy + m_topStrip + 1));
  dc->SetViewportOrg(m_leftStrip - s.x, GetBandTop());
  DrawProgramChanges(dc);
  dc->SelectClipRgn(nullptr);
  // Puts back the origin of the scrolled note area, with no clip, for whatever is drawn on this
  // device context afterwards.
  dc->SetViewportOrg(m_leftStrip - s.x, m_topStrip - s.y);
}

void CMidiPianoRoll::DrawProgramChanges(CDC* dc) {
  if (m_pchRects.empty() || GetFirstLine() < 0) return;
  CRect client;
  GetClientRect(&client);
  const int sx = GetScrollPosition().x;
  const double yz = GetBandYZoom();
  for (CMidiMeasureRect& band : m_pchRects) {
    // The bands run from left to right, so the first one past the right edge ends the loop, while
    // one left of the view is just skipped. A band from 1920 to 3840 at zoom 0.25 ends at pixel
    // 960 and is skipped once the view is scrolled to 1000.
    if (int(band.left * m_dXZoom) > sx + client.right) break;
    if (int(band.right * m_dXZoom) < sx) continue;
    band.Draw(dc, m_dXZoom, yz);
  }
}

// Gives client pixels: the x follows the horizontal scroll, the y is fixed at the top of the band.
// Null gives an empty rectangle, so callers may pass the result of a failed cast.
CRect CMidiPianoRoll::GetClientPChRect(CMidiPChRect* r) const {
  if (r == nullptr) return CRect(0, 0, 0, 0);
  CRect z = r->GetZoomedLogicRect(m_dXZoom, GetBandYZoom());
  z.OffsetRect(m_leftStrip - GetScrollPosition().x, GetBandTop());
  return z;
}

// ---- The voice-or-channel list

void CMidiPianoRoll::CalculateVoiceOrChannelComboRect(RECT& r) const {
  // The list sits at the bottom of the top strip and spans the keyboard strip. A strip of 18
  // pixels gives a height of 17 and a top of 1; a strip of 40 gives 20 and a top of 20.
  const int h = m_topStrip <= 16 ? 15 : m_topStrip <= 19 ? 17 : 20;
  r.left = 0;
  r.right = m_leftStrip;
  r.bottom = m_topStrip;
  r.top = m_topStrip - h;
}

// The list needs the view's window as its parent, so the base creation runs first and its failure
// ends this one. SetTopMargin is called again afterwards because a call before the list existed
// could not size it.
int CMidiPianoRoll::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMidiViewBase::OnCreate(lpcs) == -1) return -1;
  RECT r;
  CalculateVoiceOrChannelComboRect(r);
  m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, ID_VOICE_OR_CHANNEL);
  SetTopMargin(m_topStrip);
  UpdateCombo();
  return 0;
}

void CMidiPianoRoll::SetTopMargin(int m) {
  CMidiViewBase::SetTopMargin(m);
  if (m_combo.GetSafeHwnd() == nullptr) return;
  // What remains for the text after the border and two pixels picks one of three item heights.
  // With a strip of 24 and a border of 2, t is 20 and the height is 20; a t of 17 to 19 gives 17
  // and anything less gives 15. Index -1 addresses the closed selection field, not the items in
  // the drop-down.
  const int t = m_topStrip - CColorCombo::GetBorder(&m_combo) - 2;
  m_combo.SetItemHeight(-1, t < 17 ? 15 : t > 19 ? 20 : 17);
  RECT r;
  CalculateVoiceOrChannelComboRect(r);
  m_combo.MoveWindow(&r);
}

// The list is as wide as the keyboard strip, so it has to be moved along with it. Before the
// window exists there is nothing to move and the creation picks up the new margin.
void CMidiPianoRoll::SetLeftMargin(int m) {
  CMidiViewBase::SetLeftMargin(m);
  if (m_combo.GetSafeHwnd() == nullptr) return;
  RECT r;
  CalculateVoiceOrChannelComboRect(r);
  m_combo.MoveWindow(&r);
}

// Refills the list for the shown track. The old entries go before the track is tested, so a view
// without a track shows an empty list and not the entries of the last one.
void CMidiPianoRoll::UpdateCombo() {
  if (m_combo.GetSafeHwnd() == nullptr) return;
  while (m_combo.GetCount() > 0) m_combo.RemoveItem(m_combo.GetCount() - 1);
  if (m_pTrack == nullptr) return;
  // A score track's notes take a voice, a MIDI-only track's a channel;
  // each in the colour the preferences give it.
  const bool voices = m_pTrack->GetCorrespondingStaff() != nullptr;
  const int count = voices ? 4 : 16;
  // The colours are read from consecutive property ids, one per entry, starting here.
  const UINT firstColour = voices ? 1554 : 1284;
  m_combo.SetRedraw(FALSE);
  for (int i = 0; i < count; ++i) {
    CString label;
    label.Format("%d", i + 1);
    m_combo.AddItem(COLORREF(g_Properties->GetPropertyValue_dword(firstColour + UINT(i))), label);
  }
  m_combo.SetRedraw(TRUE);
  // Wraps the earlier choice into the new range: channel index 9 on a change to a score track
  // becomes 9 % 4 = 1, the second voice. Adding count before the second remainder brings a
  // negative value into range as well, so -1 becomes 3 of 4.
  m_nVoiceOrChannel = ((m_nVoiceOrChannel % count) + count) % count;
  m_combo.SetCurSel(m_nVoiceOrChannel);
}

// With no selection the first entry is chosen and shown. The choice is kept for drawing notes and
// inserting program changes, and is passed to a take when this view is its target.
void CMidiPianoRoll::OnVoiceOrChannelSel() {
  int chosen = m_combo.GetSafeHwnd() != nullptr ? m_combo.GetCurSel() : CB_ERR;
  if (chosen < 0) {
    chosen = 0;
    if (m_combo.GetSafeHwnd() != nullptr) m_combo.SetCurSel(0);
  }
  m_nVoiceOrChannel = chosen;
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || !s_IsRecordingTarget || !s_IsRecordingTarget(this)) return;
  if (auto* state = dynamic_cast<CMidiState*>(midi->GetState()); state != nullptr && state->GetRecState() != nullptr)
    state->GetRecState()->SetRecordingVoiceOrChannel(m_pTrack, chosen);
}

// A hook that other code installs to say whether a view is being recorded into. Calling an empty
// std::function throws, so it is tested before each use, and without it no choice reaches the
// recording state.
std::function<bool(const CMidiPianoRoll*)> CMidiPianoRoll::s_IsRecordingTarget;

// ---- Record and the virtual drum kit

CMidiPianoRoll::~CMidiPianoRoll() {
  // The document may still name this view; a take must not reach it.
  if (IMidiRecordTargets* targets = GetRecordTargets()) targets->ForgetRecordView(this);
}

// Null when the view has no document or the document does not offer record targets, for example
// while the view is being torn down; each caller here tests for it.
IMidiRecordTargets* CMidiPianoRoll::GetRecordTargets() const { return dynamic_cast<IMidiRecordTargets*>(GetDocument()); }

// A toggle. If this view is either record target in normal mode, both targets are cleared;
// otherwise it becomes the first target and the second is dropped. Pressing it while the drum kit
// is on switches to normal recording instead of stopping.
void CMidiPianoRoll::OnRecord() {
  IMidiRecordTargets* targets = GetRecordTargets();
  if (targets == nullptr) return;
  // The targets are held as the per-track base type, so the comparisons use this view converted to
  // that same type.
  const CMidiPerTrackView* self = this;
  const bool armedHere = (targets->GetRecordView() == self || targets->GetRecordView2() == self) &&
                         !targets->IsVirtualDrumKit();
  targets->SetRecordTargets(armedHere ? nullptr : this, nullptr, false);
}

// Enabling asks about the document and the recorder, while the check mark asks whether this view
// is armed. The two are independent, so an armed view can show a check mark on a disabled command.
void CMidiPianoRoll::OnUpdateRecord(CCmdUI* pCmdUI) {
  IMidiRecordTargets* targets = GetRecordTargets();
  auto* doc = dynamic_cast<IScoreDocument*>(GetDocument());
  pCmdUI->Enable(targets != nullptr && doc != nullptr && doc->GetMidi() != nullptr && targets->CanRecord());
  const CMidiPerTrackView* self = this;
  pCmdUI->SetCheck(targets != nullptr && (targets->GetRecordView() == self || targets->GetRecordView2() == self) &&
                   m_pTrack != nullptr && !targets->IsVirtualDrumKit());
}

// Switching the kit on needs a track; switching it off does not, so a view that lost its track can
// still be disarmed. Unlike OnRecord, only the first record target counts here.
void CMidiPianoRoll::OnVirtualDrumKit() {
  IMidiRecordTargets* targets = GetRecordTargets();
  if (targets == nullptr) return;
  const CMidiPerTrackView* self = this;
  if (targets->GetRecordView() == self && targets->IsVirtualDrumKit())
    targets->SetRecordTargets(nullptr, nullptr, false);
  else if (m_pTrack != nullptr)
    targets->SetRecordTargets(this, nullptr, true);
}

void CMidiPianoRoll::OnUpdateVirtualDrumKit(CCmdUI* pCmdUI) {
  IMidiRecordTargets* targets = GetRecordTargets();
  auto* doc = dynamic_cast<IScoreDocument*>(GetDocument());
  // The drum kit is offered just for documents that have MIDI but no score.
  pCmdUI->Enable(targets != nullptr && doc != nullptr && doc->GetMidi() != nullptr && doc->GetScore() == nullptr &&
                 targets->CanRecordVDK());
  const CMidiPerTrackView* self = this;
  pCmdUI->SetCheck(targets != nullptr && targets->GetRecordView() == self && m_pTrack != nullptr &&
                   targets->IsVirtualDrumKit());
}

// ---- Program change at the edit mark

CMidiProgramChange* CMidiPianoRoll::GetProgramChangeForTime(CMidi* midi, CMidiTrack* track, int voiceOrChannel,
                                                           CScoreOperator*& op, long time, bool* created) {
  // Result and op together tell the caller what to do. An event with a null op was already there
  // and no operation is open. An event with an op is new and its operation is still open. A null
  // result with an op means that the insertion failed after the operation began, so the caller has
  // to cancel it. A null result with a null op needs nothing.
  op = nullptr;
  if (created != nullptr) *created = false;
  if (midi == nullptr || track == nullptr) return nullptr;
  // An existing program change at that time is handed back for editing, which keeps a second one
  // from being put on the same moment.
  if (auto* there = dynamic_cast<CMidiProgramChange*>(track->GetEventForTime(time, MidiEventType(0xC0), 0)))
    return there;
  op = midi->GetOperator();
  if (op == nullptr) return nullptr;
  op->BeginOperation(kProgramChangeName);
  CMidiMeasure* measure = track->OpCreateMeasureForTime(op, time, false);
  if (measure == nullptr || measure->GetSystem() == nullptr) return nullptr;
  CStaff* staff = track->GetCorrespondingStaff();
  CMidiInstrument* instrument = nullptr;
  // A MIDI-only track takes an instrument for its channel from the instrument list, with device -1
  // if there is no output. A score track takes the staff's instrument for the voice, and the
  // remainder keeps the index within the four voices.
  if (staff == nullptr) {
    IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
    const int device = output != nullptr ? output->GetDefaultDevice() : -1;
    instrument = CInstrumentList::OpInsertInstrument(op, midi, 0, device, voiceOrChannel, false, true);
  } else {
    instrument = staff->GetInstrument(voiceOrChannel % 4);
  }
  // The program change before it gives its instrument and its type.
  unsigned char type = 0;
  // Looks from the start for the last program change up to the given time. With changes at 0 and
  // 1920 and a time of 3000, the one at 1920 wins. A change without an instrument still passes on
  // its type but leaves the instrument found so far. The flag is needed because the inner break
  // leaves just one measure.
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m)) {
    bool past = false;
    for (CMidiTrackEvent* e : m->GetEvents()) {
      if (e->GetAbsTime() > time) {
        past = true;
        break;
      }
      if (auto* before = dynamic_cast<CMidiProgramChange*>(e)) {
        if (before->GetInstrument() != nullptr) instrument = before->GetInstrument();
        type = before->GetInstrumentType();
      }
    }
    if (past) break;
  }
  // The insert takes a time within the measure: 4000 in a measure that starts at 3840 is passed as
  // 160.
  CMidiProgramChange* made = CMidiProgramChange::OpInsert(op, measure, instrument,
                                                          time - measure->GetSystem()->GetStartTime(), staff == nullptr,
                                                          type);
  if (made != nullptr && created != nullptr) *created = true;
  return made;
}

// The same for the shown track and the chosen voice or channel. No created flag is asked for,
// since a non-null op next to the event already tells that it is new.
CMidiProgramChange* CMidiPianoRoll::GetProgramChangeForTime(CScoreOperator*& op, long time) {
  return GetProgramChangeForTime(GetMidi(), m_pTrack, m_nVoiceOrChannel, op, time, nullptr);
}

void CMidiPianoRoll::OnEditProgramChange() {
  if (m_pTrack == nullptr || m_timeType != MidiTimeType(1)) return;
  CMidi* midi = GetMidi();
  const long time = midi != nullptr ? std::max(0L, midi->GetEditMarkTime()) : 0;
  CScoreOperator* op = nullptr;
  CMidiProgramChange* program = GetProgramChangeForTime(op, time);
  // The editor gets the open operation for a new event and null for one that was there before. If
  // the insertion failed, the operation is cancelled here so that it does not stay open.
  if (program != nullptr)
    EditEvent(program, this, op, true);
  else if (op != nullptr)
    op->CancelOperation();
}

UINT CMidiPianoRoll::UpdateHover(CPoint p) {
  // Kept from before the base call, which may replace the hot rectangle; the comparison further
  // down uses it to bring up the tooltip on entering a marker and not on each mouse move.
  CMidiRect* before = m_pHotRect;
  UINT cursor = CMidiViewBase::UpdateHover(p);
  // The marker hovered before loses its highlight.
  if (auto* last = dynamic_cast<CMidiPChRect*>(m_pLastHotRect); last != nullptr && m_hWnd != nullptr) {
    CRect r = GetClientPChRect(last);
    // Cut at the keyboard strip so that a marker partly scrolled under it does not cause the strip
    // to be repainted.
    r.left = std::max<int>(r.left, m_leftStrip);
    r.InflateRect(2, 2);
    InvalidateRect(&r, TRUE);
  }
  if (p.x < m_leftStrip && p.y > m_topStrip) return UpdateKeyBoundary(p, cursor);
  // Markers are looked for in the band right of the strip, in time type 1, and only if the base
  // found no bar under the pointer.
  if (p.x <= m_leftStrip || p.y >= m_topStrip || m_pHotRect != nullptr || m_timeType != MidiTimeType(1))
    return cursor;
  const int x = p.x + GetScrollPosition().x - m_leftStrip, y = p.y - GetBandTop();
  const double yz = GetBandYZoom();
  for (CMidiMeasureRect& band : m_pchRects) {
    if (!::PtInRect(band, x, y, m_dXZoom, yz)) continue;
    for (CMidiRect* r : band.m_rects) {
      auto* marker = dynamic_cast<CMidiPChRect*>(r);
      if (marker == nullptr || !marker->PtInTriangle(x, y, m_dXZoom, yz)) continue;
      // The loop does not stop at a hit, so among overlapping markers the last one stays hot. The
      // highlight of the one before has to be taken back here.
      if (m_pHotRect != nullptr) m_pHotRect->SetSelected(false);
      m_pHotRect = marker;
      marker->SetSelected(true);
      CMidiTrack* track = marker->m_pEvent != nullptr ? marker->m_pEvent->GetTrack() : nullptr;
      // On a track that cannot be edited the marker still lights up and shows its tooltip, but it
      // gets no hot frame from here, which BeginMarkerDrag needs to start a drag. Clearing the
      // sizing line and column keeps the press from being taken as a resize.
      if (track != nullptr && track->IsEditable()) {
        m_nHotFrame = kFrameInside;
        m_nSizingColumn = m_nSizingLine = -1;
        cursor = GetCursorForFrame(kFrameInside);
      }
    }
  }
  if (auto* marker = dynamic_cast<CMidiPChRect*>(m_pHotRect); marker != nullptr && m_hWnd != nullptr) {
    if (marker != before) PopupToolTip(GetToolTipForRect(marker), false);
    CRect r = GetClientPChRect(marker);
    r.InflateRect(2, 2);
    InvalidateRect(&r, TRUE);
  }
  return cursor;
}

// The right quarter of the keyboard strip offers the borders where one white
// key meets the next: a border the view base found between two white keys
// stays, one beside a black key goes, and the middle of a black key (where
// its white neighbours meet) becomes the border below the black key's row.
// The left three quarters keep what the view base found.
UINT CMidiPianoRoll::UpdateKeyBoundary(CPoint p, UINT cursor) {
  if (p.x <= m_leftStrip * 3 / 4) return cursor;
  const int f = GetFirstLine();
  if (m_nSizingLine > 0) {
    const int above = 127 - (f + m_nSizingLine - 1), below = above - 1;
    if (above >= 0 && above <= 127 && !IsBlackKey(above) && (below < 0 || !IsBlackKey(below))) return cursor;
    m_nSizingLine = -1;
    // Dropping the row border does not drop a column border found at the same spot, whose cursor
    // stays.
    return m_nSizingColumn >= 0 ? cursor : kKeyStripArrow;
  }
  const double rowHeight = m_dYZoom * kRowHeight;
  const int y = p.y + GetScrollPosition().y - m_topStrip;
  for (int i = 0; i < kPitchCount; ++i) {
    if (!IsBlackKey(127 - i)) continue;
    const int middle = int(rowHeight * (i + 1)) - int(m_dYZoom * 128);
    if (std::abs(middle - y) > 1) continue;
    // The reverse of the calculation above: black key 61 is row 66, so with a first row of 60 the
    // line is 7, and 127 - (60 + 7 - 1) is 61 again. The match allows one pixel to either side.
    m_nSizingLine = i + 1 - f;
    return kKeyStripRowSizing;
  }
  return cursor;
}

BOOL CMidiPianoRoll::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // A running drag keeps its cursor and its hovered bar.
  if (IsDragging()) return TRUE;
  return CMidiViewBase::OnSetCursor(pWnd, nHitTest, message);
}

// Positions are in scrolled content coordinates, so the device origin has to be shifted by the
// scroll position already. Both edges of a row come from the same formula, so one row's bottom is
// exactly the next row's top and rounding leaves no gap.
void CMidiPianoRoll::DrawTrHeaders(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const CPoint s = GetScrollPosition();
  for (int line = 0; line < GetLineCount(); ++line) {
    const int y0 = int(line * kRowHeight * m_dYZoom), y1 = int((line + 1) * kRowHeight * m_dYZoom);
    if (y1 < s.y) continue;
    if (y0 > s.y + client.Height()) break;
    DrawTrackHeader(dc, y0, y1, line);
  }
}

// One key of the strip: white keys are parted by lines where two white keys
// meet; a black key is a bar three quarters of the strip wide with the line
// of its white neighbours through its middle. Every C is named.
void CMidiPianoRoll::DrawTrackHeader(CDC* dc, int y0, int y1, int line) {
  // Row 0 is the highest key, pitch 127; rows outside the keyboard draw nothing.
  const int pitch = 127 - line;
  if (pitch < 0 || pitch > 127) return;
  CRect key(0, y0, m_leftStrip, y1);
  dc->FillSolidRect(&key, 0xFFFFFF);
  CPen black(PS_SOLID, 2, COLORREF(0));
  CPen* old = dc->SelectObject(&black);
  if (!kBlack[pitch % 12]) {
    // White keys meet between E and F and between B and C. Both rows draw the shared line, each at
    // its own edge, since each row first fills its background and would wipe out half of the thick
    // line.
    if (pitch > 0 && !kBlack[(pitch - 1) % 12]) {
      dc->MoveTo(0, y1);
      dc->LineTo(m_leftStrip - 1, y1);
    }
    if (pitch < 127 && !kBlack[(pitch + 1) % 12]) {
      dc->MoveTo(0, y0);
      dc->LineTo(m_leftStrip - 1, y0);
    }
  } else {
    dc->MoveTo(0, (y0 + y1) / 2);
    dc->LineTo(m_leftStrip - 1, (y0 + y1) / 2);
    CRect bar(0, y0, m_leftStrip * 3 / 4, y1);
    dc->FillSolidRect(&bar, 0);
  }
  // The pen must be out of the device context before its destructor deletes it. The strip's right
  // border is then drawn with the pen that was selected before.
  dc->SelectObject(old);
  dc->MoveTo(m_leftStrip - 1, y0);
  dc->LineTo(m_leftStrip - 1, y1);
  if (pitch % 12 != 0) return;
  CRect text(key);
  text.DeflateRect(3, 3);
  text.right -= 5;
  text.bottom -= 2;
  const int mode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(CMidiNote::GetReadableNote(pitch), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SetBkMode(mode);
}

CString CMidiPianoRoll::GetToolTipForRect(CMidiRect* r) {
  if (r == nullptr || r->m_pEvent == nullptr) return CString();
  return r->m_pEvent->GetEventDescription();
}

// Picks a track to show for the part: the first one before the MIDI is split, the second one
// afterwards. A split part with one track gives no choice, and the view stays without a track,
// because the pointer was cleared at the start.
void CMidiPianoRoll::SetDisplayedPart(CMidiPart* part) {
  m_pTrack = nullptr;
  CMidiViewBase::SetDisplayedPart(part);
  CMidi* midi = GetMidi();
  if (part == nullptr || midi == nullptr || part->GetNumTracks(false) == 0) return;
  CMidiTrack* choice = nullptr;
  if (!midi->IsSplitDone())
    choice = part->GetTrack(0);
  else if (part->GetNumTracks(false) >= 2)
    choice = part->GetTrack(1);
  SetDisplayedTrack(choice);
}

// Order matters: the track pointer is null while the base changes the part, so no code run from
// there pairs the old track with the new part. The base version is called by name, since this
// class's own SetDisplayedPart would choose a track again. The early return also ends a call that
// comes back from the frame for the same track.
void CMidiPianoRoll::SetDisplayedTrack(CMidiTrack* track) {
  if (track == m_pTrack) return;
  m_pTrack = nullptr;
  if (track != nullptr) CMidiViewBase::SetDisplayedPart(track->GetPart());
  m_pTrack = track;
  UpdateCombo();
  UpdateTitle();
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViewsOnPartTrackChange(this);
  if (m_pTrack != nullptr) AutoViewSetup();
}

// Fits the track's pitch range into the window. The track must not be null, and the range has to
// be updated before it is read. A negative limit means there is no range, and pitches 48 to 72 are
// used.
void CMidiPianoRoll::AutoViewSetup() {
  m_pTrack->UpdateMinMaxPitch();
  int low = m_pTrack->GetMinPitch(), high = m_pTrack->GetMaxPitch();
  if (low < 0 || high < 0) low = 48, high = 72;
  low = std::clamp(low, 0, 127);
  high = std::clamp(high, low, 127);
  if (m_hWnd == nullptr) return;
  const CRect data = GetDataRect();
  if (data.Height() <= 0) return;
  // Height of the window divided by the height of the range plus a margin of 512 units. The margin
  // keeps the divisor above 0 when all notes share one pitch, and the cap limits how far a wide
  // range shrinks the rows.
  const double y = double(data.Height()) / std::min(32768, (high - low) * kRowHeight + 512);
  Zoom(m_dXZoom, y, data.CenterPoint());
  // Scrolls to half a row above the highest note: for pitch 72, row 55, that is 54.5 rows down.
  // For pitch 127 the result is negative and becomes 0. It has to follow Zoom because it uses the
  // new row height.
  OnVScroll2(SB_THUMBTRACK, std::max(0, int(((127 - high) - 0.5) * kRowHeight * m_dYZoom)));
}

void CMidiPianoRoll::UpdateTitle() {
  CString title = m_pTrack != nullptr ? m_pTrack->GetDisplayName(false) : CString();
  if (auto* frame = dynamic_cast<CMidiBaseFrame*>(GetParentFrame())) frame->SetTitleSuffix(title);
}

// ---- Editing

int CMidiPianoRoll::GetClampedPitchAt(int y) const {
  // The clamp lets a drag go past the top or bottom row and still give a playable pitch.
  return std::clamp(GetPitchFromYPos(ScreenToLogic(CPoint(0, y)).y), 0, 127);
}

// The common condition for starting a mouse edit: an editable track, time type 1 and no shuttle
// running.
bool CMidiPianoRoll::CanEdit() const {
  return m_pTrack != nullptr && m_pTrack->IsEditable() && m_timeType == MidiTimeType(1) && !m_bShuttle;
}

// Resets the drag but does not close an operation; that has to happen before the call. The state
// is cleared ahead of ReleaseCapture, which notifies the window at once, so code reacting to the
// lost capture finds no drag running.
void CMidiPianoRoll::EndNoteDrag() {
  KillTimer(kDragTimer);
  m_bDrag = false;
  m_pDragNote = nullptr;
  m_pDragEvent = nullptr;
  m_nEditKind = 0;
  m_nDragFrame = 0;
  DrawInvertedFrame(CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), GetDataRect(), CSize(0, 0));
  if (GetCapture() == this) ReleaseCapture();
}

bool CMidiPianoRoll::InComboCorner(CPoint p) const {
  if (m_combo.GetSafeHwnd() == nullptr) return false;
  RECT r;
  CalculateVoiceOrChannelComboRect(r);
  // Tests from 0 and not from the top of the list, so the gap above the list belongs to the corner
  // too and a press there starts neither a key nor a note.
  return p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom;
}

void CMidiPianoRoll::OnRButtonDown(UINT nFlags, CPoint p) {
  if (InComboCorner(p)) return;
  // Drawing starts on an empty spot of an editable track. Over a bar or marker, with the zoom
  // tool, or while another drag runs, the base handles the press.
  if (m_pHotRect != nullptr || !CanEdit() || IsZoomTool() || CMidiViewBase::IsDragging() || m_bDrag) {
    CMidiViewBase::OnRButtonDown(nFlags, p);
    return;
  }
  // A press over the keyboard strip or the bar band lies before 0 or above
  // the top row: the drawn note starts at 0 at the latest and keeps to
  // the pitch range.
  m_nAnchorTime = m_nCurrentValue = std::max(0L, SnapNote(ScreenToLogic(p).x, 0));
  m_nDrawnPitch = GetClampedPitchAt(p.y);
  m_nEditKind = kDrawNote;
  m_ptAnchor = m_ptLast = p;
  m_ptGrab = CPoint(0, 0);
  m_pDragNote = nullptr;
  m_pDragEvent = nullptr;
  m_bDrag = m_bFirstMove = true;
  m_nFixedEnd = 0;
  SetCapture();
  PopupToolTip(CString(), false);
  SetTimer(kDragTimer, 0, nullptr);
}

void CMidiPianoRoll::OnRButtonUp(UINT nFlags, CPoint p) {
  KillTimer(kDragTimer);
  if (!m_bDrag || m_nEditKind != kDrawNote || m_pTrack == nullptr || !m_pTrack->IsEditable()) {
    CMidiViewBase::OnRButtonUp(nFlags, p);
    return;
  }
  // The note can be drawn in either direction: from an anchor at 960 back to 480 it starts at 480
  // and is 480 long.
  const long lo = std::max(0L, std::min(m_nAnchorTime, m_nCurrentValue));
  const long hi = std::max(m_nAnchorTime, m_nCurrentValue);
  const int pitch = std::clamp(m_nDrawnPitch, 0, 127);
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  CMidiNote* made = nullptr;
  if (lo < hi && op != nullptr) {
    midi->UnselectAll(true);
    op->BeginOperation(kDrawNote);
    // Measures are created up to the end of the note first, so one drawn past the last bar has
    // room for all its tied pieces. The measure of the start is then looked up and exists by that
    // time.
    CMidiMeasure* measure = m_pTrack->OpCreateMeasureForTime(op, hi, true) != nullptr
                                ? m_pTrack->GetMeasureForTime(lo, false)
                                : nullptr;
    CMidiInstrument* instrument = m_pTrack->GetInstrumentForTrack(lo);
    if (instrument == nullptr) instrument = m_pTrack->GetDefaultInstrumentForTrack();
    const bool staff = m_pTrack->GetCorrespondingStaff() != nullptr;
    if (measure != nullptr && measure->GetSystem() != nullptr) {
      // A score track's new note is not recorded: the score takes it, and
      // the conversion into the score is the undo step.
      CNoteEditOperator notes(midi, op, staff);
      made = CMidiNote::OpInsert(notes.Get(), measure, instrument, lo - measure->GetSystem()->GetStartTime(), hi - lo,
                                 pitch, kDrawVelocity);
      // A note across a bar line consists of tied pieces, and each one needs the voice. On a
      // MIDI-only track the chosen value is a channel index of up to 15, so the remainder brings
      // it to a voice: 9 gives 1.
      for (CMidiNote* n = made; n != nullptr; n = n->GetNextTiedNote()) n->SetVoice(m_nVoiceOrChannel % 4);
    }
    if (made != nullptr && staff) {
      // The touched measures are collected while the note is still valid, because the conversion
      // replaces it. The pointer is cleared as well, so the selection after FinishOperation
      // applies to notes of MIDI-only tracks.
      std::vector<CMidiMeasure*> measures;
      CMidi2Score::AddNotesMeasures(made, measures);
      made = nullptr;  // built again from the new notation
      FollowTrackEdit(m_pTrack, op, &measures);
    }
    op->FinishOperation();
    if (made != nullptr) made->Select();
  }
  EndNoteDrag();
  UpdateAll(kHintRebuild);
}

BOOL CMidiPianoRoll::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  const UINT kHorizontalWheel = 0x8000;
  if ((nFlags & kHorizontalWheel) == 0) return CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
  // The line width is enlarged for just this one call, so that horizontal wheel steps are useful
  // at the scale of time units, and put back afterwards because other scrolling uses the same
  // member.
  const CSize line = m_lineSize;
  m_lineSize.cx *= 20;
  const BOOL done = CMidiViewBase::OnMouseWheel(nFlags, zDelta, pt);
  m_lineSize = line;
  return done;
}

void CMidiPianoRoll::PlayKeyPitch(CPoint point) {
  const CPoint logic = ScreenToLogic(point);
  int pitch = GetPitchFromYPos(logic.y);
  // Off the keys nothing changes, so a note that is already sounding goes on until the pointer
  // reaches another key or the button is released.
  if (pitch < 0 || pitch > 127 || point.x > m_leftStrip) return;
  if (IsBlackKey(pitch) && point.x > m_leftStrip * 3 / 4) {
    // Beside the black key lie the white keys: the upper half of the row
    // belongs to the key above, the lower half to the key below.
    const int top = GetLogicYPosForPitch(pitch);
    // In the right quarter beside black key 61, the upper half of the row plays 62 and the lower
    // half 60.
    pitch = std::clamp(logic.y <= top + kRowHeight / 2 ? pitch + 1 : pitch - 1, 0, 127);
  }
  // Mouse moves within one key must not strike it again. OnLButtonDown resets the value to -1, so
  // a new press sounds even on the same key.
  if (pitch == m_nAuditionedPitch) return;
  m_nAuditionedPitch = pitch;
  CMidiNotePlayer::PlayNote(pitch, 2, m_pTrack != nullptr ? m_pTrack->GetDefaultInstrumentForTrack() : nullptr, true);
}

// The order of the tests decides who gets the press: the list's corner, then the keyboard strip
// unless a border is being hovered for resizing, then a marker, then a note bar, and the base for
// everything else.
void CMidiPianoRoll::OnLButtonDown(UINT nFlags, CPoint p) {
  if (InComboCorner(p)) return;
  // The zoom tool takes presses everywhere, the keyboard strip too.
  if (p.x < m_leftStrip && GetSizingLine() < 0 && GetSizingColumn() < 0 && !IsZoomTool()) {
    m_bKeyAudition = true;
    m_nAuditionedPitch = -1;
    // The release must come here even off the strip: it ends the note.
    SetCapture();
    PlayKeyPitch(p);
    return;
  }
  if (auto* marker = dynamic_cast<CMidiPChRect*>(m_pHotRect)) {
    BeginMarkerDrag(marker, nFlags, p);
    return;
  }
  CMidiRect* hot = m_pHotRect;
  CMidiNote* note = hot != nullptr ? dynamic_cast<CMidiNote*>(hot->m_pEvent) : nullptr;
  UINT kind = 0;
  // The part of the bar under the pointer decides the edit: a side edge moves that end, the top or
  // bottom edge changes the velocity, the inside moves the whole note.
  switch (m_nHotFrame) {
    case kFrameLeft: kind = kDragNewStart; break;
    case kFrameRight: kind = kDragNewEnd; break;
    case kFrameTop:
    case kFrameBottom: kind = kDragVelocity; break;
    case kFrameInside: kind = kDragMove; break;
    default: break;  // both side edges of a narrow bar name no drag
  }
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (note == nullptr || kind == 0 || op == nullptr || !CanEdit() || IsZoomTool() || CMidiViewBase::IsDragging() ||
      m_bDrag) {
    CMidiViewBase::OnLButtonDown(nFlags, p);
    return;
  }
  // Remembered from the press, since the velocity drag needs to know later whether the top or the
  // bottom edge was taken.
  m_nDragFrame = m_nHotFrame;
  // The drag goes on with the note that is returned, which need not be the one pressed, so the old
  // pointer must not be used further.
  note = BeginNoteDrag(note, kind, p, op);
  m_nEditKind = kind;
  m_pDragNote = note;
  m_pDragEvent = note;
  m_bDrag = m_bFirstMove = true;
  const long s = note->GetAbsTime(m_timeType), d = note->GetTotalDuration(m_timeType);
  // The moving end and the end that stays. For a note at 960 with length 480, dragging the end
  // gives 1440 moving and 960 fixed; the other kinds have 960 moving and 1440 fixed.
  m_nCurrentValue = kind == kDragNewEnd ? s + d : s;
  m_nFixedEnd = kind == kDragNewEnd ? s : s + d;
  m_nAnchorTime = m_nCurrentValue;
}

// A press on a program-change marker: a default program change of a score
// is only selected and marks the edit time; any other one starts a drag to
// another time.
void CMidiPianoRoll::BeginMarkerDrag(CMidiPChRect* marker, UINT nFlags, CPoint p) {
  CMidiTrackEvent* event = marker->m_pEvent;
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (event == nullptr || m_nHotFrame != kFrameInside || op == nullptr || !CanEdit() || IsZoomTool() ||
      CMidiViewBase::IsDragging() || m_bDrag) {
    CMidiViewBase::OnLButtonDown(nFlags, p);
    return;
  }
  auto* program = dynamic_cast<CMidiProgramChange*>(event);
  // Such a press changes the selection and the edit mark and then goes on to the base, without
  // opening an operation.
  if (program != nullptr && program->IsDefault() && midi->GetCorrespondingScore() != nullptr) {
    midi->UnselectAll(true);
    event->Select();
    SetEditMark(event->GetAbsTime(m_timeType));
    UpdateAll(kHintSelection);
    CMidiViewBase::OnLButtonDown(nFlags, p);
    return;
  }
  m_ptAnchor = m_ptLast = p;
  m_ptGrab = p - GetClientPChRect(marker).TopLeft();
  m_nEditKind = kDragNewStart;
  // The operation stays open during the drag, until OnLButtonUp hands the event to ApplyNoteDrag.
  // A null drag note together with a set drag event is how OnMouseMove recognises a marker.
  op->BeginOperation(kDragNewStart);
  m_pDragNote = nullptr;
  m_pDragEvent = event;
  m_bDrag = m_bFirstMove = true;
  m_nAnchorTime = m_nCurrentValue = m_nFixedEnd = event->GetAbsTime(m_timeType);
  SetCapture();
  PopupToolTip(CString(), false);
  SetTimer(kDragTimer, 0, nullptr);
}

void CMidiPianoRoll::OnMouseMove(UINT nFlags, CPoint p) {
  if (m_bKeyAudition) {
    PlayKeyPitch(p);
    return;
  }
  if (!m_bDrag) {
    if (m_pHotRect == nullptr) PopupToolTip(CString(), false);
    CMidiViewBase::OnMouseMove(nFlags, p);
    return;
  }
  // The pointer's distance beyond the scroll area is split off: the edit uses the point pulled
  // back inside, and the excess goes to the frame drawing.
  const CSize out = GetScrollOutside(p);
  const CPoint q(p.x - out.cx, p.y - out.cy);
  const long x = ScreenToLogic(q).x;
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_nEditKind == kDrawNote) {
    m_nDrawnPitch = GetClampedPitchAt(q.y);
    m_nCurrentValue = std::max(0L, SnapNote(x, m_nAnchorTime));
    const int top = GetLogicYPosForPitch(m_nDrawnPitch);
    CRect frame(int(std::min(m_nAnchorTime, m_nCurrentValue)), top, int(std::max(m_nAnchorTime, m_nCurrentValue)),
                top + kRowHeight);
    DrawInvertedZoomedFrame(CRect(0, 0, 0, 0), frame, out);
  } else if (m_pDragNote == nullptr && m_pDragEvent != nullptr) {
    // A marker: its frame follows the snapped time across the band.
    const long t = std::max(0L, SnapNote(x, m_nAnchorTime));
    const CRect shown = GetClientPChRect(dynamic_cast<CMidiPChRect*>(m_pHotRect));
    const int half = shown.Width() / 2;
    const int at = LogicToScreen(CPoint(int(t), 0)).x;
    CRect client;
    GetClientRect(&client);
    client.left = m_leftStrip;
    DrawInvertedFrame(CRect(0, 0, 0, 0), CRect(at - half, shown.top, at + half, shown.bottom), client, out);
    m_nCurrentValue = t;
  } else if (m_pDragNote != nullptr && op != nullptr) {
    CRect tied = m_pHotRect != nullptr ? m_pHotRect->GetTiedLogicRect() : CRect(0, 0, 0, 0);
    const long s = m_pDragNote->GetAbsTime(m_timeType);
    if (m_nEditKind == kDragNewStart) {
      const long t = std::max(0L, SnapNote(x, m_nAnchorTime));
      // A start at or past the fixed end is ignored and the last valid value stays, so the note
      // cannot get a length of 0 or less. The same rule guards the other end below.
      if (t < m_nFixedEnd) m_nCurrentValue = t;
      // The rectangle is shifted by the difference from the note's present start: a note at 960
      // dragged to 720 moves its left edge by -240.
      tied.left = int(m_nCurrentValue - s + tied.left);
    } else if (m_nEditKind == kDragNewEnd) {
      const long e = SnapNote(x, m_nAnchorTime);
      if (e > m_nFixedEnd) m_nCurrentValue = e;
      tied.right = int(tied.left + (m_nCurrentValue - s));
    } else if (m_nEditKind == kDragVelocity) {
      const int v = m_pDragNote->GetVelocity(m_timeType);
      // Vertical pixels become velocity through the zoom: at 0.1, five pixels up add 50. On the
      // bottom edge the sign turns, so pulling outward makes the note louder on both edges.
      int delta = int((m_ptAnchor.y - p.y) / m_dYZoom);
      if (m_nDragFrame == kFrameBottom) delta = -delta;
      const int n = CMidiNote::ClampVelocity(v + delta);
      // The anchor follows the pointer as long as the value is within its limits. At a limit it
      // stays, so the pointer has to come back past the anchor before the velocity changes the
      // other way.
      if (n == v + delta) m_ptAnchor = p;
      if (n != v) {
        // Velocity is written into the open operation on each move and the bar is recalculated, so
        // no frame is drawn for it. New times are written at the release.
        m_pDragNote->OpChangeVelocity(op, n);
        RecalculateEditedNote(m_pDragNote);
      }
      tied = CRect(0, 0, 0, 0);
    } else if (m_nEditKind == kDragMove) {
      const int pitch = GetClampedPitchAt(q.y);
      if (pitch != m_pDragNote->GetPitch()) {
        // A new pitch is applied during the drag. If that fails, the operation is closed and the
        // drag ends at once, since the release will then find no drag to apply. On success the
        // bar's rectangle is read again before the time shift is added.
        if (!RepitchDraggedNote(m_pDragNote, pitch, op)) {
          op->FinishOperation();
          EndNoteDrag();
          return;
        }
        tied = m_pHotRect->GetTiedLogicRect();
        m_bFirstMove = true;
      }
      // Subtracting the grab offset snaps the note's start and not the pointer, so the bar stays
      // under the point where it was taken.
      const long t = std::max(0L, SnapNote(ScreenToLogic(q - m_ptGrab).x, m_nAnchorTime));
      tied.OffsetRect(int(t - s), 0);
      m_nCurrentValue = t;
    }
    if (!tied.IsRectEmpty()) DrawInvertedZoomedFrame(CRect(0, 0, 0, 0), tied, out);
  }
  m_bFirstMove = false;
  m_ptLast = p;
}

void CMidiPianoRoll::OnLButtonUp(UINT nFlags, CPoint p) {
  KillTimer(kDragTimer);
  if (m_bKeyAudition) {
    // Ends the keyboard audition and leaves any other state alone, since such a press started no
    // drag and opened no operation.
    m_bKeyAudition = false;
    m_nAuditionedPitch = -1;
    CMidiNotePlayer::StopNote();
    ReleaseCapture();
    return;
  }
  if (!m_bDrag || m_pDragEvent == nullptr || m_nEditKind == 0) {
    CMidiViewBase::OnLButtonUp(nFlags, p);
    return;
  }
  // The last argument is false for a velocity drag, whose changes were already made while moving.
  // The drag is ended before the rebuild, which makes new rectangles.
  ApplyNoteDrag(m_pDragEvent, m_nEditKind, m_nCurrentValue, m_nEditKind != kDragVelocity);
  EndNoteDrag();
  UpdateAll(kHintRebuild);
}

void CMidiPianoRoll::SelectRect(const CRect& r) {
  if (m_pTrack == nullptr) return;
  // Clears the selection in all tracks first, so the frame replaces the selection and does not add
  // to it.
  if (CMidi* midi = GetMidi()) midi->UnselectAll(true);
  CMidiViewBase::SelectRect(r);
}

void CMidiPianoRoll::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (m_pTrack == nullptr) return;
  if (lHint == kHintTrackRemoved) {
    // The shown track goes: show a neighbour, or close when none is left.
    auto* removed = dynamic_cast<CMidiTrackRemoveHint*>(pHint);
    if (removed == nullptr || removed->m_pTrack != m_pTrack) return;
    CMidi* midi = GetMidi();
    // The next track is preferred and the one before it is the fallback. Both are looked up from
    // the track being removed, so this comes before the view lets go of it.
    CMidiTrack* other = midi != nullptr ? midi->GetNextTrack(m_pTrack) : nullptr;
    if (other == nullptr && midi != nullptr) other = midi->GetPrevTrack(m_pTrack);
    if (other == nullptr || other == m_pTrack) {
      // A running drag and the rectangles refer to events of the removed track, so they go before
      // the view is left without one. The close is posted and not sent, because the frame would
      // otherwise destroy this view inside its own update.
      if (m_bDrag) EndNoteDrag();
      m_pTrack = nullptr;
      ClearRects();
      m_pchRects.clear();
      if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
      return;
    }
    SetDisplayedTrack(other);
    lHint = kHintRebuild;
  }
  CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

// ---- Commands

void CMidiPianoRoll::OnNextPage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* next = midi->GetNextTrack(m_pTrack)) SetDisplayedTrack(next);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiPianoRoll::OnPrevPage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* prev = midi->GetPrevTrack(m_pTrack)) SetDisplayedTrack(prev);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiPianoRoll::OnUpdateNextPage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetNextTrack(m_pTrack) != nullptr);
}

void CMidiPianoRoll::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetPrevTrack(m_pTrack) != nullptr);
}

void CMidiPianoRoll::OnDeleteTrack() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || midi->GetOperator() == nullptr) return;
  // The removal may already have switched this view to a neighbour through OnUpdate, so the track
  // pointer is not used after this call. The close is posted so that this handler can return
  // first.
  m_pTrack->OpRemove(midi->GetOperator());
  UpdateAll(kHintRebuild);
  if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

void CMidiPianoRoll::OnUpdateDeleteTrack(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pTrack != nullptr && m_pTrack->GetPart() != nullptr && m_pTrack->GetPart()->CanDeleteTrack(m_pTrack));
}

void CMidiPianoRoll::OnEditCopy() { CopyTrackToClipboard(); }

// The two commands differ in whether the clipboard takes the events over or just deletes them.
// Returns false if nothing was changed.
bool CMidiPianoRoll::CutOrDelete(bool cut) {
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_pTrack == nullptr || op == nullptr || m_timeType != MidiTimeType(1)) return false;
  op->BeginOperation(CMidiClipboard::kCutName);
  // Marks what is to be taken before the clipboard goes through the track.
  m_pTrack->SelectedToCopyAll(true);
  CMidiClipboard* clipboard = GetClipboard();
  const bool ok = cut ? clipboard->CutTrack(m_pTrack) : clipboard->DeleteFromTrack(m_pTrack);
  if (!ok) {
    // Cancelled and not finished, so a cut that fails leaves no step to undo.
    op->CancelOperation();
    return false;
  }
  // The score follows within the same operation, so one undo takes back both the MIDI change and
  // its notation.
  FollowTrackEdit(m_pTrack, op, &clipboard->GetTouchedMeasures());
  op->FinishOperation();
  UpdateAll(kHintRebuild);
  return true;
}

bool CMidiPianoRoll::OnCut() { return CutOrDelete(true); }
bool CMidiPianoRoll::OnDelete() { return CutOrDelete(false); }
void CMidiPianoRoll::OnEditCut() { OnCut(); }
void CMidiPianoRoll::OnEditDelete() { OnDelete(); }

void CMidiPianoRoll::OnEditPaste() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || m_timeType != MidiTimeType(1)) return;
  // The edit mark may be negative, and pasting then starts at 0. The views are rebuilt only if the
  // paste reports success.
  if (CMidiPerTrackView::OnPaste(std::max(0L, midi->GetEditMarkTime()))) UpdateAll(kHintRebuild);
}

void CMidiPianoRoll::OnEditSelectAll() {
  CMidi* midi = GetMidi();
  if (midi == nullptr || m_pTrack == nullptr) return;
  // The whole MIDI is unselected first, so that events selected in other tracks do not stay part
  // of the selection.
  midi->UnselectAll(true);
  m_pTrack->SelectAll(true);
  UpdateAll(kHintSelection);
}

void CMidiPianoRoll::OnUpdateHasSel(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pTrack != nullptr && m_pTrack->HasSelected()); }

void CMidiPianoRoll::OnUpdateHasSelAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pTrack != nullptr && m_pTrack->HasSelected() && m_timeType == MidiTimeType(1));
}

void CMidiPianoRoll::OnUpdateHasClipboardAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!GetClipboard()->IsEmpty() && m_timeType == MidiTimeType(1));
}

void CMidiPianoRoll::OnNoteSnap(UINT id) {
  // The base takes over the new grid first, since GetSnapGrid is read below. Without a selection
  // the command just sets the grid; with one it also snaps the selected notes to it.
  CMidiViewBase::OnNoteSnap(id);
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_pTrack == nullptr || op == nullptr || m_timeType != MidiTimeType(1) || !m_pTrack->HasSelected()) return;
  const long grid = GetSnapGrid();
  op->BeginOperation(kSnapName);
  CNoteSnapping snapping;
  snapping.m_nRoundingMode = 1;  // durations round up
  snapping.m_bDetectArythmicGroups = false;
  snapping.m_bSelectedOnly = true;
  CNoteEditOperator notes(GetMidi(), op, m_pTrack->GetCorrespondingStaff() != nullptr);
  snapping.m_pOperator = notes.Get();
  snapping.SnapBeginDuration(m_pTrack, grid, grid);
  // A MIDI-only track gets its part's instruments corrected, while a score track has its notation
  // follow the edit; here no list of touched measures is at hand, so null is passed. Both happen
  // before the operation is finished.
  if (m_pTrack->GetCorrespondingStaff() == nullptr && m_pTrack->GetPart() != nullptr)
    m_pTrack->GetPart()->CorrectInstruments(op);
  else
    FollowTrackEdit(m_pTrack, op, nullptr);
  op->FinishOperation();
  UpdateAll(kHintRebuild);
}

void CMidiPianoRoll::OnUpdateHasClipboard(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetClipboard()->IsEmpty()); }

void CMidiPianoRoll::OnEditVelocityDuration() {
  if (m_pTrack == nullptr || m_timeType != MidiTimeType(1)) return;
  if (CMidiPerTrackView::OnVelocityDuration(this)) UpdateAll(kHintRebuild);
}

void CMidiPianoRoll::OnEditPastespecial() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || m_timeType != MidiTimeType(1)) return;
  if (CMidiPerTrackView::OnPasteSpecial(std::max(0L, midi->GetEditMarkTime()), this)) UpdateAll(kHintRebuild);
}

// The instrument of the shown track for the chosen voice or channel, or null without a track or an
// instrument list. No operation is begun here.
CMidiInstrument* CMidiPianoRoll::GetSelectedInstrument() {
  CMidi* midi = GetMidi();
  CInstrumentList* list = midi != nullptr ? midi->GetInstrumentList() : nullptr;
  if (m_pTrack == nullptr || list == nullptr) return nullptr;
  return list->OpGetInstrument(midi->GetOperator(), m_pTrack, m_nVoiceOrChannel, 0, false);
}
