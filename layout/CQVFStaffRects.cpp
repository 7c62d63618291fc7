// CQVFStaff: the hit-test rectangles and edit points laid down on the staff.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-drawing/CMarcantoFont.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "services/IPropertiesOwner.h"

namespace {

// The per-measure piece of an ossia.
constexpr unsigned long kOssiaPieceType = MakeTypeCode("oss~");
// Document setting: 0 lyrics shown.
const unsigned int IDP_HIDE_LYRICS = 8247;
// Document setting: the size of the bar numbers, per cent.
const unsigned int IDP_BAR_NUMBER_SIZE = 8297;

// The selector of the staff a band's y is first read on: this staff.
constexpr int kOwnStaff = 0x80000;
// A measure's band in pitch units: the staff's lines.
constexpr int kMeasureBandTop = 0x08800000;
constexpr int kMeasureBandBottom = 0x08800800;

// A packed staff position: the step (bottom line 0x8000, half a line
// distance each) above bits 8, the staff selector above bits 24 and a
// fraction of a step in the low byte.
constexpr int kOwnSelector = 0x08;
bool OnOwnStaff(int packed) { return (packed >> 24) == kOwnSelector; }
// The packed position in 1/256 steps.
long long Fine(int packed) { return static_cast<long long>((packed >> 8) & 0xffff) * 256 + (packed & 0xff); }
// A symbol's rectangle that says where it is drawn: on the staff's own
// positions, neither a barline's nor a lyric's band, and not the event's
// band that spans every staff.
bool DrawnOnOwnStaff(const CStaffRect* rect) {
  if (rect == nullptr || rect->GetChunk() == nullptr) return false;
  if (rect->GetFlags() & (STAFFRECT_LYRIC | STAFFRECT_BARLINE)) return false;
  const CRect& r = rect->GetRect();
  return OnOwnStaff(r.top) && OnOwnStaff(r.bottom);
}
// The room one lyric line takes, in line distances: a line of the lyrics'
// text with its leading, rounded up.
const int kLyricLineInSpaces = 3;
// How far under the lowest symbol of its staff a lyric base stands at the
// least, in steps: the syllable's text rises some two line distances above
// its base, and half a line distance of white stays under the symbol.
const int kLyricClearSteps = 5;
// How far under the lowest symbol it meets a dynamic mark's rectangle
// stands, in steps: the letters stand on the rectangle's bottom, and p, m,
// s and z rise about a step over its top, and about half a line distance of
// white stays between them and the symbol, as an engraver sets a mark close
// under the note it belongs to. An f (any letter with an ascender) rises
// nearly two steps over the top (measured on the printed page): such a mark
// stands a step lower.
const int kDynamicClearSteps = 2;
const int kAscenderSteps = 1;
// The rectangle's chunk as a T, or null when it is none. The type code
// answers first: every T carries T::kType, and a cast that fails walks the
// chunk's whole class chain, which every rectangle of every line paid at
// each layout.
template <class T>
const T* ChunkAs(const CStaffRect* rect) {
  const CChunk* chunk = rect->GetChunk();
  return chunk != nullptr && chunk->GetType() == T::kType ? dynamic_cast<const T*>(chunk) : nullptr;
}
// True when the mark's letters have an ascender (f, d, l, ...), a capital
// or a figure: they rise higher than a p.
bool RisesHigh(const CStaffRect* rect) {
  const auto* mark = ChunkAs<CDynaSymbolChunk>(rect);
  if (mark == nullptr) return false;
  const CString name = mark->GetUncommonName();
  const char* letters = !name.IsEmpty() ? static_cast<const char*>(name) : CMarcantoFont::DynaSymbolLetters(mark->GetKind());
  for (const char* c = letters; c != nullptr && *c != 0; ++c)
    if (std::strchr("bdfhklt", *c) != nullptr || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9')) return true;
  return false;
}
// How far a dynamic mark's letters hang under its rectangle, in steps: the
// tails of p and f reach about half a line distance under it (measured on
// the printed page).
const int kDynamicDescentSteps = 1;
bool IsDynamicMark(const CStaffRect* rect) { return ChunkAs<CDynaSymbolChunk>(rect) != nullptr; }
// A dynamic mark or a piece of a hairpin: what is set on one line under the staff.
bool IsDynamicSign(const CStaffRect* rect) { return IsDynamicMark(rect) || ChunkAs<CHarpinChunk>(rect) != nullptr; }
// The white between two dynamic signs, in line distances, up to which they
// are read as one line of dynamics: two marks close together, or a hairpin
// and the mark it leads from or to (which may stand some way off, under the
// note before the hairpin starts).
const int kDynamicChainSpaces = 2;
const int kHairpinChainSpaces = 6;

bool contains(const CRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

// ---------------------------------------------------------------------------
// Chunk rectangles

void CQVFStaff::CalculateChunkRectangles(QVFSystemReferences& records, bool lyricsOnly) {
  RemoveChunkRectangles(lyricsOnly);
  if (m_pRectPool == nullptr) return;
  const bool firstStaff = m_pLine == nullptr || m_pLine->GetFirstStaff() == this;
  bool lyricsShown = true;
  if (lyricsOnly && !m_Measures.empty()) {
    IPropertiesOwner* properties = m_Measures.front()->GetDocProperties();
    lyricsShown = properties == nullptr || properties->GetPropertyValue_int(IDP_HIDE_LYRICS) == 0;
  }
  int x = 0;
  const int last = GetNumMeasures() - 1;
  for (int i = 0; i <= last; ++i) {
    CMeasure* measure = m_Measures[static_cast<size_t>(i)];
    CQVFSystemReferenceData none(measure->GetSystem());
    CQVFSystemReferenceData& record = static_cast<size_t>(i) < records.size() ? records[static_cast<size_t>(i)] : none;
    if (!lyricsOnly) {
      if (i == 0)
        measure->CalculateBarlineRect(m_pRectPool, true, 0, m_nLineDistance, m_BarlineRects, m_ObjectRects, firstStaff,
                                      true, false, records.empty() ? none : records[0]);
      measure->CalculateChunksRectangles(m_pRectPool, x, m_nLineDistance, m_ObjectRects, m_LyricRects, i == 0,
                                         i == last, record);
    } else if (lyricsShown) {
      measure->CalculateLyricRectangles(m_pRectPool, x, m_nLineDistance, m_LyricRects);
    }
    x += measure->GetCurrentWidth();
    if (!lyricsOnly)
      measure->CalculateBarlineRect(m_pRectPool, false, x - record.m_nWarningEnd, m_nLineDistance, m_BarlineRects,
                                    m_ObjectRects, firstStaff, false, i == last, record);
  }
  if (!lyricsOnly) {
    SortAndAttachObjectRects();
    PlaceDynamicsUnderTheirStaff();
  }
  for (int index : m_LyricRects)
    if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->SetStaff(this);
  if (IsOssia()) {
    CalculateOssiaZones();
    RemoveOssiaInvisibleRectangles();
  }
  if (!lyricsOnly) m_bRectsBuilt = true;
}

int CQVFStaff::GetHighestSymbolPos(int left, int right) const {
  if (m_pRectPool == nullptr) return 0;
  int highest = 0;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (!DrawnOnOwnStaff(rect)) continue;
    const CRect& r = rect->GetRect();
    if (r.right < left || r.left > right) continue;
    const int top = Fine(r.top) > Fine(r.bottom) ? r.top : r.bottom;
    if (highest == 0 || Fine(top) > Fine(highest)) highest = top;
  }
  return highest;
}

void CQVFStaff::PlaceDynamicsUnderTheirStaff() {
  if (m_pRectPool == nullptr) return;
  const long long bottomLine = static_cast<long long>(m_nLowestPos & 0xffff) * 256;
  // Symbols closer than a quarter line distance across x count as met.
  const int padding = m_nLineDistance / 4;
  // The marks and hairpins under the staff, each with the middle it stands
  // at and the highest middle that keeps it clear of the symbols it meets.
  struct Item {
    int index;
    CStaffRect* rect;
    int left, right;
    long long middle, highest;
    bool hairpin;
  };
  std::vector<Item> items;
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (!DrawnOnOwnStaff(rect) || !IsDynamicSign(rect)) continue;
    const CRect& r = rect->GetRect();
    const long long top = std::max(Fine(r.top), Fine(r.bottom));
    if (top >= bottomLine) continue;
    const long long middle = (Fine(r.top) + Fine(r.bottom)) / 2;
    items.push_back(
        {index, rect, std::min(r.left, r.right), std::max(r.left, r.right), middle, middle, !IsDynamicMark(rect)});
  }
  // A hairpin that begins or ends under a mark (both written at one note)
  // begins after it or ends before it, half a line distance of white
  // between them, as long as a wedge of two line distances is left. One
  // that runs to its bar's end stops half a line distance before the
  // barline, on the bar's width in this line. One carried over from the
  // line before begins after this line's clef and signatures, not under
  // them.
  // The drawn ends are set afresh by the staff holding each end.
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    const auto* piece = rect != nullptr ? ChunkAs<CHarpinChunk>(rect) : nullptr;
    auto* data = piece != nullptr ? dynamic_cast<CHairpinChunkData*>(piece->GetLongChunkData()) : nullptr;
    if (data == nullptr) continue;
    if (piece->IsFirst()) data->SetDrawnStartInset(0);
    if (piece->IsLast()) data->SetDrawnEndInset(0);
  }
  for (Item& wedge : items) {
    if (!wedge.hairpin) continue;
    const auto* piece = static_cast<const CHarpinChunk*>(wedge.rect->GetChunk());
    int left = wedge.left, right = wedge.right;
    if (!piece->IsFirst() && !m_Measures.empty() && piece->GetMeasure() == m_Measures.front())
      left = std::max(left, m_Measures.front()->GetCurrentBeginZoneWidth());
    const CLongChunkData* data = piece->GetLongChunkData();
    if (piece->IsLast() && data != nullptr && data->GetEndEnd() != nullptr &&
        data->GetEndEnd()->GetLogicalPos() >= QVF_LOGICAL_WIDTH) {
      int x = 0;
      for (CMeasure* measure : m_Measures) {
        x += measure->GetCurrentWidth();
        if (measure == piece->GetMeasure()) {
          right = x - m_nLineDistance / 2;
          break;
        }
      }
    }
    for (const Item& mark : items) {
      if (mark.hairpin || mark.right < left || mark.left > right) continue;
      if (mark.left + mark.right < left + right) {
        if (piece->IsFirst()) left = std::max(left, mark.right + m_nLineDistance / 2);
      } else if (piece->IsLast()) {
        right = std::min(right, mark.left - m_nLineDistance / 2);
      }
    }
    if ((left == wedge.left && right == wedge.right) || right - left < 2 * m_nLineDistance) continue;
    if (auto* hairpin = dynamic_cast<CHairpinChunkData*>(piece->GetLongChunkData())) {
      if (piece->IsFirst()) hairpin->SetDrawnStartInset(left - wedge.left);
      if (piece->IsLast()) hairpin->SetDrawnEndInset(wedge.right - right);
    }
    CChunk* chunk = wedge.rect->GetChunk();
    const CRect r = wedge.rect->GetRect();
    chunk->RemoveRect(wedge.index, false);
    wedge.rect->Set(chunk, left, r.top, right, r.bottom, left);
    wedge.left = left;
    wedge.right = right;
  }
  for (Item& item : items) {
    const int left = item.left - padding, right = item.right + padding;
    long long lowest = bottomLine;
    for (int other : m_ObjectRects) {
      const CStaffRect* rect = m_pRectPool->GetAt(other);
      if (rect == item.rect || !DrawnOnOwnStaff(rect) || IsDynamicSign(rect)) continue;
      const CRect& o = rect->GetRect();
      if (std::max(o.left, o.right) < left || std::min(o.left, o.right) > right) continue;
      lowest = std::min(lowest, std::min(Fine(o.top), Fine(o.bottom)));
    }
    const CRect& r = item.rect->GetRect();
    const long long top = std::max(Fine(r.top), Fine(r.bottom));
    const int clear = kDynamicClearSteps + (RisesHigh(item.rect) ? kAscenderSteps : 0);
    const long long limit = lowest - clear * 256;
    if (top > limit) item.highest = item.middle - (top - limit);
  }
  // Marks and hairpins that follow one another closely across x are read
  // as one line (a mark, the hairpin from it, the mark it leads to): they
  // stand on the middle the lowest of them needs.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.left < b.left; });
  for (size_t first = 0; first < items.size();) {
    size_t end = first + 1;
    int reach = items[first].right;
    bool reachIsHairpin = items[first].hairpin;
    long long middle = items[first].highest;
    while (end < items.size()) {
      const Item& next = items[end];
      const int spaces = next.hairpin || reachIsHairpin ? kHairpinChainSpaces : kDynamicChainSpaces;
      if (next.left - reach > spaces * m_nLineDistance) break;
      if (next.right >= reach) {
        reach = next.right;
        reachIsHairpin = next.hairpin;
      }
      middle = std::min(middle, next.highest);
      ++end;
    }
    for (size_t i = first; i < end; ++i)
      if (items[i].middle > middle) items[i].rect->MoveVertically(-static_cast<int>(items[i].middle - middle));
    first = end;
  }
}

int CQVFStaff::GetLyricBasePos() const {
  if (m_drawnLyricBase.has_value()) return *m_drawnLyricBase;
  const int own = GetOwnLyricBasePos();
  const int stored = GetStoredLyricBasePos();
  const long long shared = Fine(stored) - m_nSharedLyricLowering;
  if (m_nSharedLyricLowering <= 0 || shared < 0 || Fine(own) <= shared) return own;
  return static_cast<int>((static_cast<unsigned int>(stored) & 0xFF000000u) | static_cast<unsigned int>(shared & 0xFFFFFF));
}

int CQVFStaff::GetOwnLyricBasePos() const {
  const int stored = GetStoredLyricBasePos();
  if (m_pRectPool == nullptr) return stored;
  // The syllables' spans across x: the widest syllable of each event,
  // centred on its anchor, a notehead wide while unmeasured, and a quarter
  // line distance either side. Only what stands over a syllable lowers the
  // lyric line; with no syllable laid out, everything of the line counts.
  std::vector<std::pair<int, int>> spans;
  const int padding = m_nLineDistance / 4;
  for (int index : m_LyricRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    const auto* event = rect != nullptr ? ChunkAs<CVerticalEventChunk>(rect) : nullptr;
    if (event == nullptr) continue;
    int width = 0;
    bool sung = false;
    for (int verse = 0; verse < event->GetNumLyricLines(); ++verse) {
      if (event->GetLyric(verse).IsEmpty()) continue;
      sung = true;
      width = std::max(width, event->GetLyricWidth(verse));
    }
    if (!sung) continue;
    if (width <= 0) width = m_nLineDistance * 9 / 8;
    spans.emplace_back(rect->GetAnchorX() - width / 2 - padding, rect->GetAnchorX() + width / 2 + padding);
  }
  const auto overSyllable = [&spans](const CRect& r) {
    if (spans.empty()) return true;
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    for (const auto& [from, to] : spans)
      if (right >= from && left <= to) return true;
    return false;
  };
  bool any = false;
  long long lowest = 0;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (!DrawnOnOwnStaff(rect) || !overSyllable(rect->GetRect())) continue;
    const CRect& r = rect->GetRect();
    const long long bottom =
        std::min(Fine(r.top), Fine(r.bottom)) - (IsDynamicMark(rect) ? kDynamicDescentSteps * 256 : 0);
    lowest = any ? std::min(lowest, bottom) : bottom;
    any = true;
  }
  const long long limit = lowest - kLyricClearSteps * 256;
  if (!any || limit < 0 || Fine(stored) <= limit) return stored;
  // The same packing: the selector stays, the step and fraction follow the limit.
  return static_cast<int>((static_cast<unsigned int>(stored) & 0xFF000000u) | static_cast<unsigned int>(limit & 0xFFFFFF));
}

bool CQVFStaff::GetBarNumberBox(const CStaffRect* barline, int& left, int& right, int& base, int& reach) const {
  if (barline == nullptr || m_pLine == nullptr || m_pLine->GetFirstNonOssiaStaff() != this) return false;
  auto* chunk = dynamic_cast<CBarlineChunk*>(barline->GetChunk());
  const int number = chunk != nullptr ? chunk->GetShownNumber(barline) : 0;
  if (number <= 0) return false;
  const bool lineStart = (barline->GetFlags() & STAFFRECT_LINE_START) != 0;
  const int above = CBarlineChunk::GetNumberAnchorAbove(const_cast<CQVFStaff*>(this), barline, lineStart);
  const int d = m_nLineDistance;
  // The baseline stands half a line distance over the top line, or one line
  // distance over the symbol it clears, as the drawing places it.
  base = d / 2;
  if (above != 0) {
    const long long topLine = static_cast<long long>(m_nHighestPos & 0xffff) * 256;
    base = static_cast<int>(std::max<long long>(base, (Fine(above) - topLine) * d / 512 + d));
  }
  IPropertiesOwner* properties = m_Measures.empty() ? nullptr : m_Measures.front()->GetDocProperties();
  const int percent = properties != nullptr ? properties->GetPropertyValue_int(IDP_BAR_NUMBER_SIZE) : 100;
  const int height = CMarcantoFont::BarNumberHeight(percent, d);
  int digits = 0;
  for (int n = number; n > 0; n /= 10) ++digits;
  // A digit is some three fifths of the font's height wide; the number is
  // centred on the barline.
  const int half = digits * height * 3 / 10;
  left = barline->GetAnchorX() - half;
  right = barline->GetAnchorX() + half;
  reach = base + height;
  return true;
}

void CQVFStaff::MeasureSkylines(QVFSystemReferences& records, QVFSkyline& above, QVFSkyline& below) {
  above.clear();
  below.clear();
  if (m_pRectPool == nullptr) return;
  CalculateChunkRectangles(records, false);
  const long long topLine = static_cast<long long>(m_nHighestPos & 0xffff) * 256;
  const long long bottomLine = static_cast<long long>(m_nLowestPos & 0xffff) * 256;
  // Steps are half a line distance, 256 to a step; a reach is rounded up.
  auto units = [this](long long fine) { return static_cast<int>((fine * m_nLineDistance + 511) / 512); };
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (!DrawnOnOwnStaff(rect)) continue;
    const CRect& r = rect->GetRect();
    const int left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    const long long up = std::max(Fine(r.top), Fine(r.bottom)) - topLine;
    const long long down = bottomLine - std::min(Fine(r.top), Fine(r.bottom));
    if (up > 0) above.push_back({left, right, units(up)});
    if (down > 0) below.push_back({left, right, units(down)});
  }
  for (int index : m_BarlineRects) {
    QVFSkylinePiece number;
    int base = 0;
    if (GetBarNumberBox(m_pRectPool->GetAt(index), number.left, number.right, base, number.reach))
      above.push_back(number);
  }
  const int lyricBase = GetLyricBasePos();
  m_nLyricLowering = HasLyric() ? std::max(0LL, Fine(GetStoredLyricBasePos()) - Fine(GetOwnLyricBasePos())) : 0;
  RemoveChunkRectangles(false);
  if (HasLyric()) {
    // The lyric lines run under the whole line.
    const long long base = bottomLine - Fine(lyricBase);
    const long long lyrics = units(std::max(0LL, base)) +
                             static_cast<long long>(GetNumLyricLines()) * kLyricLineInSpaces * m_nLineDistance;
    int width = 0;
    for (const CMeasure* measure : m_Measures) width += measure->GetCurrentWidth();
    below.push_back({0, width, static_cast<int>(lyrics)});
  }
}

void CQVFStaff::RemoveRect(int index) {
  CStaffRect* rect = m_pRectPool != nullptr ? m_pRectPool->GetAt(index) : nullptr;
  const unsigned long flags = rect != nullptr ? rect->GetFlags() : 0;
  if (flags & STAFFRECT_LYRIC)
    m_LyricRects.remove(index);
  else if (flags & STAFFRECT_BARLINE)
    m_BarlineRects.remove(index);
  else
    m_ObjectRects.remove(index);
}

void CQVFStaff::FreeRects(std::list<int>& rects) {
  // Detached first, a rectangle does not call back into the list being
  // walked: the list's items move out whole, the staff's list is left empty.
  std::list<int> indices;
  indices.swap(rects);
  if (m_pRectPool == nullptr) return;
  for (int index : indices) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    // A free item, or one attached to another staff, is not this staff's.
    if (rect == nullptr || rect->GetPool() == nullptr) continue;
    if (rect->GetStaff() != nullptr && rect->GetStaff() != this) continue;
    rect->SetStaff(nullptr);
    m_pRectPool->FreeRect(index);
  }
}

void CQVFStaff::RemoveChunkRectangles(bool lyricsOnly) {
  if (!lyricsOnly) {
    FreeRects(m_ObjectRects);
    FreeRects(m_BarlineRects);
    m_bRectsBuilt = false;
  }
  FreeRects(m_LyricRects);
}

void CQVFStaff::RemoveAllRectsForChunk(CChunk* chunk) {
  if (m_pRectPool == nullptr) return;
  const std::list<int> indices = m_ObjectRects;
  for (int index : indices) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetPool() != nullptr && rect->GetChunk() == chunk) {
      m_pRectPool->FreeRect(index);
      m_ObjectRects.remove(index);
    }
  }
}

void CQVFStaff::SortAndAttachObjectRects() {
  if (m_pRectPool == nullptr) return;
  // By area, a stable sort: equal areas keep the builders' order. The areas
  // are read once each and sorted beside their indices in one block, then
  // written back into the list in their new order.
  std::vector<std::pair<unsigned int, int>> bySize;
  bySize.reserve(m_ObjectRects.size());
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    bySize.emplace_back(rect != nullptr ? rect->GetSize() : 0u, index);
  }
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto sorted = bySize.begin();
  for (int& index : m_ObjectRects) index = (sorted++)->second;
  for (const std::list<int>* list : {&m_ObjectRects, &m_BarlineRects})
    for (int index : *list)
      if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->SetStaff(this);
}

bool CQVFStaff::FindStaffRect(int x, int staffPosition, int voice, unsigned int commandMask, unsigned long command,
                              CStaffRect*& found) {
  found = nullptr;
  if (m_pRectPool == nullptr) return false;
  const int px = x - m_rect.left, py = staffPosition << 8;
  for (const std::list<int>* list : {&m_ObjectRects, &m_BarlineRects}) {
    for (int index : *list) {
      CStaffRect* rect = m_pRectPool->GetAt(index);
      if (rect == nullptr || !contains(rect->GetRect(), px, py)) continue;
      if (!rect->IsOperationRealizable(voice, commandMask, command)) continue;
      found = rect;
      return true;
    }
  }
  return false;
}

int CQVFStaff::FindStaffRectForVerticalEvent(CChunk* event) {
  if (m_pRectPool == nullptr || event == nullptr) return -1;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetChunk() == event) return index;
  }
  return -1;
}

std::list<int> CQVFStaff::FindRectsInBand(const CRect& band, int voice, unsigned int commandMask,
                                          unsigned long command) {
  std::list<int> hits;
  if (m_pRectPool == nullptr) return hits;
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr || !rect->IsOperationRealizable(voice, commandMask, command)) continue;
    if (rect->ClippingRects(&band)) hits.push_back(index);
  }
  return hits;
}

bool CQVFStaff::GetSelectionBand(CSelection* selection, CScoreDC* dc, CRect& band) const {
  if (selection == nullptr || dc == nullptr) return false;
  const CSelectionRect* rubber = selection->GetSelectionRect();
  if (rubber == nullptr) return false;
  const CPointEx begin = rubber->GetSelBegin(), end = rubber->GetSelEnd();
  CRect r(begin.m_normal.x, begin.m_zoomed.y, end.m_normal.x, end.m_zoomed.y);
  r.NormalizeRect();
  band.left = r.left - m_rect.left;
  band.right = r.right - m_rect.left;
  band.top = dc->GetStaffPitchNumber(r.top, true, kOwnStaff) << 8;
  band.bottom = dc->GetStaffPitchNumber(r.bottom, true, kOwnStaff) << 8;
  return true;
}

void CQVFStaff::FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                                unsigned long command) {
  CRect band;
  if (m_pRectPool == nullptr || !GetSelectionBand(selection, dc, band)) return;
  for (int index : m_ObjectRects) {
    CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr || !rect->IsOperationRealizable(voice, commandMask, command)) continue;
    if (rect->ClippingRects(&band))
      selection->AddStaffRect(rect);
    else
      selection->RemoveStaffRect(rect);
  }
}

void CQVFStaff::FindActiveMeasures(CSelection* selection, CScoreDC* dc) {
  CRect band;
  if (!GetSelectionBand(selection, dc, band)) return;
  // Pitch numbers may run either way: compare the band's vertical extent as
  // an interval.
  const int top = std::min(band.top, band.bottom), bottom = std::max(band.top, band.bottom);
  int x = 0;
  for (CMeasure* measure : m_Measures) {
    const int right = x + measure->GetCurrentWidth();
    const bool across = band.left <= right && band.right >= x;
    const bool within = top <= kMeasureBandBottom && bottom >= kMeasureBandTop;
    if (across && within) selection->GetMeasures().push_back(measure);
    x = right;
  }
}

void CQVFStaff::CalculateOssiaZones() {
  m_OssiaZones.clear();
  if (m_pRectPool == nullptr) return;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == kOssiaPieceType) {
      CQVFOssiaEnds zone;
      zone.m_nStart = rect->GetRect().left;
      zone.m_nEnd = rect->GetRect().right;
      zone.m_nID = rect->GetChunk()->GetImportantID();
      m_OssiaZones.push_back(zone);
    }
  }
}

void CQVFStaff::RemoveOssiaInvisibleRectangles() {
  if (m_pRectPool == nullptr) return;
  std::vector<int> hidden;
  for (int index : m_ObjectRects) {
    const CStaffRect* rect = m_pRectPool->GetAt(index);
    if (rect == nullptr) continue;
    if (rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == kOssiaPieceType) continue;
    const int l = rect->GetRect().left, r = rect->GetRect().right;
    bool touches = false;
    for (const CQVFOssiaEnds& zone : m_OssiaZones) {
      touches = touches || (l >= zone.m_nStart && l <= zone.m_nEnd) || (r >= zone.m_nStart && r <= zone.m_nEnd) ||
                (l <= zone.m_nStart && r >= zone.m_nEnd);
    }
    if (!touches) hidden.push_back(index);
  }
  for (int index : hidden) {
    m_pRectPool->FreeRect(index);
    m_ObjectRects.remove(index);
  }
}

// ---------------------------------------------------------------------------
// Edit points

void CQVFStaff::CalculateEditShapePoints() {
  RemoveEditShapePoints();
  if (m_pPointPool == nullptr || m_pRectPool == nullptr) return;
  for (const std::list<int>* list : {&m_ObjectRects, &m_BarlineRects}) {
    const std::list<int> indices = *list;
    for (int index : indices)
      if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->CalculateEditShapePoints(m_pPointPool, m_EditShapePoints);
  }
  if (!m_LyricRects.empty()) {
    CStaffRect* first = m_pRectPool->GetAt(m_LyricRects.front());
    if (first != nullptr && first->GetChunk() != nullptr && first->GetChunk()->GetType() == CVerticalEventChunk::kType)
      static_cast<CVerticalEventChunk*>(first->GetChunk())
          ->CreateLyricEditShapePoints(m_pPointPool, m_EditShapePoints, first);
  }
  for (int index : m_EditShapePoints)
    if (CEditShapePoint* point = m_pPointPool->GetAt(index)) point->SetStaff(this);
  m_bEditPointsBuilt = true;
}

void CQVFStaff::RemoveEditShapePoints() {
  const std::list<int> indices = m_EditShapePoints;
  m_EditShapePoints.clear();
  m_bEditPointsBuilt = false;
  if (m_pPointPool == nullptr) return;
  for (int index : indices) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point == nullptr || point->GetPool() == nullptr) continue;
    if (point->GetStaff() != nullptr && point->GetStaff() != this) continue;
    point->SetStaff(nullptr);
    m_pPointPool->FreeRect(index);
  }
}

void CQVFStaff::RemoveEditShapePoint(int index) { m_EditShapePoints.remove(index); }

CEditShapePoint* CQVFStaff::FindEditShapePoint(const EditShapeKey& key) {
  if (m_pPointPool == nullptr) return nullptr;
  for (int index : m_EditShapePoints) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point != nullptr && point->GetKey() == key) return point;
  }
  return nullptr;
}

CEditShapePoint* CQVFStaff::FindEditShapePoint(int deviceX, int deviceY) {
  if (m_pPointPool == nullptr) return nullptr;
  for (int index : m_EditShapePoints) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point == nullptr) continue;
    if (std::abs(point->GetScreenX() - deviceX) < 4 && std::abs(point->GetScreenY() - deviceY) < 4) return point;
  }
  return nullptr;
}

void CQVFStaff::DoMultiMoveBy(CScoreOperator* op, int dx, int dy, int key) {
  if (m_pPointPool == nullptr) return;
  const std::list<int> indices = m_EditShapePoints;
  for (int index : indices) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point == nullptr || point->GetPool() == nullptr || point->GetKind() != key) continue;
    if (point->ReadyForMultiMove()) point->MovePointBy(dx, dy, op);
  }
}

void CQVFStaff::DrawEditShapePoints(CScoreDC* dc) {
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  if (m_pPointPool == nullptr) return;
  for (int index : m_EditShapePoints) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    if (point == nullptr) continue;
    const CPoint at = dc->DrawEditShapePoint(point->GetX(), point->GetY());
    point->SetScreenPos(at.x, at.y);
  }
}

void CQVFStaff::DrawEditShapePointConnections(CScoreDC* dc) {
  if (m_pPointPool == nullptr) return;
  for (int index : m_EditShapePoints) {
    CEditShapePoint* point = m_pPointPool->GetAt(index);
    CEditShapePoint* pair = point != nullptr ? point->GetPair() : nullptr;
    if (pair == nullptr) continue;
    dc->DrawEditShapePointConnection(CPoint(point->GetScreenX(), point->GetScreenY()),
                                     CPoint(pair->GetScreenX(), pair->GetScreenY()));
  }
}
