#include "midi-ui/CMidiPianoRoll.h"

#include "midi-ui/CMidiFrame.h"

#include <algorithm>
#include <cstdio>

#include "framework/drawing/CDC.h"
#include "framework/windows/CScrollBar.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"

IMPLEMENT_DYNCREATE(CMidiPianoRoll, CMidiViewBase)

CMidiPianoRoll::CMidiPianoRoll() {
  SetStrips(m_topStrip, 100);
  m_dXZoom = 0.25;
  m_dYZoom = 0.1;
  m_dMinYZoom = 0.02;
}

CMidiMeasure* CMidiPianoRoll::GetMeasureForLine(CMidiSystem* bar, int) {
  return bar != nullptr && m_pTrack != nullptr ? bar->GetMeasureByTrack(m_pTrack) : nullptr;
}

void CMidiPianoRoll::GenerateRects() {
  ClearRects();
  if (m_pPart == nullptr || m_pTrack == nullptr) return;
  m_lineRects.resize(1);
  long x0 = 0;
  for (CMidiSystem* bar = m_pPart->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem()) {
    CMidiMeasure* m = GetMeasureForLine(bar, 0);
    for (int repeat = 0; repeat < std::max(1, bar->GetMultiRest()); ++repeat) {
      const long width = bar->GetMeasureBaseDuration();
      CMidiMeasureRect& chunk = m_lineRects[0].emplace_back(m, this);
      chunk = CRect(int(x0), 0, int(x0 + width), kRowHeight * kPitchCount);
      chunk.m_bDrawFrames = 1;
      // The notes lie in the first chunk of a bar.
      if (m != nullptr && repeat == 0)
        for (CMidiTrackEvent* event : m->GetEvents()) {
          auto* note = dynamic_cast<CMidiNote*>(event);
          if (note == nullptr || !ShowEvent(note)) continue;
          const int pitch = std::clamp(note->GetPitch(), 0, 127);
          const int top = GetLogicYPosForPitch(pitch);
          const int h = std::max(note->GetVelocity(m_timeType) * kRowHeight / 127, 6);
          auto* r = new CMidiRect(note);
          const long start = note->GetTime(m_timeType);
          *r = CRect(int(start), top + kRowHeight / 2 - h / 2, int(start + note->GetDuration(m_timeType)),
                     top + kRowHeight / 2 + h / 2);
          chunk.Add(r);
        }
      x0 += width;
    }
  }
}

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

void CMidiPianoRoll::DrawTrackHeader(CDC* dc, int y0, int y1, int line) {
  static const bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  const int pitch = 127 - line;
  CRect key(0, y0, m_leftStrip, y1);
  dc->FillSolidRect(&key, kBlack[pitch % 12] ? 0x303030 : 0xFFFFFF);
  if (pitch % 12 != 0 || y1 - y0 < 6) return;
  char name[16];
  snprintf(name, sizeof name, "C%d", pitch / 12 - 1);
  CRect text(2, y0, m_leftStrip - 4, y1);
  dc->DrawText(name, -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

CString CMidiPianoRoll::GetToolTipForRect(CMidiRect* r) {
  auto* note = r != nullptr ? dynamic_cast<CMidiNote*>(r->m_pEvent) : nullptr;
  if (note == nullptr) return CString();
  static const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  CString text;
  text.Format("%s%d (%d)", kNames[note->GetPitch() % 12], note->GetPitch() / 12 - 1, note->GetVelocity(m_timeType));
  return text;
}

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

void CMidiPianoRoll::SetDisplayedTrack(CMidiTrack* track) {
  if (track == m_pTrack) return;
  m_pTrack = nullptr;
  if (track != nullptr) CMidiViewBase::SetDisplayedPart(track->GetPart());
  m_pTrack = track;
  UpdateTitle();
  if (auto* frame = dynamic_cast<CMidiFrame*>(GetParentFrame())) frame->SyncMidiViewsOnPartTrackChange(this);
  if (m_pTrack != nullptr) AutoViewSetup();
}

void CMidiPianoRoll::AutoViewSetup() {
  m_pTrack->UpdateMinMaxPitch();
  int low = m_pTrack->GetMinPitch(), high = m_pTrack->GetMaxPitch();
  if (low < 0 || high < 0) low = 48, high = 72;
  low = std::clamp(low, 0, 127);
  high = std::clamp(high, low, 127);
  if (m_hWnd == nullptr) return;
  const CRect data = GetDataRect();
  if (data.Height() <= 0) return;
  const double y = double(data.Height()) / std::min(32768, (high - low) * kRowHeight + 512);
  Zoom(m_dXZoom, y, data.CenterPoint());
  OnVScroll2(SB_THUMBTRACK, std::max(0, int(((127 - high) - 0.5) * kRowHeight * m_dYZoom)));
}

void CMidiPianoRoll::UpdateTitle() {
  CString title = m_pTrack != nullptr ? m_pTrack->GetDisplayName(false) : CString();
  if (auto* frame = dynamic_cast<CMidiBaseFrame*>(GetParentFrame())) frame->SetTitleSuffix(title);
}
