/*
 * Lays out each track's lyrics as a row of syllables with x positions and paints them for a
 * playback time. Rebuild loads the preferences, makes the font and refills m_lines, in that order,
 * since the widths are measured with that font and the joiner setting. Play-time hints reach
 * OnUpdate, which stores the time and calls DrawForTime; OnDraw repaints the stored time.
 * DrawForTime gets the x and the current syllable from FindPosForTime, derives the scroll offsets,
 * then draws the ball and the text. The option commands write a preference and call Rebuild.
 */
#include "midi-ui/CMidiKaraokeView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CClientDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/foundation/AfxState.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "playback/state/CPlayHints.h"
#include "score-model/structure/CPlaybackOrder.h"
#include "services/CGProperties.h"
#include "services/CQZColorDlg.h"
#include "midi-ui/MidiViewHints.h"

namespace {

// The preferences of the view.
const UINT kPrefBackground = 1445;
const UINT kPrefCurrent = 1446;
const UINT kPrefText = 1447;
const UINT kPrefJoiners = 1448;
const UINT kPrefScrollMode = 1449;
const UINT kPrefBallFrequency = 1451;
const UINT kPrefTextSize = 1452;
const UINT kPrefBallImage = 1453;

// Rebuild reads a stored size of 0 to 4 as an index into this table, so 2 gives 40; another value
// is taken as the size itself.
const int kTextSizes[] = {20, 30, 40, 50, 60};
const int kBallFrequencies[] = {1, 2, 4};
// The width of a bar without lyrics.
const int kEmptyBarWidth = 100;


const UINT kPlayOnOff = 32869;
const UINT kRewind = 32871;

// A COLORREF holds red in its lowest byte, then green, then blue, so shifts of 0, 8 and 16 pick
// them.
int Channel(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

// From the background towards the text colour as the centre x goes from 0
// to the ball column.
COLORREF Blend(COLORREF background, COLORREF text, int centre, int column) {
  // The column is 0 in a client narrower than 10 pixels, and the division below could not take
  // that.
  if (centre <= 0 || column <= 0) return background;
  int rgb[3];
  for (int k = 0; k < 3; ++k) {
    const int b = Channel(background, 8 * k);
    const int t = Channel(text, 8 * k);
    // With background 255, text 64, centre 20 and column 80 the channel is 255 - 191 * 20 / 80 =
    // 208, a quarter of the way to the text.
    rgb[k] = (b + (t - b) * centre / column) & 0xFF;
  }
  return RGB(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

// ---- CTimePosData

CTimePosData::const_iterator CTimePosData::FindLowerBound(long t) const {
  // upper_bound gives the first time above t, so the entry before it is the latest one not above
  // t: with times 0, 480 and 960, both 480 and 500 find 480.
  if (empty()) return end();
  auto it = upper_bound(t);
  if (it == begin()) return begin();
  return std::prev(it);
}

int CTimePosData::GetMinVal(long t) const {
  auto it = FindLowerBound(t);
  return it == end() ? 0 : it->second;
}

int CTimePosData::GetNextVal(long t) const {
  if (empty()) return 0;
  auto it = lower_bound(t);
  if (it == end()) return std::prev(end())->second;
  return it->second;
}

// An entry at t itself moves too, and the distances between the later entries stay as they were.
void CTimePosData::Shift(long t, int dx) {
  for (auto it = lower_bound(t); it != end(); ++it) it->second += dx;
}

// ---- CKaraokeLine

int CKaraokeLine::FindPosForTime(long time, bool update) {
  const int n = int(m_positions.size());
  if (n < 1) return 0;
  // The search starts at the index of the last update, so steady playback needs few steps. The
  // clamp brings -1 and the count, both possible in m_nCurrent, back onto a syllable.
  int i = std::clamp(m_nCurrent, 0, n - 1);
  while (i >= 0 && time < m_positions[size_t(i)].GetStart()) --i;
  while (i >= 0 && i + 1 < n && m_positions[size_t(i + 1)].GetStart() <= time) ++i;
  // Before the first syllable the x moves by one a tick: with a left of 0 at tick 480, time 400
  // gives -80.
  if (i < 0) {
    if (update) m_nCurrent = -1;
    const CKaraokePos& first = m_positions.front();
    return int(first.m_nLeft - (first.GetStart() - time));
  }
  const CKaraokePos& last = m_positions.back();
  // A last syllable without a duration has no end and stays the current one.
  if (i == n - 1 && last.GetDuration() > 0 && time >= last.GetStart() + last.GetDuration()) i = n;
  const int k = std::min(n - 1, i);
  const long x0 = m_positions[size_t(k)].m_nLeft;
  const long t0 = m_positions[size_t(k)].GetStart();
  long t1, x1;
  if (k + 1 < n) {
    t1 = m_positions[size_t(k + 1)].GetStart();
    x1 = m_positions[size_t(k + 1)].m_nLeft;
  } else {
    // Past the end the last syllable's slope goes on: left 100, right 160, start 480 and duration
    // 240 give 190 at time 840.
    t1 = t0 + last.GetDuration();
    x1 = last.m_nRight;
  }
  if (update) m_nCurrent = i;
  // A last syllable of no duration makes both times equal, which would divide by zero.
  if (t1 == t0) return int(x0);
  return int(x0 + (x1 - x0) * (time - t0) / (t1 - t0));
}

// ---- CMidiKaraokeView

IMPLEMENT_DYNCREATE(CMidiKaraokeView, CMidiScrView)

BEGIN_MESSAGE_MAP(CMidiKaraokeView, CMidiScrView)
  ON_WM_ERASEBKGND()
  ON_WM_KEYDOWN()
  ON_COMMAND_RANGE(CMidiKaraokeView::ID_COLOR_BACKGROUND, CMidiKaraokeView::ID_COLOR_TEXT, OnOptionsColor)
  ON_COMMAND_RANGE(CMidiKaraokeView::ID_TEXTSIZE_FIRST, CMidiKaraokeView::ID_TEXTSIZE_LAST, OnOptionsTextsize)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(CMidiKaraokeView::ID_TEXTSIZE_FIRST), UINT(CMidiKaraokeView::ID_TEXTSIZE_LAST),
   AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &CMidiKaraokeView::OnUpdateOptionsTextsize)},
  ON_COMMAND_RANGE(CMidiKaraokeView::ID_BALL_FIRST, CMidiKaraokeView::ID_BALL_LAST, OnOptionsBallfrequency)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(CMidiKaraokeView::ID_BALL_FIRST), UINT(CMidiKaraokeView::ID_BALL_LAST),
   AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &CMidiKaraokeView::OnUpdateOptionsBallfrequency)},
  ON_COMMAND_RANGE(CMidiKaraokeView::ID_SCROLL_CONTINUOUS, CMidiKaraokeView::ID_SCROLL_PAGES, OnOptionsScrollMode)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(CMidiKaraokeView::ID_SCROLL_CONTINUOUS),
   UINT(CMidiKaraokeView::ID_SCROLL_PAGES), AfxSigCmdUI,
   AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &CMidiKaraokeView::OnUpdateOptionsScrollMode)},
  ON_COMMAND(CMidiKaraokeView::ID_SHOW_JOINERS, OnShowDashesAndUnderlines)
  ON_UPDATE_COMMAND_UI(CMidiKaraokeView::ID_SHOW_JOINERS, OnUpdateShowDashesAndUnderlines)
END_MESSAGE_MAP()

CMidiKaraokeView::CMidiKaraokeView() = default;
CMidiKaraokeView::~CMidiKaraokeView() = default;

void CMidiKaraokeView::Rebuild() {
  m_bAlignedPages = g_Properties->GetPropertyValue_int(kPrefScrollMode) != 0;
  m_bShowJoiners = g_Properties->GetPropertyValue_bool(kPrefJoiners);
  m_crBackground = COLORREF(g_Properties->GetPropertyValue_dword(kPrefBackground));
  m_crText = COLORREF(g_Properties->GetPropertyValue_dword(kPrefText));
  m_crCurrent = COLORREF(g_Properties->GetPropertyValue_dword(kPrefCurrent));
  m_nBallImage = g_Properties->GetPropertyValue_int(kPrefBallImage);
  const int frequency = g_Properties->GetPropertyValue_int(kPrefBallFrequency);
  // Indices 0 to 2 select from the table; other values are the frequency itself.
  m_nBallFrequency = frequency >= 0 && frequency < 3 ? kBallFrequencies[frequency] : frequency;
  // A frequency of 0 or below would divide by zero: the ball keeps quarters.
  if (m_nBallFrequency <= 0) m_nBallFrequency = 1;
  const int size = g_Properties->GetPropertyValue_int(kPrefTextSize);
  const int points = size >= 0 && size < 5 ? kTextSizes[size] : size;
  // Replacing m_pFont deletes the old font, so whoever selects it into a DC must select the former
  // one back before returning, as PrepareLine and DrawForTime do.
  if (points != m_nTextSize || m_pFont == nullptr) {
    m_nTextSize = std::max(1, points);
    m_pFont = std::make_unique<CFont>();
    m_pFont->CreateFont(m_nTextSize, 0, 0, 0, 400, FALSE, FALSE, FALSE, 1, 4, 0, 0, 0, "Times New Roman");
  }
  if (m_bAlignedPages)
    PrepareAlignedLines();
  else
    PrepareLines();
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CMidiKaraokeView::ChangeFontSize(int size) {
  // The null test lets a first call through even when the size equals the default, so that a font
  // gets made.
  if (size == m_nTextSize && m_pFont != nullptr) return;
  g_Properties->SetPropertyValue_int(kPrefTextSize, size);
  Rebuild();
}

void CMidiKaraokeView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  if (long(lHint) == kHintRebuild) {
    Rebuild();
    return;
  }
  if (long(lHint) != kHintPlayTime) return;
  auto* time = dynamic_cast<CPlayTimeHint*>(pHint);
  if (time == nullptr || time->m_nPlayTime < 0 || time->m_nPlayTime == m_nCurrentTime) return;
  m_nCurrentTime = time->m_nPlayTime;
  // The time is kept even without a window, so a later paint starts from it.
  if (GetSafeHwnd() == nullptr) return;
  // Drawing straight to the client area lets the ball and text follow the hint without waiting for
  // a WM_PAINT.
  CClientDC dc(this);
  DrawForTime(&dc, m_nCurrentTime);
}

void CMidiKaraokeView::OnDraw(CDC* pDC) {
  ++m_nPainted;
  DrawForTime(pDC, m_nCurrentTime);
}

BOOL CMidiKaraokeView::OnEraseBkgnd(CDC* pDC) {
  if (pDC == nullptr) return FALSE;
  CRect client;
  GetClientRect(&client);
  // DrawForTime starts with the same fill; returning TRUE tells Windows that the background is
  // done.
  pDC->FillSolidRect(&client, m_crBackground);
  return TRUE;
}

void CMidiKaraokeView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  UINT command = 0;
  if (nChar == 0x20) command = kPlayOnOff;
  if (nChar == 0xBC) command = kRewind;
  if (command == 0) {
    CMidiScrView::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  // The view sends the command to itself, so it is routed like one from a menu.
  SendMessage(WM_COMMAND, command);
}

CString CMidiKaraokeView::GetSyllable(const CMidiSyllabe& syllable) const {
  CString text = syllable.GetText();
  if (text == "_") text.Empty();
  if (m_bShowJoiners && syllable.GetSeparator() != '_') text += syllable.GetSeparator();
  return text;
}

CKaraokeLine* CMidiKaraokeView::FindLine(const CMidiTrack* track) {
  // Filler lines made by AddLine have a null track, so a null argument must not match them.
  for (CKaraokeLine& line : m_lines)
    if (line.m_pTrack == track && track != nullptr) return &line;
  return nullptr;
}

// The track must not be null. The returned pointer holds only until the next call, because resize
// and insert can move the vector's storage.
CKaraokeLine* CMidiKaraokeView::AddLine(CMidiTrack* track) {
  if (CKaraokeLine* found = FindLine(track)) return found;
  const int n = std::max(0, track->GetAbsTrackNo());
  // The vector is padded with trackless lines up to place n, and the insertion pushes the filler
  // there one place on. Adding track 0 to an empty vector leaves its line and one filler, so code
  // that walks m_lines has to expect lines without a track.
  if (int(m_lines.size()) < n + 1) m_lines.resize(size_t(n) + 1);
  m_lines.insert(m_lines.begin() + n, CKaraokeLine(track));
  return &m_lines[size_t(n)];
}

// Fills the line bar by bar, with x running on across the bars. With a playback order, a bar that
// is played twice is laid out twice, each time at its own start and with the verse of that pass;
// without one the bars follow each other once, with the first verse.
void CMidiKaraokeView::PrepareLine(CKaraokeLine* line, CPlaybackOrder* order) {
  if (line == nullptr || line->m_pTrack == nullptr) return;
  line->m_positions.clear();
  CMidiPart* part = line->m_pTrack->GetPart();
  if (part == nullptr) return;
  // Text is measured only when there is a window; without one the syllables get a width of 0 but
  // keep their times.
  CClientDC* dc = GetSafeHwnd() != nullptr ? new CClientDC(this) : nullptr;
  CFont* old = dc != nullptr && m_pFont != nullptr ? dc->SelectObject(m_pFont.get()) : nullptr;
  int x = 0;
  int height = 0;
  int entry = 0;
  CMidiSystem* bar = order != nullptr ? order->GetMidiSystem(0) : part->GetFirstSystem();
  while (bar != nullptr || (order != nullptr && entry < order->GetSize())) {
    long start = 0;
    int verse = 0;
    if (order != nullptr) {
      bar = order->GetMidiSystem(entry);
      start = order->GetTimeForSystem(entry);
      verse = order->GetAt(entry).m_nPass;
    } else {
      start = bar->GetStartTime();
    }
    CMidiMeasure* measure = bar != nullptr ? bar->GetMeasureByTrack(line->m_pTrack) : nullptr;
    // A bar that repeats the last one takes its lyrics from the bar before, back through a whole
    // run of such bars, while start stays that of the bar being played.
    while (measure != nullptr && measure->IsRepeatLastMeasure() && measure->GetPrevMeasure() != nullptr)
      measure = measure->GetPrevMeasure();
    if (measure != nullptr) {
      const std::list<std::vector<CMidiSyllabe>> lyrics = measure->GetMeasureLyrics();
      if (lyrics.empty()) {
        // The textless position lasts the whole bar, so FindPosForTime can move steadily across
        // bars without lyrics.
        CMidiSyllabe empty(start, measure->GetMeasureDuration(), CString(), ' ', verse);
        line->m_positions.emplace_back(empty, x, x + kEmptyBarWidth);
        x += kEmptyBarWidth;
      }
      for (const std::vector<CMidiSyllabe>& group : lyrics) {
        // A pass beyond the last verse sings the last one: verse 2 in a group of two takes index
        // 1. An empty group gives -1 and is skipped.
        const int v = std::min(verse, int(group.size()) - 1);
        if (v < 0) continue;
        CMidiSyllabe copy(group[size_t(v)].GetStart() + start, group[size_t(v)].GetDuration(), group[size_t(v)]);
        CString text = GetSyllable(copy);
        // The blank is measured with the text and so parts the words; syllables joined by '-'
        // touch the next one.
        if (copy.GetSeparator() != '-') text += " ";
        copy.SetText(text);
        CSize extent(0, 0);
        if (dc != nullptr) extent = dc->GetTextExtent(text);
        height = std::max(height, int(extent.cy));
        line->m_positions.emplace_back(copy, x, x + int(extent.cx));
        x += int(extent.cx);
      }
    }
    if (order != nullptr) {
      // The loop has to end here after the last entry, because bar is still non-null and would
      // keep the condition true.
      if (++entry >= order->GetSize()) break;
    } else {
      bar = part->GetNextSystem(bar);
    }
  }
  // A track without lyrics has no line to show.
  bool sung = false;
  for (const CKaraokePos& p : line->m_positions) sung = sung || !p.GetText().IsEmpty();
  // The height of 0 is what DrawForTime tests to leave the line out.
  line->m_nHeight = sung ? height : 0;
  line->m_nWidth = x;
  if (dc != nullptr) {
    if (old != nullptr) dc->SelectObject(old);
    delete dc;
  }
}

void CMidiKaraokeView::PrepareLines(CMidiPart* part) {
  if (part == nullptr) return;
  // One order serves all tracks of the part, so their lines unfold repeats alike; it is freed on
  // return.
  std::unique_ptr<CPlaybackOrder> order(part->GetPlaybackOrder());
  for (int i = 0; i < part->GetNumTracks(false); ++i) PrepareLine(AddLine(part->GetTrack(unsigned(i))), order.get());
}

void CMidiKaraokeView::PrepareLines() {
  CMidi* midi = GetMidi();
  if (midi == nullptr) return;
  for (int i = 0; i < midi->GetNumParts(); ++i) PrepareLines(midi->GetPart(i));
}

// Moves the lines of PrepareLines apart until equal times share an x. The first pass collects in
// map, for each start and end time, the largest x that a line needs there; the second gives those
// places to the syllables. The values in map must never fall as time goes on, which is what the
// shifts keep up.
void CMidiKaraokeView::PrepareAlignedLines() {
  if (GetMidi() == nullptr) return;
  PrepareLines();
  CTimePosData map;
  for (CKaraokeLine& line : m_lines) {
    for (size_t i = 1; i < line.m_positions.size(); ++i) {
      const CKaraokePos& p = line.m_positions[i];
      const long t = p.GetStart();
      // With map {480: 100, 960: 180}, a syllable at 480 with left 130 gets x 130. The next value
      // is 100, so d is 30 and the entries from 480 on become 130 and 210.
      const int x = std::max(p.m_nLeft, map.GetMinVal(t));
      int d = x - map.GetNextVal(t);
      if (d > 0) map.Shift(t, d);
      map[t] = x;
      if (p.GetDuration() > 0) {
        const long t2 = t + p.GetDuration();
        // The end time reserves room for the text in the same way: width 60 and duration 240 ask
        // for 190 at time 720, which lies below the 210 at 960, so nothing moves.
        const int x2 = std::max(x + (p.m_nRight - p.m_nLeft), map.GetMinVal(t2));
        d = x2 - map.GetNextVal(t2);
        if (d > 0) map.Shift(t2, d);
        map[t2] = x2;
      }
    }
  }
  if (map.empty()) return;
  for (CKaraokeLine& line : m_lines) {
    for (size_t i = 1; i < line.m_positions.size(); ++i) {
      CKaraokePos& p = line.m_positions[i];
      const int w = p.m_nRight - p.m_nLeft;
      // The first pass entered each of these starts, so the lookup adds no new entry.
      p.m_nLeft = std::max(p.m_nLeft, map[p.GetStart()]);
      p.m_nRight = p.GetDuration() > 0 ? std::max(p.m_nLeft + w, map.GetMinVal(p.GetStart() + p.GetDuration()))
                                       : p.m_nLeft + w;
    }
  }
}

void CMidiKaraokeView::DrawForTime(CDC* dc, long time) {
  if (dc == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  dc->FillSolidRect(&client, m_crBackground);
  CFont* oldFont = m_pFont != nullptr ? dc->SelectObject(m_pFont.get()) : nullptr;
  dc->SetBkColor(m_crBackground);
  if (GetMidi() == nullptr) {
    if (oldFont != nullptr) dc->SelectObject(oldFont);
    return;
  }
  int column = width / 10;
  if (!m_bAlignedPages) {
    // FindPosForTime also sets m_nCurrent, on which the drawing below depends. In a client 800
    // wide the column is 80, so x 500 gives offset 420 and lands on the column.
    for (CKaraokeLine& line : m_lines) line.m_nOffset = line.FindPosForTime(time, true) - column;
  } else {
    long sum = 0;
    int count = 0;
    for (CKaraokeLine& line : m_lines) {
      if (line.m_pTrack == nullptr || line.m_nHeight <= 0) continue;
      sum += line.FindPosForTime(time, true);
      ++count;
    }
    // The aligned lines share one scroll position, taken from the mean of their x.
    const int m = count > 0 ? int((sum - 1) / count) : -1;
    const int page = std::max(1, width - column);
    // Goes back by pages, at most to -column, and then forward until the x is within the page; the
    // second loop decides where both apply. With width 800, offset -80 and m 700, the x would lie
    // at 780, beyond the page of 720, so the offset becomes 640 and the ball stands at 60.
    while (m_nScrollOffset > -column && m - m_nScrollOffset < column)
      m_nScrollOffset = std::max(-column, m_nScrollOffset - page);
    while (m - m_nScrollOffset > page) m_nScrollOffset += page;
    for (CKaraokeLine& line : m_lines) line.m_nOffset = m_nScrollOffset;
    column = m - m_nScrollOffset;
  }
  DrawBall(dc, CRect(column, 0, column + kBallSize, height / 3), time);
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  int y = height / 3;
  for (CKaraokeLine& line : m_lines) {
    if (line.m_pTrack == nullptr || line.m_nHeight <= 0) continue;
    const int offset = line.m_nOffset;
    const int n = int(line.m_positions.size());
    const int c = line.m_nCurrent;
    auto draw = [&](const CKaraokePos& p, COLORREF colour) {
      if (p.GetText().IsEmpty()) return;
      dc->SetTextColor(colour);
      dc->TextOut(p.m_nLeft - offset, y, p.GetText(), p.GetText().GetLength());
    };
    // At -1 or at the count there is no current syllable, and one of the two loops below takes the
    // whole line.
    if (c >= 0 && c < n) draw(line.m_positions[size_t(c)], m_crCurrent);
    for (int i = std::min(c, n) - 1; i >= 0; --i) {
      const CKaraokePos& p = line.m_positions[size_t(i)];
      // Positions run from left to right, so the first one out of sight ends the walk; the loop
      // below does the same at the right edge.
      if (p.m_nRight - offset < client.left) break;
      draw(p, Blend(m_crBackground, m_crText, (p.m_nLeft + p.m_nRight) / 2 - offset, column));
    }
    for (int i = std::max(c + 1, 0); i < n; ++i) {
      const CKaraokePos& p = line.m_positions[size_t(i)];
      if (p.m_nLeft - offset > client.right) break;
      draw(p, m_crText);
    }
    y += line.m_nHeight;
  }
  dc->SetTextColor(oldColour);
  if (oldFont != nullptr) dc->SelectObject(oldFont);
}

void CMidiKaraokeView::DrawBall(CDC* dc, const CRect& rect, long time) {
  CMidi* midi = GetMidi();
  const long division = midi != nullptr ? midi->GetDivision() : 120;
  const long step = std::max(1L, division / m_nBallFrequency);
  const double angle = double(time) * (M_PI / 2) / double(step);
  const int h = rect.Height() - kBallSize;
  // The ball is lowest where the sine is 0 and highest where it is 1 or -1. With division 480 and
  // frequency 1 it is down at time 0, up at 480 and down again at 960.
  const int top = rect.top + h - int(std::trunc(std::fabs(std::sin(angle)) * h));
  // The ball is drawn: one in the colour of the sung syllable, the other
  // (odd selectors) in the text's colour with a light rim.
  const bool second = (m_nBallImage % 2) != 0;
  CBrush fill(second ? m_crText : m_crCurrent);
  CPen rim(PS_SOLID, 2, second ? RGB(255, 255, 255) : m_crText);
  CBrush* oldBrush = dc->SelectObject(&fill);
  CPen* oldPen = dc->SelectObject(&rim);
  // The inset of 1 leaves room for the rim, whose width of 2 is centred on the outline.
  dc->Ellipse(rect.left + 1, top + 1, rect.left + kBallSize - 1, top + kBallSize - 1);
  // The former pen and brush must be back in the DC before rim and fill are destroyed on return.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  m_ptLastBall = CPoint(rect.left, top);
}

// ---- Commands

void CMidiKaraokeView::OnOptionsColor(UINT id) {
  const UINT pref = id == ID_COLOR_BACKGROUND ? kPrefBackground : id == ID_COLOR_CURRENT ? kPrefCurrent : kPrefText;
  CQZColorDlg dialog(COLORREF(g_Properties->GetPropertyValue_dword(pref)), 0, this);
  if (dialog.DoModal() != IDOK) return;
  g_Properties->SetPropertyValue_dword(pref, DWORD(dialog.GetColor()));
  Rebuild();
}

void CMidiKaraokeView::OnOptionsTextsize(UINT id) {
  // The ids run from large to small and the table from small to large: 57394 gives index 4, which
  // is 60.
  const int index = int(ID_TEXTSIZE_LAST - id);
  g_Properties->SetPropertyValue_int(kPrefTextSize, index);
  Rebuild();
}

void CMidiKaraokeView::OnUpdateOptionsTextsize(CCmdUI* pCmdUI) {
  // Sizes are compared, not indices, so a size outside the table checks no item.
  pCmdUI->SetCheck(kTextSizes[ID_TEXTSIZE_LAST - pCmdUI->m_nID] == m_nTextSize ? 1 : 0);
}

void CMidiKaraokeView::OnOptionsBallfrequency(UINT id) {
  g_Properties->SetPropertyValue_int(kPrefBallFrequency, int(id - ID_BALL_FIRST));
  Rebuild();
}

void CMidiKaraokeView::OnUpdateOptionsBallfrequency(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(kBallFrequencies[pCmdUI->m_nID - ID_BALL_FIRST] == m_nBallFrequency ? 1 : 0);
}

void CMidiKaraokeView::OnOptionsScrollMode(UINT id) {
  g_Properties->SetPropertyValue_int(kPrefScrollMode, id == ID_SCROLL_PAGES ? 1 : 0);
  Rebuild();
}

void CMidiKaraokeView::OnUpdateOptionsScrollMode(CCmdUI* pCmdUI) {
  // One test serves both items: for the continuous one the left side is false, so it is checked
  // just when m_bAlignedPages is false.
  pCmdUI->SetCheck((pCmdUI->m_nID == ID_SCROLL_PAGES) == m_bAlignedPages ? 1 : 0);
}

void CMidiKaraokeView::OnShowDashesAndUnderlines() {
  // The joiners change the measured widths and with them the later places, so a repaint alone
  // would not do.
  g_Properties->SetPropertyValue_bool(kPrefJoiners, !m_bShowJoiners);
  Rebuild();
}

void CMidiKaraokeView::OnUpdateShowDashesAndUnderlines(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bShowJoiners ? 1 : 0); }

// ---- CMidiKaraokeFrame

IMPLEMENT_DYNCREATE(CMidiKaraokeFrame, CMidiBaseFrame)

BOOL CMidiKaraokeFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The base call comes first, so what it puts into cs gives way to the placing below; an empty
  // area keeps the base's values.
  if (!CMidiBaseFrame::PreCreateWindow(cs)) return FALSE;
  if (CWnd* main = AfxGetMainWnd()) {
    const CRect area = main->GetMaximizeRect();
    if (area.Width() > 0 && area.Height() > 0) {
      cs.x = int(area.left);
      cs.y = int(area.top);
      cs.cx = int(area.Width());
      cs.cy = int(area.Height() / 3);
    }
  }
  return TRUE;
}
