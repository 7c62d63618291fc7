/*
 * Shows and edits the note velocities, the tempo or one controller of a track as a graph along the
 * time axis. GenerateRects lays the part's bars out as chunks in ticks, 128 levels high with large
 * values at the top, and DrawInternal paints them zoomed. m_carried runs parallel to the chunks
 * and holds the value in force at the end of each, so it has to be reset before the chunks are
 * built for another lane. A mouse press opens an operation on the document's operator, moves edit
 * the stretch since the last point, and the release finishes the operation and broadcasts a
 * rebuild.
 */
#include "midi-ui/CMidiControllersView.h"

#include <algorithm>
#include <cmath>

#include "framework/drawing/CDC.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CStaff.h"
#include "midi-ui/MidiViewHints.h"

namespace {

// The tempo assumed ahead of the first tempo event.
const int kFirstTempoBpm = 120;
// The value drawn in a controller lane until a first event sets one: level 127 - 85 = 42.
const int kFirstValue = 85;
const COLORREF kVelocityColour = RGB(0, 170, 0);
const COLORREF kGraphColour = RGB(255, 128, 0);


int Clamp127(int v) { return std::clamp(v, 0, 127); }

}  // namespace

IMPLEMENT_DYNCREATE(CMidiControllersView, CMidiViewBase)

BEGIN_MESSAGE_MAP(CMidiControllersView, CMidiViewBase)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_COMMAND(CMidiControllersView::ID_NEXT_PAGE, OnNextPage)
  ON_UPDATE_COMMAND_UI(CMidiControllersView::ID_NEXT_PAGE, OnUpdateNextPage)
  ON_COMMAND(CMidiControllersView::ID_PREV_PAGE, OnPrevPage)
  ON_UPDATE_COMMAND_UI(CMidiControllersView::ID_PREV_PAGE, OnUpdatePrevPage)
  ON_CONTROL(CBN_SELCHANGE, CMidiControllersView::ID_CONTROLLER_COMBO, OnControllerCmbChange)
END_MESSAGE_MAP()

CMidiControllersView::CMidiControllersView() {
  // Room for the combo and the scale: DrawScale ends its lines at 70 and puts the numbers between
  // 70 and 95.
  m_leftStrip = 100;
  m_dXZoom = 0.25;
  m_dYZoom = 1.0;
  // Floor for the vertical zoom that SetupScrollSizes derives from the window height.
  m_dMinYZoom = 0.01;
  m_crBackground = RGB(255, 255, 255);
}

CMidiControllersView::~CMidiControllersView() = default;

// Picks the smallest round step that keeps scale labels at least 15 pixels apart, or 100 when none
// is large enough. For 0 to 128 on 100 pixels, 1.28 * 15 = 19.2 rounds up to 20, so the step is
// 20; for 20 to 300 it needs 42 and takes 50.
int CMidiControllersView::ScaleStep(int minValue, int maxValue, int height) {
  if (height <= 0) return 100;
  const int needed = int(std::ceil(double(maxValue - minValue) / height * 15));
  for (int step : {1, 2, 5, 10, 20, 50, 100})
    if (step >= needed) return step;
  return 100;
}

CScoreOperator* CMidiControllersView::DocumentOperator() const {
  auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
  return document != nullptr ? document->GetOperator() : nullptr;
}

// ---- Track and part

void CMidiControllersView::SetDisplayedPart(CMidiPart* part) {
  // Cleared before the base call, because OnUpdate returns at once without a track and so cannot
  // work with a track of the old part.
  m_pTrack = nullptr;
  CMidiViewBase::SetDisplayedPart(part);
  CMidi* midi = GetMidi();
  if (part == nullptr || midi == nullptr || part->GetNumTracks(false) == 0) return;
  CMidiTrack* choice = nullptr;
  // An unsplit model shows the part's track 0, a split one track 1. A split part with a single
  // track leaves the choice null, and SetDisplayedTrack then clears the title.
  if (!midi->IsSplitDone())
    choice = part->GetTrack(0);
  else if (part->GetNumTracks(false) >= 2)
    choice = part->GetTrack(1);
  SetDisplayedTrack(choice);
}

// Switches part and track together. The base version of SetDisplayedPart is named explicitly: the
// override above would choose a track itself and call back here without end. The track is stored
// after that call, and the frame then brings its other views into line.
void CMidiControllersView::SetDisplayedTrack(CMidiTrack* track) {
  m_pTrack = nullptr;
  if (track != nullptr) CMidiViewBase::SetDisplayedPart(track->GetPart());
  m_pTrack = track;
  UpdateTitle();
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViewsOnPartTrackChange(this);
}

void CMidiControllersView::UpdateTitle() {
  const CString title = m_pTrack != nullptr ? m_pTrack->GetDisplayName(false) : CString();
  if (auto* frame = dynamic_cast<CMidiBaseFrame*>(GetParentFrame())) frame->SetTitleSuffix(title);
}

// Where no next track exists the current one stays, and the update runs all the same.
void CMidiControllersView::OnNextPage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* next = midi->GetNextTrack(m_pTrack)) SetDisplayedTrack(next);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

void CMidiControllersView::OnPrevPage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* prev = midi->GetPrevTrack(m_pTrack)) SetDisplayedTrack(prev);
  OnUpdate(nullptr, kHintRebuild, nullptr);
}

// Enabled under the same conditions under which OnNextPage changes the track.
void CMidiControllersView::OnUpdateNextPage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetNextTrack(m_pTrack) != nullptr);
}

void CMidiControllersView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetPrevTrack(m_pTrack) != nullptr);
}

// Sorts the hints by how much of the lane they affect. Without a track there is nothing to
// refresh.
void CMidiControllersView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (m_pTrack == nullptr) return;
  const long hint = long(lHint);
  if (hint == kHintTrackRemoved) {
    auto* removed = dynamic_cast<CMidiTrackRemoveHint*>(pHint);
    if (removed == nullptr || removed->m_pTrack != m_pTrack) return;
    CMidi* midi = GetMidi();
    // The search starts from the track being removed, so this hint has to arrive while the model
    // can still find its neighbours. The next track is preferred, then the previous one.
    CMidiTrack* other = midi != nullptr ? midi->GetNextTrack(m_pTrack) : nullptr;
    if (other == nullptr && midi != nullptr) other = midi->GetPrevTrack(m_pTrack);
    if (other == nullptr) {
      m_pTrack = nullptr;
      // Posted rather than closed directly, so that the frame is not destroyed while the
      // document's update is still running through its views.
      if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
      return;
    }
    SetDisplayedTrack(other);
  } else if (hint == 5 || hint == 6) {
    UpdateTitle();
    return;
  } else if (hint == 1 || hint == 2) {
    CMidiViewBase::OnUpdate(pSender, lHint, pHint);
    return;
  }
  AdjustCombo();
  RecalculateAll();
  CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

// In a shared frame the snap setting belongs to the other view, and nothing happens if there is
// none; in a frame of its own the view handles it through the base.
void CMidiControllersView::OnNoteSnap(UINT id) {
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) {
    if (CMidiViewBase* other = frame->GetOtherView(this)) other->OnNoteSnap(id);
    return;
  }
  CMidiViewBase::OnNoteSnap(id);
}

// ---- The combo and the margins

int CMidiControllersView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMidiViewBase::OnCreate(lpcs) == -1) return -1;
  const CRect r(0, 0, m_leftStrip, std::max(m_topStrip, 20));
  if (!m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, ID_CONTROLLER_COMBO)) return -1;
  // The position in the list is the lane kind, so the order matters and the combo is created
  // without sorting. Controller c stands at index c + 1, which is why the code below uses
  // m_nLaneKind - 1 as the controller number: controller 7 is item 8.
  m_combo.SetItemData(m_combo.AddString("Velocity"), 255);
  m_combo.SetItemData(m_combo.AddString("Tempo"), 254);
  for (int c = 1; c <= 127; ++c) {
    CString label;
    label.Format("Controller %d", c);
    m_combo.SetItemData(m_combo.AddString(label), DWORD_PTR(c));
  }
  m_combo.SetCurSel(m_nLaneKind);
  AdjustCombo();
  return 0;
}

// Sits the combo on the lower edge of the top strip, with a height that depends on the strip's. A
// strip of 30 gives 10 to 30; a strip of 12 asks for 15, and the top is held at 0. The margins may
// be set before the window exists, hence the guard.
void CMidiControllersView::AdjustCombo() {
  if (m_combo.GetSafeHwnd() == nullptr) return;
  const int h = m_topStrip <= 16 ? 15 : m_topStrip <= 19 ? 17 : 20;
  CRect r(0, std::max(0, m_topStrip - h), m_leftStrip, m_topStrip);
  m_combo.MoveWindow(&r);
}

void CMidiControllersView::SetTopMargin(int m) {
  const int before = m_topStrip;
  CMidiViewBase::SetTopMargin(m);
  // Compares the stored margin and not the argument, so the combo moves only if the base call
  // really changed it.
  if (m_topStrip != before) AdjustCombo();
}

void CMidiControllersView::SetLeftMargin(int m) {
  const int before = m_leftStrip;
  CMidiViewBase::SetLeftMargin(m);
  if (m_leftStrip != before) AdjustCombo();
}

// Fits the 128 levels into the client height below the top strip: a client of 276 with a strip of
// 20 gives 256 / 128 = 2 pixels a level. When the window is too low for that, the earlier zoom
// stays.
void CMidiControllersView::SetupScrollSizes() {
  CMidi* midi = GetMidi();
  if (midi == nullptr) return;
  m_nTotalTicks = m_pPart != nullptr ? m_pPart->GetTotalTicks() : midi->GetTotalTicks();
  if (GetSafeHwnd() != nullptr) {
    CRect client;
    GetClientRect(&client);
    const double fit = double(client.Height() - m_topStrip) / 128.0;
    if (fit > 0) m_dYZoom = std::max(m_dMinYZoom, fit);
  }
  const CSize total(int(m_nTotalTicks * m_dXZoom), int(128 * m_dYZoom));
  const CSize line(std::max(1, int(std::ceil(m_dXZoom))), 1);
  // SetScrollSizes works on the window's scroll bars, so before the window exists the sizes are
  // just stored.
  if (m_hWnd != nullptr)
    SetScrollSizes(total, line);
  else
    m_totalSize = total, m_lineSize = line;
}

void CMidiControllersView::OnSize(UINT nType, int cx, int cy) {
  CMidiViewBase::OnSize(nType, cx, cy);
  SetupScrollSizes();
}

// Takes the combo index as the kind. Before the combo exists the call has no effect, since
// OnControllerCmbChange returns before storing anything.
void CMidiControllersView::SetLaneKind(int kind) {
  if (m_combo.GetSafeHwnd() != nullptr) m_combo.SetCurSel(kind);
  OnControllerCmbChange();
}

void CMidiControllersView::OnControllerCmbChange() {
  if (m_combo.GetSafeHwnd() == nullptr) return;
  // With nothing selected GetCurSel gives -1, which becomes 0, the velocity item.
  m_nLaneKind = std::max(0, m_combo.GetCurSel());
  // Must come before GenerateRects, because the starting values differ between lanes: 120 for the
  // tempo, 85 otherwise.
  ResetCarried();
  GenerateRects();
  Invalidate(TRUE);
}

// ---- Building the lane

CMidiMeasure* CMidiControllersView::GetMeasureForLine(CMidiSystem* bar, int) {
  // The view has a single lane, so the line number is ignored. Without a track a bar still gets
  // its chunk, but one with no measure, which is neither filled nor drawn.
  return bar != nullptr && m_pTrack != nullptr ? bar->GetMeasureByTrack(m_pTrack) : nullptr;
}

// Gives m_carried one starting value per chunk. The count comes from the present chunks or, when
// there are none, from the bars, where a multi-rest of 4 counts four times and a value of 0 once.
void CMidiControllersView::ResetCarried() {
  size_t chunks = m_lineRects.empty() ? 0 : m_lineRects[0].size();
  if (m_pPart != nullptr && chunks == 0)
    for (CMidiSystem* bar = m_pPart->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
      chunks += size_t(std::max(1, bar->GetMultiRest()));
  m_carried.assign(chunks, m_nLaneKind == kTempoLane ? kFirstTempoBpm : kFirstValue);
}

void CMidiControllersView::RecalculateAll() {
  ResetCarried();
  GenerateRects();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

// Builds the chunks in unzoomed ticks, one after another: bars of 1920 and 1440 ticks become 0 to
// 1920 and 1920 to 3360. A multi-rest repeats its bar's measure in as many chunks as it has bars.
void CMidiControllersView::GenerateRects() {
  ClearRects();
  if (m_pPart == nullptr) return;
  m_lineRects.resize(1);
  if (m_carried.empty()) ResetCarried();
  double x0 = 0;
  size_t index = 0;
  for (CMidiSystem* bar = m_pPart->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem()) {
    CMidiMeasure* m = GetMeasureForLine(bar, 0);
    const long width = bar->GetMeasureBaseDuration();
    for (int repeat = 0; repeat < std::max(1, bar->GetMultiRest()); ++repeat) {
      CMidiMeasureRect& chunk = m_lineRects[0].emplace_back(m, this);
      chunk = CRect(int(x0), 0, int(x0 + width), 128);
      // The part may have grown since m_carried was sized.
      if (index >= m_carried.size()) m_carried.push_back(m_nLaneKind == kTempoLane ? kFirstTempoBpm : kFirstValue);
      // A bar without events carries the value of the bar before.
      if (index > 0 && m_nLaneKind != kVelocityLane) m_carried[index] = m_carried[index - 1];
      // Runs after the carried value is copied, because it overwrites that entry with the chunk's
      // last event.
      if (m != nullptr) GenerateMeasureRect(chunk, m, int(index));
      x0 += double(width);
      ++index;
    }
  }
}

void CMidiControllersView::GenerateMeasureRect(CMidiMeasureRect& chunk, CMidiMeasure* m, int index) {
  chunk.Clear();
  CMidiSystem* bar = m->GetSystem();
  if (bar == nullptr) return;
  const long width = bar->GetMeasureBaseDuration();
  // Turns event times within the bar into positions within this chunk; it is not zero just for the
  // later chunks of a multi-rest. In a bar starting at 3840 with chunks of 1920, the second begins
  // at 5760, so the offset is 1920 and an event at 2000 lands at 80.
  const long offset = chunk.left - bar->GetStartTime();
  const size_t i = size_t(index);
  if (m_nLaneKind == kVelocityLane) {
    for (CMidiTrackEvent* event : m->GetEvents()) {
      auto* note = dynamic_cast<CMidiNote*>(event);
      // 0x90 is the note-on status. Notes tied to an earlier one are left out, so a tied chain
      // shows one velocity line.
      if (note == nullptr || event->GetStatus() != 0x90 || !ShowEvent(event) || note->GetPrevTiedNote() != nullptr)
        continue;
      const long x = note->GetTime(m_timeType) - offset;
      if (x < 0) continue;
      if (x >= width || note->GetDuration(m_timeType) < 1) break;
      // The rectangle spans one tick to either side of the note, which OnVelocityChange undoes by
      // adding 1. Velocity 100 gives a top of 27.
      auto* r = new CMidiControllerRect(note);
      *r = CRect(int(x - 1), 127 - Clamp127(note->GetVelocity(m_timeType)), int(x + 1), 128);
      chunk.Add(r);
    }
    return;
  }
  const bool tempo = m_nLaneKind == kTempoLane;
  // Tempo events live in the bar's tempo measure, not in the track's own, and are timed with time
  // type 0 whatever type the view shows.
  CMidiMeasure* source = tempo ? bar->GetTempoMeasure() : m;
  if (source == nullptr) return;
  long previousX = 0;
  bool any = false;
  for (CMidiTrackEvent* event : source->GetEvents()) {
    int value = 0;
    long x = 0;
    if (tempo) {
      auto* t = dynamic_cast<CMidiTempo*>(event);
      if (t == nullptr || !ShowEvent(event)) continue;
      x = event->GetTime(MidiTimeType(0)) - offset;
      if (x < 0) continue;
      // Relies on the events being in time order. An event exactly on the end of the bar still
      // belongs to the chunk.
      if (x > width) break;
      value = int(t->GetBPM());
    } else {
      auto* c = dynamic_cast<CMidiControlEvent*>(event);
      if (c == nullptr || event->GetStatus() != 0xB0 || c->GetControllerNumber() != m_nLaneKind - 1 || !ShowEvent(event))
        continue;
      x = event->GetTime(m_timeType) - offset;
      if (x < 0) continue;
      if (x > width) break;
      value = c->GetDisplayValue();
    }
    // Each rectangle is a flat stretch up to an event, drawn at the value in force before it: from
    // this chunk, else from the chunk before, else 120 for the tempo or the controller event's own
    // value. A first controller event of 64 at tick 480 thus gives 0 to 480 at level 63.
    int before = any ? m_carried[i] : (i > 0 ? m_carried[i - 1] : (tempo ? kFirstTempoBpm : value));
    const int level = tempo ? TempoLevel(before) : 127 - Clamp127(before);
    auto* r = new CMidiControllerRect(event);
    *r = CRect(int(previousX), level, int(x), level);
    chunk.Add(r);
    // What remains here after the loop is the last event's value; DrawMeasure uses it for the rest
    // of the bar and GenerateRects hands it to the next chunk.
    m_carried[i] = value;
    previousX = x;
    any = true;
  }
}

// ---- Drawing

void CMidiControllersView::DrawInternal(CDC* dc) {
  if (m_lineRects.empty() || m_lineRects[0].empty()) {
    CMidiViewBase::DrawInternal(dc);
    return;
  }
  CMidiViewBase::DrawInternal(dc);
  // Counts along with the chunks in the order GenerateRects made them, so it also picks the
  // matching entry of m_carried.
  size_t index = 0;
  for (CMidiMeasureRect& chunk : m_lineRects[0]) {
    DrawMeasure(dc, chunk.GetZoomedRect(m_dXZoom, m_dYZoom), chunk, index);
    ++index;
  }
}

void CMidiControllersView::DrawMeasure(CDC* dc, CRect r, CMidiMeasureRect& chunk, size_t index) {
  if (chunk.m_pMeasure == nullptr) return;
  if (m_nLaneKind == kVelocityLane) {
    CPen pen(PS_SOLID, 3, kVelocityColour);
    CPen* old = dc->SelectObject(&pen);
    for (CMidiRect* rect : chunk.m_rects) {
      // r is already zoomed, while the rectangles inside the chunk are in ticks from its left edge
      // and must be zoomed here.
      const int x = r.left + int(rect->left * m_dXZoom);
      dc->MoveTo(x, int(rect->top * m_dYZoom));
      dc->LineTo(x, int(rect->bottom * m_dYZoom));
    }
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while a device context has it selected.
    dc->SelectObject(old);
    return;
  }
  const bool tempo = m_nLaneKind == kTempoLane;
  const int carried = index < m_carried.size() ? m_carried[index] : kFirstValue;
  const int carriedLevel = tempo ? TempoLevel(carried) : 127 - Clamp127(carried);
  CPen pen(PS_SOLID, 3, kGraphColour);
  CPen* old = dc->SelectObject(&pen);
  auto X = [&](int x) { return r.left + int(x * m_dXZoom); };
  auto Y = [&](int y) { return int(y * m_dYZoom); };
  // No event in this bar: a flat line at the value carried in from before.
  if (chunk.m_rects.empty()) {
    dc->MoveTo(r.left, Y(carriedLevel));
    dc->LineTo(r.right, Y(carriedLevel));
  } else {
    bool first = true;
    int lastX = 0;
    for (CMidiRect* rect : chunk.m_rects) {
      // Joins the end of the previous stretch to the new level. Both have the same x, so the line
      // is an upright step.
      if (!first) dc->LineTo(X(rect->left), Y(rect->top));
      dc->MoveTo(X(rect->left), Y(rect->top));
      dc->LineTo(X(rect->right), Y(rect->top));
      lastX = rect->right;
      first = false;
    }
    // Steps to the last event's value and runs on to the bar's end. With 64 carried in and an
    // event of 100 at tick 480, the graph runs at level 63, drops to level 27 there and stays on
    // it.
    dc->LineTo(X(lastX), Y(carriedLevel));
    dc->LineTo(r.right, Y(carriedLevel));
  }
  dc->SelectObject(old);
}

void CMidiControllersView::DrawTrackHeader(CDC* dc, int top, int bottom, int) {
  dc->MoveTo(0, bottom);
  dc->LineTo(m_leftStrip - 1, bottom);
  CFont font;
  font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Liberation Sans");
  CFont* old = dc->SelectObject(&font);
  // The tempo scale spans the same 20 to 300 that InsertTempoSymbol maps the lane's height to.
  if (m_nLaneKind == kTempoLane)
    DrawScale(dc, top, bottom, 20, 300);
  else
    DrawScale(dc, top, bottom, 0, 128);
  dc->SelectObject(old);
}

void CMidiControllersView::DrawScale(CDC* dc, int top, int bottom, int minValue, int maxValue) {
  if (bottom <= top || maxValue <= minValue) return;
  const int step = ScaleStep(minValue, maxValue, bottom - top);
  // Starts at the first multiple of the step that is not below the minimum: for minimum 20 and
  // step 50 that is 50 * (69 / 50) = 50. The maximum itself gets no label.
  for (int v = step * ((minValue - 1 + step) / step); v < maxValue; v += step) {
    const int y = bottom - int(double(v - minValue) / (maxValue - minValue) * (bottom - top));
    dc->MoveTo(0, y);
    dc->LineTo(m_leftStrip - 30, y);
    CString text;
    text.Format("%d", v);
    CRect box(m_leftStrip - 30, y - 10, m_leftStrip - 5, y + 10);
    dc->DrawText(text, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}

// ---- Editing

int CMidiControllersView::ChunkAt(int x) const {
  if (m_lineRects.empty()) return -1;
  int i = 0;
  for (const CMidiMeasureRect& chunk : m_lineRects[0]) {
    if (x >= chunk.left && x < chunk.right) return i;
    ++i;
  }
  return -1;
}

// The pointer leads into m_lineRects, which GenerateRects clears, so it must not be kept across a
// rebuild.
CMidiMeasureRect* CMidiControllersView::Chunk(int index) {
  if (m_lineRects.empty() || index < 0) return nullptr;
  auto it = m_lineRects[0].begin();
  for (int i = 0; i < index && it != m_lineRects[0].end(); ++i) ++it;
  return it == m_lineRects[0].end() ? nullptr : &*it;
}

// Closes nested operations too, until the operator's depth is back at 0.
void CMidiControllersView::FinishAllOperations() {
  CScoreOperator* op = DocumentOperator();
  if (op == nullptr) return;
  while (op->GetDepth() > 0) op->FinishOperation();
}

void CMidiControllersView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_combo.GetSafeHwnd() == nullptr) return;
  CRect comboRect;
  m_combo.GetWindowRect(&comboRect);
  ScreenToClient(&comboRect);
  // Swallows clicks in the whole corner down to the combo's lower right, not just on the combo
  // itself.
  if (CRect(0, 0, comboRect.right, comboRect.bottom).PtInRect(point)) return;
  // Sizing, clicks in the margins and views in time type 0 are left to the base; no editing takes
  // place there.
  if (m_nSizingLine >= 0 || m_nSizingColumn >= 0 || m_timeType == MidiTimeType(0) || point.x <= m_leftStrip ||
      point.y <= m_topStrip) {
    CMidiViewBase::OnLButtonDown(nFlags, point);
    return;
  }
  CScoreOperator* op = DocumentOperator();
  if (m_pTrack == nullptr || !m_pTrack->IsEditable() || op == nullptr) return;
  CPoint p = ScreenToLogic(point);
  // A velocity press just opens the operation, as its change needs a stretch to sweep. Tempo and
  // controller lanes set a value at the pressed point straight away.
  if (m_nLaneKind == kVelocityLane) {
    op->BeginOperation(kVelocityOperation);
  } else if (m_nLaneKind == kTempoLane) {
    op->BeginOperation(kTempoOperation);
    // Kept for OnTempoChange, which holds a leftward drag at this height.
    m_nPressHeight = p.y;
    InsertTempoSymbol(p);
  } else {
    op->BeginOperation(kControllerOperation);
    InsertOtherSymbol(p);
  }
  m_bEditing = true;
  m_ptLastMouse = point;
  // With the capture the release arrives here even outside the window; otherwise the operation
  // could stay open.
  SetCapture();
}

void CMidiControllersView::OnMouseMove(UINT nFlags, CPoint point) {
  CMidiViewBase::OnMouseMove(nFlags, point);
  if (!m_bEditing) return;
  // The last point is kept in client coordinates and converted anew, so both ends refer to the
  // same scroll position and zoom.
  CPoint p1 = ScreenToLogic(m_ptLastMouse);
  CPoint p2 = ScreenToLogic(point);
  if (m_nLaneKind == kVelocityLane)
    OnVelocityChange(p1, p2);
  else if (m_nLaneKind == kTempoLane)
    OnTempoChange(p1, p2);
  else
    OnOtherControllerChange(p1, p2);
  m_ptLastMouse = point;
}

void CMidiControllersView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bEditing) {
    CMidiViewBase::OnLButtonUp(nFlags, point);
    return;
  }
  m_bEditing = false;
  ReleaseCapture();
  // Finished before the broadcast, so the views rebuild after the whole drag's operation is
  // complete.
  FinishAllOperations();
  UpdateAll(kHintRebuild);
}

void CMidiControllersView::OnVelocityChange(CPoint& p1, CPoint& p2) {
  // A vertical move sweeps no time, and the interpolation below would divide by zero.
  if (p1.x == p2.x) return;
  if (p1.x > p2.x) std::swap(p1, p2);
  p1.y = Clamp127(p1.y);
  p2.y = Clamp127(p2.y);
  CMidiMeasureRect* chunk = Chunk(ChunkAt(p2.x));
  CScoreOperator* op = DocumentOperator();
  if (chunk == nullptr || op == nullptr) return;
  for (CMidiRect* r : chunk->m_rects) {
    const int t = chunk->left + r->left + 1;
    if (t < p1.x || t > p2.x) continue;
    // Takes the height of the drawn line at the note. From (100, 27) to (200, 67), a note at 150
    // gets 27 + 40 * 50 / 100 = 47, so velocity 80.
    const int level = p1.y + (p2.y - p1.y) * (t - p1.x) / (p2.x - p1.x);
    if (auto* note = dynamic_cast<CMidiNote*>(r->m_pEvent)) note->OpChangeVelocity(op, Clamp127(127 - level));
    // Changes the shown line directly, so a repaint is enough during the drag and no rebuild is
    // needed.
    r->top = level;
  }
  Invalidate(FALSE);
}

// A rightward drag erases the tempo events it sweeps and rebuilds if there were any. A leftward
// drag stays at the height of the press, erases the stretch and sets the tempo at its new left
// end, so the change appears to move along.
void CMidiControllersView::OnTempoChange(CPoint& p1, CPoint& p2) {
  if (p1.x == p2.x) return;
  if (p1.x < p2.x) {
    if (UpdateTempoController(p1, p2)) UpdateAll(kHintRebuild);
    return;
  }
  p1.y = p2.y = m_nPressHeight;
  UpdateTempoController(p2, p1);
  InsertTempoSymbol(p2);
  UpdateAll(kHintRebuild);
}

void CMidiControllersView::OnOtherControllerChange(CPoint& p1, CPoint& p2) {
  if (p1.x == p2.x) return;
  // UpdateOtherController expects the left point first. It clears the stretch up to and including
  // the right end, where a new value is then set.
  CPoint& left = p1.x < p2.x ? p1 : p2;
  CPoint& right = p1.x < p2.x ? p2 : p1;
  UpdateOtherController(left, right);
  InsertOtherSymbol(right);
}

namespace {

// A lane point's time in its chunk's bar.
long TimeIn(const CMidiMeasureRect& chunk, int x) {
  if (chunk.m_pMeasure == nullptr || chunk.Width() <= 0) return 0;
  // Scales from the chunk's width to the measure's own duration: 480 into a chunk of 1920 is 480
  // in a measure of 1920 ticks, but 240 in one of 960.
  return long(double(x - chunk.left) / chunk.Width() * chunk.m_pMeasure->GetMeasureDuration());
}

}  // namespace

// Removes the tempo events from a to b, both ends included; a must be the left point. The result
// tells whether anything went, so that the caller can skip a needless rebuild.
bool CMidiControllersView::UpdateTempoController(CPoint& a, CPoint& b) {
  CScoreOperator* op = DocumentOperator();
  if (op == nullptr || m_lineRects.empty() || m_lineRects[0].empty()) return false;
  a.y = Clamp127(a.y);
  b.y = Clamp127(b.y);
  int first = ChunkAt(a.x), last = ChunkAt(b.x);
  const long from = first >= 0 ? TimeIn(*Chunk(first), a.x) : 0;
  const long to = last >= 0 ? TimeIn(*Chunk(last), b.x) : 0x7FFFFFFF;
  // Replaced by real indices only after the time limits are set, since those depend on whether the
  // point hit a chunk. A point outside leaves its side unlimited.
  if (first < 0) first = 0;
  if (last < 0) last = int(m_lineRects[0].size()) - 1;
  bool removed = false;
  for (int i = first; i <= last; ++i) {
    CMidiMeasureRect* chunk = Chunk(i);
    if (chunk == nullptr || chunk->m_pMeasure == nullptr || chunk->m_pMeasure->GetSystem() == nullptr) continue;
    CMidiMeasure* tempo = chunk->m_pMeasure->GetSystem()->GetTempoMeasure();
    if (tempo == nullptr) continue;
    // Collected first and removed afterwards, because removing would change the list being walked.
    std::vector<CMidiTrackEvent*> doomed;
    for (CMidiTrackEvent* e : tempo->GetEvents()) {
      if (dynamic_cast<CMidiTempo*>(e) == nullptr) continue;
      const long t = e->GetTime(MidiTimeType(0));
      // The limits hold in the first and last chunk; chunks between them lose their tempo events
      // entirely.
      if (i == last && t > to) break;
      if (i == first && t < from) continue;
      doomed.push_back(e);
    }
    // OpRemove stands on the left of the || so that it runs for each event even once removed is
    // true.
    for (CMidiTrackEvent* e : doomed) removed = e->OpRemove(op) || removed;
  }
  return removed;
}

void CMidiControllersView::UpdateOtherController(CPoint& a, CPoint& b) {
  CScoreOperator* op = DocumentOperator();
  if (op == nullptr || m_lineRects.empty() || m_lineRects[0].empty()) return;
  a.y = Clamp127(a.y);
  b.y = Clamp127(b.y);
  int first = ChunkAt(a.x), last = ChunkAt(b.x);
  // The left limit is exclusive here, unlike for the tempo: with 480 an event at 480 stays and one
  // at 481 goes. Hence -1 for a point outside, so that an event at tick 0 is removed too.
  const long from = first >= 0 ? TimeIn(*Chunk(first), a.x) : -1;
  const long to = last >= 0 ? TimeIn(*Chunk(last), b.x) : 0x7FFFFFFF;
  if (first < 0) first = 0;
  if (last < 0) last = int(m_lineRects[0].size()) - 1;
  for (int i = first; i <= last; ++i) {
    CMidiMeasureRect* chunk = Chunk(i);
    if (chunk == nullptr || chunk->m_pMeasure == nullptr) continue;
    std::vector<CMidiTrackEvent*> doomed;
    for (CMidiTrackEvent* e : chunk->m_pMeasure->GetEvents()) {
      auto* c = dynamic_cast<CMidiControlEvent*>(e);
      if (c == nullptr || c->GetControllerNumber() != m_nLaneKind - 1) continue;
      const long t = e->GetTime(m_timeType);
      if (i == last && t > to) break;
      if (i == first && t <= from) continue;
      doomed.push_back(e);
    }
    for (CMidiTrackEvent* e : doomed) e->OpRemove(op);
  }
}

// Asks for an exact tick. Stopping past the measure's end relies on events in time order.
CMidiTempo* CMidiControllersView::FindTempoEvent(CMidiMeasure* m, long t) {
  if (m == nullptr) return nullptr;
  for (CMidiTrackEvent* e : m->GetEvents()) {
    const long time = e->GetTime(MidiTimeType(0));
    if (time > m->GetMeasureDuration()) break;
    if (time == t)
      if (auto* tempo = dynamic_cast<CMidiTempo*>(e)) return tempo;
  }
  return nullptr;
}

CMidiControlEvent* CMidiControllersView::FindOtherEvent(CMidiMeasure* m, long t) {
  if (m == nullptr) return nullptr;
  for (CMidiTrackEvent* e : m->GetEvents())
    if (e->GetStatus() == 0xB0 && e->GetTime(m_timeType) == t)
      if (auto* c = dynamic_cast<CMidiControlEvent*>(e)) return c;
  return nullptr;
}

void CMidiControllersView::InsertTempoSymbol(CPoint& p) {
  p.y = Clamp127(p.y);
  CMidiMeasureRect* chunk = Chunk(ChunkAt(p.x));
  CScoreOperator* op = DocumentOperator();
  if (chunk == nullptr || chunk->m_pMeasure == nullptr || op == nullptr) return;
  CMidiSystem* bar = chunk->m_pMeasure->GetSystem();
  // A chunk of a multi-rest stands for several bars in one, so no event is inserted there.
  if (bar == nullptr || bar->GetMultiRest() > 1) return;
  // Maps the height to 20 to 300 bpm: level 127 gives 20, level 0 gives 300, and level 64 gives 63
  // * 280 / 127 + 20 = 158.
  const long bpm = (127 - p.y) * 280 / 127 + 20;
  const long t = p.x - chunk->left;
  CMidiMeasure* tempoMeasure = bar->GetTempoMeasure();
  // A tempo already on this tick is changed instead of getting a second one beside it.
  if (CMidiTempo* there = FindTempoEvent(tempoMeasure, t))
    there->OpChangeTempo(op, CMidiTempo::BPMToMidiTempo(bpm));
  else if (tempoMeasure != nullptr)
    CMidiTempo::OpInsert(op, tempoMeasure, t, CMidiTempo::BPMToMidiTempo(bpm));
  // Comes last, because a rebuild clears the chunks that the pointer above leads into.
  UpdateAll(kHintRebuild);
}

void CMidiControllersView::InsertOtherSymbol(CPoint& p) {
  p.y = Clamp127(p.y);
  CMidiMeasureRect* chunk = Chunk(ChunkAt(p.x));
  CScoreOperator* op = DocumentOperator();
  CMidi* midi = GetMidi();
  if (chunk == nullptr || chunk->m_pMeasure == nullptr || op == nullptr || midi == nullptr) return;
  CMidiMeasure* m = chunk->m_pMeasure;
  CMidiSystem* bar = m->GetSystem();
  if (bar == nullptr || bar->GetMultiRest() > 1) return;
  const long t = long(double(m->GetMeasureDuration()) * (p.x - chunk->left) / std::max<LONG>(1, chunk->Width()));
  const int controller = m_nLaneKind - 1;
  int value = (127 - p.y) & 0x7F;
  // Controllers 0 to 31 carry the upper seven bits of a 14-bit value in MIDI, so the level moves
  // up by seven bits: level 27 is 100 and becomes 12800.
  if (controller < 32) value <<= 7;
  CMidiTrack* track = m->GetTrack();
  CMidiInstrument* instrument = track != nullptr ? track->GetDefaultInstrumentForTrack() : nullptr;
  // When the frame's other view is a piano roll, the instrument of its selected voice takes
  // precedence over the track's default, provided the track has a staff and the staff has such an
  // instrument.
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame()))
    if (auto* roll = dynamic_cast<CMidiPianoRoll*>(frame->GetOtherView(this)))
      if (track != nullptr && track->GetCorrespondingStaff() != nullptr)
        if (CMidiInstrument* chosen = track->GetCorrespondingStaff()->GetInstrument(roll->GetSelectedVoiceOrChannel() % 4))
          instrument = chosen;
  auto apply = [&](CMidiInstrument* with) {
    if (CMidiControlEvent* there = FindOtherEvent(m, t))
      there->OpChangeControl(op, controller, value);
    else
      CMidiControlEvent::OpInsert(op, m, with, t, controller, value);
  };
  CStaff* staff = track != nullptr ? track->GetCorrespondingStaff() : nullptr;
  // With no instrument found, a track with a staff goes through the instruments of its four
  // voices; without a staff, null is passed on.
  if (instrument == nullptr && staff != nullptr) {
    for (int voice = 0; voice < 4; ++voice) apply(staff->GetInstrument(voice));
  } else {
    apply(instrument);
  }
  // Precedes the broadcast, so views that rebuild read the model after the assignment is updated.
  midi->UpdateInstrumentAssignment();
  UpdateAll(kHintRebuild);
}
