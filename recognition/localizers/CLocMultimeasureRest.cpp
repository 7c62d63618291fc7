/*
 * Finds a long thick bar with a stroke at each end by following one black run per column along the
 * stave's middle line, then reads the number printed above it. Recognize first cuts the stave at
 * the measure's middle column, and those line rows serve the whole width. The three symbol stages
 * share m_rect: each continues from the right edge the one before left, so their order is fixed.
 * The number comes last because its search box is derived from the finished rectangle and the top
 * line's row.
 */
#include "recognition/localizers/CLocMultimeasureRest.h"

#include <algorithm>
#include <climits>

#include "recognition/driver/CRLE.h"

CLocMultimeasureRest::CLocMultimeasureRest(CRLE& rle, const StaveDescr& stave, const IRectTextReader* reader,
                                           const ITupletNumberReader* characters)
    : m_rle(rle), m_stave(stave), m_reader(reader), m_characters(characters) {
  m_cut.lineCount = 5;
}

// The library call widens the point to its run through s and e. With e preset to 0, a run that
// does not come back as s < e counts as paper, which ends the scans.
CLocMultimeasureRest::Run CLocMultimeasureRest::Column(int x, int y) const {
  int16_t s = int16_t(y), e = 0;
  const int colour = m_rle.GetYSectionForPoint(x, &s, &e);
  return Run{s, e, colour == 0 && s < e};
}

int CLocMultimeasureRest::RowInk(int y, int x0, int x1) const {
  int ink = 0;
  for (int x = std::max(x0, 0); x < x1;) {
    int16_t s = int16_t(x), e = 0;
    const int colour = m_rle.GetXSectionForPoint(&s, &e, y);
    if (s >= e) break;
    // Ink is counted from x, not from the run's start, since the first run may begin left of x0.
    // For x0 = 10, x1 = 20 and a run [5, 14) this adds 4.
    if (colour == 0) ink += std::min<int>(e, x1) - x;
    x = e;
  }
  return ink;
}

// One staff line's thickness.
int CLocMultimeasureRest::Thin() const {
  const int n = m_stave.cut[0].lineCount;
  // The stored thickness is the sum over all lines, so 17 for five lines gives 3.
  return n > 0 ? m_stave.w[StaveDescr::kLineThickness] / n : 0;
}

bool CLocMultimeasureRest::FindLines(int x) {
  PageDescr* none = nullptr;
  const CStaffCuts cuts(none);
  m_cut.x = x;
  cuts.GetStaveCutForDescr(m_cut, m_stave);
  return m_stave.cut[0].lineCount == 5 && m_cut.lineCount == 5;
}

bool CLocMultimeasureRest::Recognize(const CRect& measure) {
  m_count = 2;
  if (!FindLines((measure.left + measure.right) / 2) || !RecognizeSymbol(measure)) return false;
  // The result is ignored on purpose: a symbol without a readable number is still a rest, with the
  // count 2.
  RecognizeNumber(measure);
  return true;
}

bool CLocMultimeasureRest::Accepts(double s1, double s2, double s3) {
  // Three bare minimums do not pass: 0.33, 0.4 and 0.5 weigh up to only 0.409, so at least one
  // part must be clearly better.
  return s1 >= 0.33 && s2 >= 0.4 && s3 >= 0.5 && 0.3 * s1 + 0.4 * s2 + 0.3 * s3 >= 0.47;
}

bool CLocMultimeasureRest::RecognizeSymbol(const CRect& measure) {
  const int a = m_cut.y[1], b = m_cut.y[3], ym = m_cut.y[2];
  m_rect = CRect(measure.left, a, measure.left, b);
  for (int x = measure.left; x <= measure.right;) {
    m_rect.left = x;
    const double s1 = FindBeginning(ym, measure.right, a, b);
    if (s1 >= 0.33) {
      const double s2 = FindMiddle(ym, measure.right, a, b);
      if (s2 >= 0.4) {
        const double s3 = FindEnding(ym, measure.right, a, b);
        if (Accepts(s1, s2, s3)) return true;
      }
    }
    // The next try starts where this one stopped, at least a column on.
    x = std::max<int>(m_rect.right, x + 1);
  }
  return false;
}

double CLocMultimeasureRest::FindBeginning(int ym, int xEnd, int a, int b) {
  const int t = Thin();
  const int start = m_rect.left;
  for (int x = start; x <= xEnd; ++x) {
    const Run r = Column(x, ym);
    if (r.black && a - t <= r.start && r.start <= a + t && b - t <= r.last() && r.last() <= b + t + 2) {
      m_rect.left = x;
      m_rect.right = x + 1;
      FindPreBeginning(ym, start);
      ContinueFindBeginning(ym, xEnd, a - t, a + t, b - t, b + t + 2);
      // The share of full-height columns in the stroke. Two shorter dark columns before four full
      // ones give 4 / 6 = 0.67.
      return double(m_rect.right - x) / m_rect.Width();
    }
  }
  // Moving the right edge past the measure ends the caller's loop, as no later start could find a
  // stroke either.
  m_rect.right = xEnd + 1;
  return 0;
}

void CLocMultimeasureRest::FindPreBeginning(int ym, int xStart) {
  const int t = Thin();
  // Stopping at xStart keeps a retry from taking back columns an earlier try has passed. A run of
  // about a line's thickness is bare staff line and ends the walk.
  while (m_rect.left > xStart) {
    const Run r = Column(m_rect.left - 1, ym);
    if (!r.black || r.length() <= t + 1) break;
    --m_rect.left;
  }
}

void CLocMultimeasureRest::ContinueFindBeginning(int ym, int xEnd, int topMin, int topMax, int bottomMin,
                                                 int bottomMax) {
  while (m_rect.right <= xEnd) {
    const Run r = Column(m_rect.right, ym);
    if (!r.black || r.start < topMin || r.start > topMax || r.last() < bottomMin || r.last() > bottomMax) break;
    ++m_rect.right;
  }
}

double CLocMultimeasureRest::FindMiddle(int ym, int xEnd, int a, int b) {
  const int t = Thin(), n = std::max<int>(m_stave.cut[0].lineCount, 1), T = m_stave.w[StaveDescr::kLineThickness];
  int good = 0, bad = 0;
  while (m_rect.right < xEnd) {
    const Run r = Column(m_rect.right, ym);
    if (!r.black) break;
    if (r.length() <= t + 2) return 0;  // only the staff line: the bar is broken
    // Only after a good column can a tall run be the closing stroke; before that it is the tail of
    // the opening one and counts as bad.
    if (good > 0 && (r.start <= a + t || r.last() >= b - t)) break;  // the closing stroke
    // With lines at 100, 120 and 140 and a total thickness of 20, a good run stays within rows 110
    // to 130 and is at least 12 long.
    if (r.start < (a + ym) / 2 || r.last() > (ym + b) / 2 || r.length() < 3 * T / n) ++bad;
    else ++good;
    ++m_rect.right;
  }
  return good > 0 ? double(good) / (good + bad) : 0;
}

double CLocMultimeasureRest::FindEnding(int ym, int xEnd, int a, int b) {
  const int t = Thin();
  int sum = 0, count = 0;
  while (m_rect.right <= xEnd) {
    const Run r = Column(m_rect.right, ym);
    if (!r.black || r.length() <= t + 2) break;
    const bool top = a - t <= r.start && r.start <= a + t, bottom = b - t <= r.last() && r.last() <= b + t;
    // Each end that meets its line earns half a column. Three full columns and one touching only
    // the top line rate 7 * 0.5 / 4 = 0.875.
    sum += (top ? 1 : 0) + (bottom ? 1 : 0);
    ++m_rect.right;
    ++count;
  }
  return sum > 0 ? sum * 0.5 / count : 0;
}

bool CLocMultimeasureRest::RecognizeNumber(const CRect& measure) {
  const int w = m_rect.Width();
  // Only the middle half of the symbol's width is searched: a width of 80 drops 20 columns on each
  // side.
  CRect r(m_rect.left + w / 4, measure.top, m_rect.right - w / 4, m_cut.y[0]);
  CorrectNumberRect(r);
  m_count = 0;
  if (m_reader && r.Width() > 0 && r.Height() > 0) {
    std::vector<IRectTextReader::TText> found;
    m_reader->ReadRect(r, found);
    // At most nine digits: the count stays within 32 bits.
    int digits = 0;
    // Pieces without a digit come as -1 and are skipped, so they do not shift the decimal places.
    for (const int digit : DigitsOf(found))
      if (digit >= 0 && digits < 9) {
        m_count = m_count * 10 + digit;
        ++digits;
      }
  }
  if (m_count == 0) {
    m_count = 2;
    return false;
  }
  return true;
}

// The top rises while the row above has ink in a tenth of the width, so that tall digits are not
// cut. The bottom rises while its last row is nine tenths ink, which strips staff line rows. At
// width 40 these limits are 4 and 36 columns.
void CLocMultimeasureRest::CorrectNumberRect(CRect& r) const {
  const int w = r.Width();
  if (w > 0) {
    while (r.top > 0 && RowInk(r.top - 1, r.left, r.right) * 10 >= w) --r.top;
    while (r.bottom > 0 && r.bottom > r.top && RowInk(r.bottom - 1, r.left, r.right) * 10 >= 9 * w) --r.bottom;
  }
  r.top = std::max<int>(r.top - 5, 0);
}

int CLocMultimeasureRest::GetNumberFromOcrInfo(const IRectTextReader::TText& info) {
  const int v = info.text.empty() ? -1 : GetNumberFromOcrChar(info.text[0]);
  if (v >= 0) return v;
  return info.alternatives.empty() ? -1 : GetNumberFromOcrChar(info.alternatives[0]);
}

std::vector<int> CLocMultimeasureRest::DigitsOf(const std::vector<IRectTextReader::TText>& pieces) const {
  std::vector<int> digits;
  int height = 0, top = INT_MAX, bottom = INT_MIN;
  for (const IRectTextReader::TText& t : pieces) {
    height = std::max(height, t.rect.Height());
    top = std::min<int>(top, t.rect.top);
    bottom = std::max<int>(bottom, t.rect.bottom);
  }
  // Every digit of a number stands its whole height (give or take a tenth
  // of it, for the overshoot of round digits); a part of one does not.
  const int slack = std::max(1, (bottom - top) / 10);
  // For a number 45 rows high the slack is 4 rows at either end.
  auto whole = [&](const CRect& r) { return r.top <= top + slack && r.bottom >= bottom - slack; };
  for (size_t i = 0; i < pieces.size();) {
    // The run of touching pieces from i that a digit could fill.
    size_t last = i;
    CRect run = pieces[i].rect;
    while (m_characters && last + 1 < pieces.size()) {
      const CRect& next = pieces[last + 1].rect;
      // A gap ends the run, and so does a width beyond the tallest piece's height.
      if (next.left > run.right || std::max<int>(run.right, next.right) - run.left > height) break;
      run.UnionRect(&run, &next);
      ++last;
    }
    const size_t widest = last;
    int joined = -1;
    // Each failed reading drops the last piece; when none succeeds, last is back at i.
    for (; last > i; --last) {
      CRect box = pieces[i].rect;
      for (size_t k = i + 1; k <= last; ++k) box.UnionRect(&box, &pieces[k].rect);
      std::vector<ITupletNumberReader::TChar> read;
      m_characters->ReadRect(box, read);
      if (read.size() == 1 && read[0].text.size() == 1 && read[0].text[0] >= '0' && read[0].text[0] <= '9') {
        joined = read[0].text[0] - '0';
        break;
      }
    }
    if (joined < 0 && widest > i && whole(run)) {
      // The character reader took no join for a digit. Where the run's ink
      // stands as one digit (its box the number's height) but some piece
      // of it does not, the pieces are parts of that digit, not digits of
      // their own: the digit network reads the run whole; without it, the
      // parts give no digit and the whole pieces their own.
      bool parts = false, counted = false;
      for (size_t k = i; k <= widest; ++k) {
        parts = parts || !whole(pieces[k].rect);
        counted = counted || GetNumberFromOcrInfo(pieces[k]) >= 0;
      }
      // If no piece counts as a digit, the run is left alone, so a blob of other marks is not
      // forced into a digit.
      if (parts && counted) {
        joined = m_characters->ReadDigit(run);
        if (joined < 0) {
          for (size_t k = i; k <= widest; ++k)
            if (whole(pieces[k].rect)) digits.push_back(GetNumberFromOcrInfo(pieces[k]));
          i = widest + 1;
          continue;
        }
        // The loop above has taken last back to i; restoring it makes the step below skip the
        // whole run.
        last = widest;
      }
    }
    if (joined >= 0) {
      digits.push_back(joined);
      i = last + 1;
    } else {
      digits.push_back(GetNumberFromOcrInfo(pieces[i]));
      // Only this piece is used up, so the next one may still start a run of its own.
      ++i;
    }
  }
  return digits;
}

// Besides real digits, a few letters count as the digits they are taken for, case-sensitively.
// Failure is -1 because 0 is a valid digit.
int CLocMultimeasureRest::GetNumberFromOcrChar(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
    case 'B': return 9;
    case 'I':
    case 'l':
    case 't': return 1;
    case 'O': return 0;
    case 'g': return 3;
    default: return -1;
  }
}
