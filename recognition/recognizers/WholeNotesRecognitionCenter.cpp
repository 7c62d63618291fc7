// The page's whole-note search; see WholeNotesRecognitionCenter.h.
#include "recognition/recognizers/WholeNotesRecognitionCenter.h"

#include <algorithm>
#include <cstdlib>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocWholeNote.h"
#include "recognition/recognizers/StaveCutGeometry.h"

namespace {

CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.xEnd(), r.yEnd()); }
varnok::Rect ToVarnok(const CRect& r) { return varnok::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Without a stave description the cut comes back with a line count of 0 and its other members zero
// except x, so callers that index its lines must test the count first.
StaveVCut CutAt(const CLocStave& stave, int x) {
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  if (!descr) {
    cut.lineCount = 0;
    return cut;
  }
  PageDescr* none = nullptr;
  CStaffCuts(none).GetStaveCutForDescr(cut, *descr);
  return cut;
}

// Clamped so that Lines(cut) - 1 is a valid index into the cut's lines even when the count is 0 or
// too large.
int Lines(const StaveVCut& cut) { return std::clamp<int>(cut.lineCount, 1, kMaxCutLines); }

// The two rectangles share a row.
bool MeetVertically(const varnok::Rect& a, const varnok::Rect& b) { return a.y <= b.bottom() && b.y <= a.bottom(); }

}  // namespace

// The barline must lie within the box's columns but only has to share a row with it, so one that
// reaches far above or below the box still counts. Empty barline rectangles never match.
bool Check(const varnok::Rect& box, const varnok::Rect& barline) {
  return barline.width > 0 && barline.height > 0 && box.containsHorizontally(barline) && MeetVertically(box, barline);
}

WholeNotesRecognitionCenter::WholeNotesRecognitionCenter(CLocPage& page, const RECOGNIZED_PAGE_INFO& info)
    : m_page(page), m_info(info), m_recognizer(page) {}

void WholeNotesRecognitionCenter::Recognize(std::vector<WholeNote>& found) {
  RecognizeOnStaves(found);
  RecognizeOutsideStaves(found);
}

// The candidate rectangles are thinned out first, then merged into areas, then cut to the band of
// each stave; only those parts are searched.
void WholeNotesRecognitionCenter::RecognizeOnStaves(std::vector<WholeNote>& found) {
  UpdateFoundRects();
  for (const varnok::Rect& part : DivideForStaves(CreateSearchAreas())) m_recognizer.Recognize(part, found);
}

// Drops candidates that a rest already covers, by integer arithmetic: for a 20 by 10 rectangle an
// overlap of 80 gives 80000 against 79800 and removes it, while 79 keeps it. Rectangles without
// area stay. The list itself shrinks, so later steps see only the survivors.
void WholeNotesRecognitionCenter::UpdateFoundRects() {
  std::erase_if(m_foundRects, [&](const varnok::Rect& r) {
    const long area = long(r.width) * r.height;
    return area > 0 && long(m_page.m_mgrRest.MaxIntersectionArea(r)) * 1000 > 399 * area;
  });
}

bool WholeNotesRecognitionCenter::IsBarlineBetween(const varnok::Rect& a, const varnok::Rect& b) const {
  // The box spans both rectangles and the gap between them; it is computed before the second loop,
  // whose own b hides the parameter.
  const varnok::Rect box = a + b;
  const CLocMgrBarline& barlines = m_page.m_mgrBarline;
  for (int i = 0; i < barlines.GetSize(); ++i)
    if (Check(box, ToVarnok(barlines.Get(i)->rect))) return true;
  for (const CLocMgrBarline::Barline& b : barlines.GetBarlines())
    for (int k = 0; k < b.count; ++k)
      if (Check(box, b.sticks[k])) return true;
  return false;
}

// Joins candidates that nearly touch sideways into one area, unless a barline stands between them,
// so that notes of different measures are not searched together.
std::vector<varnok::Rect> WholeNotesRecognitionCenter::CreateSearchAreas() const {
  std::vector<varnok::Rect> areas;
  for (const varnok::Rect& r : m_foundRects) {
    const CLocStave* stave = static_cast<const CLocPage&>(m_page).GetLocStave(ToCRect(r), nullptr);
    if (!stave) break;
    const int d = stave->GetParams().GetLineDistance();
    // Only the columns are widened: with a line distance of 10, x 100 and width 20 become x 90 and
    // width 40. The rows must meet as they are, and the area itself grows by r, not by the widened
    // copy.
    varnok::Rect widened = r;
    widened.x -= d;
    widened.width += 2 * d;
    int first = -1;
    for (int i = 0; i < int(areas.size());) {
      if (!widened.intersects(areas[size_t(i)]) || IsBarlineBetween(r, areas[size_t(i)])) {
        ++i;
        continue;
      }
      if (first < 0) {
        areas[size_t(i)] = areas[size_t(i)] + r;
        first = i++;
      } else {
        // The rectangle has bridged two areas, so the later one is folded into the first. The
        // index stays put because erasing moves the next area into this slot; first lies before it
        // and remains valid.
        areas[size_t(first)] = areas[size_t(first)] + areas[size_t(i)];
        areas.erase(areas.begin() + i);
      }
    }
    if (first < 0) areas.push_back(r);
  }
  return areas;
}

// Clips each area to each stave's band, so an area over two staves gives two parts and one that
// misses every band gives none. The stave loop stops at the first empty slot.
std::vector<varnok::Rect> WholeNotesRecognitionCenter::DivideForStaves(const std::vector<varnok::Rect>& areas) const {
  std::vector<varnok::Rect> parts;
  const CLocPage& page = m_page;
  for (const varnok::Rect& a : areas)
    for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
      // The cut is taken at the area's middle column: x 100 and width 21 give 220 / 2 = 110.
      const StaveVCut cut = CutAt(*page.GetLocStave(s), (2 * a.x + a.width - 1) / 2);
      if (cut.lineCount <= 0) continue;
      // Levels count half spacings down from the top line at 0, so for five lines the band runs
      // from -2 to 10, one full spacing beyond the outer lines on either side.
      const int top = stavecut::GetLevel(cut, -2), bottom = stavecut::GetLevel(cut, 2 * Lines(cut));
      const int from = std::max(a.y, top), to = std::min(a.bottom(), bottom);
      // Both ends are inclusive rows, hence the + 1: an area over rows 40 to 95 in a band of 50 to
      // 80 gives y 50 and height 31.
      if (from <= to) parts.emplace_back(a.x, from, a.width, to - from + 1);
    }
  return parts;
}

// The copy belongs to this object until RestoreBitmap frees it. On false nothing was stored, and
// the caller must then leave the bitmap unchanged because it could not be put back.
bool WholeNotesRecognitionCenter::StoreBitmap() {
  if (!m_page.m_remover.IsInitialized()) return false;
  m_stored = m_page.m_remover.CloneBitmap();
  return m_stored != nullptr;
}

void WholeNotesRecognitionCenter::RedrawLedgerLines() {
  const CLocPage& page = m_page;
  for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
    const CLocStave& stave = *page.GetLocStave(s);
    for (int i = 0; i < stave.GetStemCount(); ++i)
      stave.GetLocStem(i).RedrawLedgerLines(m_page.m_remover, page.GetStoredBitmap(), stave.GetParams());
  }
  // The runs are derived from the bitmap, so they are rebuilt after the painting; otherwise
  // readers of the runs would miss the redrawn lines.
  m_page.m_remover.GenerateRLE();
}

void WholeNotesRecognitionCenter::RestoreBitmap() {
  if (!m_stored) return;
  // The bitmap in use keeps its owner; the stored bits are copied back into it.
  m_page.m_remover.CopyRect(m_page.GetRect(), m_stored);
  // The copy is released as an array of BYTE, which has to match how CloneBitmap allocated it.
  // Clearing the pointer afterwards turns a second call into a no-op.
  delete[] reinterpret_cast<BYTE*>(m_stored);
  m_stored = nullptr;
  m_page.m_remover.GenerateRLE();
}

// Ledger lines are looked for while they are painted back, and the bitmap is restored before the
// note search, which therefore works on the same ink as the search on the staves.
void WholeNotesRecognitionCenter::RecognizeOutsideStaves(std::vector<WholeNote>& found) {
  const bool stored = StoreBitmap();
  if (stored) RedrawLedgerLines();
  const LedgerLinesRecognizer ledgers(m_page);
  std::vector<LedgerGroup> groups;
  std::vector<size_t> ends;
  const CLocPage& page = m_page;
  for (int s = 0; s < CLocPage::kMaxStaves && page.GetLocStave(s); ++s) {
    const CLocStaveParams& params = page.GetLocStave(s)->GetParams();
    const StaveDescr* descr = params.GetStaveDescr();
    if (descr) {
      const int left = descr->w[StaveDescr::kLeftX], right = descr->w[StaveDescr::kRightX];
      ledgers.Recognize(left, right, true, params, groups);
      ledgers.Recognize(left, right, false, params, groups);
    }
    // Stored for every stave, even one without a description, so that the index in ends is the
    // stave's index. Counts of 3, 3 and 5 mean that groups 3 and 4 belong to stave 2.
    ends.push_back(groups.size());
  }
  if (stored) RestoreBitmap();
  size_t g = 0;
  for (size_t s = 0; s < ends.size(); ++s)
    for (; g < ends[s]; ++g) RecognizeWholeNotesInLedgerGroup(groups[g], int(s), found);
}

// Lists the rows where a notehead's middle may lie, going outwards from the stave: each ledger
// line, the gap after it, and the space beyond the last. Lines at 90 and 80 above a top line at
// 100 give 90, 85, 80 and 75. The caller has already ruled out a cut without lines.
std::vector<varnok::Rect> WholeNotesRecognitionCenter::PrepareStartingRects(const LedgerGroup& group,
                                                                           int stave) const {
  std::vector<varnok::Rect> rects;
  if (group.lines.empty()) return rects;
  const varnok::Rect& first = group.lines.front();
  for (size_t i = 0; i + 1 < group.lines.size(); ++i) {
    rects.push_back(group.lines[i]);
    rects.emplace_back(first.x, (group.lines[i].y + group.lines[i + 1].y) / 2, first.width, 1);
  }
  const varnok::Rect& last = group.lines.back();
  rects.push_back(last);
  // Half the spacing from the stave's nearest line to the first ledger line,
  // rounded up, beyond the last one.
  const CLocStave* s = static_cast<const CLocPage&>(m_page).GetLocStave(stave);
  if (!s) return rects;
  const StaveVCut cut = CutAt(*s, (2 * first.x + first.width - 1) / 2);
  const bool above = first.y < cut.y[0];
  const int line = above ? cut.y[0] : cut.y[Lines(cut) - 1];
  // Measured from the stave to the first ledger line, so it also works for a group of one line: a
  // distance of 11 gives 6.
  const int half = (std::abs(first.y - line) + 1) / 2;
  rects.emplace_back(first.x, above ? last.y - half : last.y + half, first.width, 1);
  return rects;
}

void WholeNotesRecognitionCenter::RecognizeWholeNotesInLedgerGroup(const LedgerGroup& group, int stave,
                                                                   std::vector<WholeNote>& found) {
  if (group.lines.empty()) return;
  const CLocStave* s = static_cast<const CLocPage&>(m_page).GetLocStave(stave);
  if (!s) return;
  const varnok::Rect& first = group.lines.front();
  const StaveVCut cut = CutAt(*s, (2 * first.x + first.width - 1) / 2);
  if (cut.lineCount <= 0) return;
  const bool above = first.y < cut.y[0];
  const int start = above ? -2 : 2 * Lines(cut), step = above ? -1 : 1;
  const std::vector<varnok::Rect> lines = PrepareStartingRects(group, stave);
  for (size_t k = 0; k < lines.size(); ++k) {
    std::vector<varnok::Rect> queue{lines[k]};
    ProcessQueue(queue, stave, start + int(k) * step, found);
  }
}

// Searches what is left of a starting rectangle once stemmed noteheads are cut out of it. The
// caller must have checked that the stave exists.
void WholeNotesRecognitionCenter::ProcessQueue(std::vector<varnok::Rect>& queue, int stave, int level,
                                               std::vector<WholeNote>& found) {
  CLocStave* s = m_page.GetLocStave(stave);
  // Three quarters of the line distance, rounded to the nearest pixel: 10 gives 32 / 4 = 8.
  // Narrower remainders are dropped.
  const int minimum = (3 * s->GetParams().GetLineDistance() + 2) / 4;
  for (size_t q = 0; q < queue.size(); ++q) {
    // Copied, because the push_back calls below may move the queue's storage.
    const varnok::Rect entry = queue[q];
    // The first stemmed note the entry meets.
    const CLocNote* met = nullptr;
    for (int i = 0; i < s->GetStemCount() && !met; ++i) {
      const CLocStem& stem = s->GetLocStem(i);
      for (int n = 0; n < stem.GetNoteCount() && !met; ++n)
        if (entry.intersects(ToVarnok(stem.GetLocNote(n).m_notehead))) met = &stem.GetLocNote(n);
    }
    if (!met) {
      m_recognizer.RecognizeUsingMiddle(entry, *s, level, found);
      continue;
    }
    const varnok::Rect note = ToVarnok(met->m_notehead);
    // An entry from 100 to 140 with a notehead from 115 to 127 leaves widths of 15 and 13. A head
    // that overhangs an end gives a width of zero or less there, which the minimum rejects. The
    // pieces return to the queue because they may meet further noteheads.
    const varnok::Rect left(entry.x, entry.y, note.x - entry.x, entry.height);
    const varnok::Rect right(note.xEnd(), entry.y, entry.xEnd() - note.xEnd(), entry.height);
    if (left.width >= minimum) queue.push_back(left);
    if (right.width >= minimum) queue.push_back(right);
  }
}

// Groups the notes into chords and empties found on the way. The first note's width serves as
// tolerance for all chords.
void WholeNotesRecognitionCenter::InsertToManager(std::vector<WholeNote>& found, IWholeNoteCollector& collector) {
  if (found.empty()) return;
  const int tolerance = found.front().rect.width;
  while (!found.empty()) {
    const WholeNote head = found.front();
    std::vector<size_t> members{0};
    for (size_t i = 1; i < found.size(); ++i) {
      const WholeNote& n = found[i];
      // The distance is taken from the chord's first note, not from its latest member: with a
      // tolerance of 20, notes at 100 and 115 join, while one at 130 waits for a later chord.
      if (n.stave != head.stave || std::abs(n.rect.x - head.rect.x) > tolerance) continue;
      bool taken = false;
      // A chord holds one note per staff position; a second one at the same position stays in
      // found and goes into a later chord.
      for (size_t m : members) taken = taken || found[m].position == n.position;
      if (!taken) members.push_back(i);
    }
    CLocWholeNote chord;
    chord.ClearNotes();
    for (size_t m : members) chord.InsertExternalNote(ToCRect(found[m].rect), found[m].position);
    collector.AddWholeNote(head.stave, chord);
    // Members are in ascending order, so erasing from the back keeps the remaining indices valid.
    // Index 0 is always among them, so each round shortens the list and the loop ends.
    for (auto it = members.rbegin(); it != members.rend(); ++it) found.erase(found.begin() + ptrdiff_t(*it));
  }
}
