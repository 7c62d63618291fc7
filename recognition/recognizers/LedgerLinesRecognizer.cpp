// Ledger lines beside a stave; see LedgerLinesRecognizer.h.
#include "recognition/recognizers/LedgerLinesRecognizer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/recognizers/StaveCutGeometry.h"

namespace {

// The cut starts zeroed, so a stave without a descriptor comes back with lineCount 0. Callers test
// that before they read any row of it.
StaveVCut CutAt(const CLocStaveParams& params, int x) {
  StaveVCut cut{};
  cut.x = x;
  const StaveDescr* stave = params.GetStaveDescr();
  if (!stave) return cut;
  PageDescr* none = nullptr;
  CStaffCuts(none).GetStaveCutForDescr(cut, *stave);
  return cut;
}

// Window width and half band height of the search areas.
int WindowWidth(const CLocStaveParams& p) { return (3 * p.GetLineDistance() + 1) / 2; }
// For a line distance of 20 the window is 30 columns wide and the half band 5, so a search area
// has 11 rows.
int HalfBand(const CLocStaveParams& p) { return (p.GetLineDistance() + 2) / 4; }

// The current ledger of a walk: merged with what it meets, otherwise handed
// to the list and replaced.
void Take(std::optional<LedgerLinesRecognizer::Ledger>& current, const LedgerLinesRecognizer::Ledger& found,
          std::vector<LedgerLinesRecognizer::Ledger>& out) {
  // Windows advance two columns at a time, so neighbouring ones can find the same line;
  // overlapping finds grow one entry. The last entry is still in current when a walk ends, and the
  // caller has to append it.
  if (current && current->rect.intersects(found.rect)) {
    *current += found;
    return;
  }
  if (current) out.push_back(*current);
  current = found;
}

}  // namespace

varnok::Rect LedgerGroup::UnionRect() const {
  if (lines.empty()) return varnok::Rect(0, 0, 0, 0);
  varnok::Rect r = lines.front();
  for (const varnok::Rect& l : lines) r = r + l;
  return r;
}

LedgerLinesRecognizer::Ledger& LedgerLinesRecognizer::Ledger::operator+=(const Ledger& other) {
  rect = rect + other.rect;
  // A rounded half of old and new, not a mean over all finds: the latest weighs as much as the
  // earlier ones together. Rows 100 and then 103 give 102.
  meanRow = (meanRow + other.meanRow + 1) / 2;
  referenceRow = (referenceRow + other.referenceRow + 1) / 2;
  return *this;
}

LedgerLinesRecognizer::Ledger LedgerLinesRecognizer::FindLedgerLine(const varnok::Rect& area,
                                                                   const CLocStaveParams& params) const {
  Ledger result;
  const CRLE* rle = m_page.GetRLE();
  int16_t* proj = params.GetTrBufEntries() >= area.width ? params.GetTrBuf(4) : nullptr;
  if (!rle || !proj || area.width <= 0) return result;
  long sum = 0;
  int count = 0;
  for (int i = 0; i < area.height - 1; ++i) {
    const varnok::Rect band(area.x, area.y + i, area.width, 2);
    const int black = rle->GetProjectionBlackSum(band, proj);
    // At a width of 30 a band has 60 pixels: 43 black ones give 716 and pass, 42 give exactly 700
    // and do not.
    if (black * 1000 / (2 * area.width) <= 700) continue;
    // Averages the upper rows of the passing bands. Solid rows 50 to 52 with white around them
    // pass as bands 50 and 51, so meanRow truncates to 50 while the rectangle covers all three
    // rows.
    sum += area.y + i;
    result.rect = count == 0 ? band : result.rect + band;
    ++count;
  }
  if (count > 0) result.meanRow = int32_t(sum / count);
  return result;
}

void LedgerLinesRecognizer::RecognizeFirstLedgerLines(int xFrom, int xTo, bool above, const CLocStaveParams& params,
                                                      std::vector<Ledger>& tries) const {
  const int ww = WindowWidth(params), hb = HalfBand(params);
  if (ww <= 0) return;
  std::optional<Ledger> current;
  for (int x = xFrom; x < xTo - ww + 1; x += 2) {
    const StaveVCut cut = CutAt(params, x);
    if (cut.lineCount <= 0) continue;
    const int reference = above ? cut.y[0] : cut.y[std::min<int>(cut.lineCount, kMaxCutLines) - 1];
    // Levels count half line spacings from the top line: five lines lie at 0 to 8, so the search
    // goes to -2 above or 10 below.
    const int expected = stavecut::GetLevel(cut, above ? -2 : 2 * cut.lineCount);
    varnok::Rect area(x, expected - hb, ww, 2 * hb + 1);
    m_page.FitToBoundaries(area);
    if (area.width <= 0 || area.height <= 0) continue;
    Ledger found = FindLedgerLine(area, params);
    if (found.rect.width <= 0 || found.rect.height <= 0) continue;
    found.referenceRow = reference;
    Take(current, found, tries);
  }
  if (current) tries.push_back(*current);
}

void LedgerLinesRecognizer::RecognizeRestLedgerLines(std::vector<Ledger>& tries, const CLocStaveParams& params) const {
  const CLocStave* stave = m_page.GetLocStave(params);
  if (!stave) return;
  const int ww = WindowWidth(params), hb = HalfBand(params);
  if (ww <= 0) return;
  // The size is read anew on each pass because the body appends to tries; a stack is followed
  // outward until its searches add nothing.
  for (size_t t = 0; t < tries.size(); ++t) {
    // A copy, since appending to tries may move its elements while this one is still in use.
    const Ledger from = tries[t];
    std::optional<Ledger> current;
    for (int x = from.rect.x; x <= from.rect.x + from.rect.width - ww; x += 2) {
      // Mirrors the reference across the found line: meanRow 80 and referenceRow 100 centre the
      // next search on row 60. The step thus follows the spacing just measured.
      const varnok::Rect area(x, 2 * from.meanRow - from.referenceRow - hb, ww, 2 * hb + 1);
      if (!m_page.IsWithinPageBoundaries(area)) continue;
      Ledger found = FindLedgerLine(area, params);
      if (found.rect.width <= 0 || found.rect.height <= 0) continue;
      found.referenceRow = from.meanRow;
      if (!TestLedgerLine(found, *stave)) continue;
      Take(current, found, tries);
    }
    if (current) tries.push_back(*current);
  }
}

bool LedgerLinesRecognizer::TestLedgerLine(const Ledger& ledger, const CLocStave& stave) const {
  const int d = stave.GetParams().GetLineDistance();
  // With a line distance of 20 the rows must be at least 10 apart, which keeps a search from
  // taking its own reference for a new line.
  if (std::abs(ledger.referenceRow - ledger.meanRow) < (d + 1) / 2) return false;
  if (ledger.meanRow < 0 || ledger.meanRow >= m_page.GetHeight()) return false;
  int staves = 0;
  while (staves < CLocPage::kMaxStaves && m_page.GetLocStave(staves)) ++staves;
  const bool down = ledger.meanRow > ledger.referenceRow;
  const int n = stave.GetIndex() + (down ? 1 : -1);
  if (n < 0 || n >= staves) return true;
  const StaveVCut cut = CutAt(m_page.GetLocStave(n)->GetParams(), ledger.rect.x + ledger.rect.width / 2);
  if (cut.lineCount <= 0) return true;
  if (down) return cut.y[0] > ledger.meanRow;
  return cut.y[std::min<int>(cut.lineCount, kMaxCutLines) - 1] < ledger.meanRow;
}

void LedgerLinesRecognizer::LedgerTriesToLedgerLines(const std::vector<Ledger>& tries,
                                                     std::vector<LedgerGroup>& groups) const {
  for (const Ledger& t : tries) {
    const varnok::Rect line(t.rect.x, t.meanRow, t.rect.width, 1);
    LedgerGroup* home = nullptr;
    for (LedgerGroup& g : groups) {
      // Sharing a column with one line of a group is enough. Columns are half open, so a line at
      // 10 of width 5 does not meet one starting at 15. The first such group wins, and groups are
      // not merged afterwards.
      for (const varnok::Rect& r : g.lines)
        if (r.x < line.x + line.width && line.x < r.x + r.width) {
          home = &g;
          break;
        }
      if (home) break;
    }
    if (home) home->lines.push_back(line);
    else groups.push_back(LedgerGroup{{line}});
  }
}

void LedgerLinesRecognizer::Recognize(int xFrom, int xTo, bool above, const CLocStaveParams& params,
                                      std::vector<LedgerGroup>& groups) const {
  std::vector<Ledger> tries;
  RecognizeFirstLedgerLines(xFrom, xTo, above, params, tries);
  RecognizeRestLedgerLines(tries, params);
  // Grouped apart from the caller's vector, so new lines do not join groups that were already in
  // it.
  std::vector<LedgerGroup> local;
  LedgerTriesToLedgerLines(tries, local);
  groups.insert(groups.end(), local.begin(), local.end());
}
