// The whole-note localiser: slots, the notehead fitting, the shape test with
// the hole and the ledger lines, clusters and the network's confirmation.
#include "recognition/localizers/CLocWholeNote.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/RleColumnRuns.h"
#include "recognition/ocr/CMoment.h"
#include "varnok/Varnok.h"

// The pointers are kept as given, and the class has no destructor that frees them, so the caller
// must keep all five alive. The projection buffer is shared scratch space: RowProjection and
// ColumnProjection both write it from index 0, up to one entry per pixel of page width.
CLocWholeNote::CLocWholeNote(CRLE* rle, CStaffCuts* cuts, const PageDescr* descr, short* projection, CLocPage* page)
    : m_rle(rle), m_cuts(cuts), m_descr(descr), m_proj(projection), m_page(page) {
  for (auto& c : m_stave.cut) c.lineCount = 5;
  for (auto& n : m_notes) n = CRect(0, 0, 0, 0);
}

CLocWholeNote::CLocWholeNote() {
  for (auto& c : m_stave.cut) c.lineCount = 5;
  for (auto& n : m_notes) n = CRect(0, 0, 0, 0);
}

// With ten notes held, a further one is dropped without a signal. Unlike the recognition path,
// this does not look for a note of the same pitch.
void CLocWholeNote::InsertExternalNote(const CRect& rect, int pitch) {
  if (m_count >= kMaxNotes) return;
  m_notes[m_count] = rect;
  m_pitches[m_count] = pitch;
  ++m_count;
}

// Closes the gap by shifting the later notes down, so order is kept and the next note now has
// index i. The means and m_accepted in Statistic still count the removed note. The index must be
// below m_count, since the count drops in any case.
void CLocWholeNote::RemoveNote(int i) {
  for (int k = i; k + 1 < m_count; ++k) {
    m_notes[k] = m_notes[k + 1];
    m_pitches[k] = m_pitches[k + 1];
  }
  --m_count;
}

bool CLocWholeNote::Init(CRect& rect, int stave) {
  // A negative stave would index before the page's staves.
  if (stave < 0 || stave > 35 || !m_descr) return false;
  m_stave = m_descr->stave[stave];
  const int d = D();
  // A slot is 0.9 of a space high: with d = 20, a rectangle 60 rows high gives 60 / 18 = 3 slots.
  // A stave with no spacing gets none, which also avoids the division by zero.
  m_slots = d > 0 ? int16_t((rect.bottom - rect.top) / (0.9 * d)) : 0;
  return true;
}

int CLocWholeNote::PageWidth() const { return m_page->GetWidth(); }
int CLocWholeNote::PageHeight() const { return m_page->GetHeight(); }

StaveVCut CLocWholeNote::Cut(int x) const {
  StaveVCut c{};
  c.x = x;
  c.lineCount = 5;
  if (m_cuts) m_cuts->GetStaveCutForDescr(c, m_stave);
  return c;
}

// Gives the horizontal run through (x, y) as columns s up to but not including e, and returns true
// for ink (colour 0). The clamp keeps x within 16 bits, so callers may probe just outside a
// rectangle, as with s - 1.
bool CLocWholeNote::XRun(int y, int x, int& s, int& e) const {
  int16_t a = int16_t(std::clamp(x, -1, 32000)), b = 0;
  const int colour = m_rle->GetXSectionForPoint(&a, &b, y);
  s = a;
  e = b;
  return colour == 0;
}

// The vertical counterpart of XRun: rows s to e of the run in column x that holds row y. The
// bounds are filled for white runs too, and the hole measurements rely on that.
bool CLocWholeNote::YRun(int x, int y, int& s, int& e) const {
  int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
  const int colour = m_rle->GetYSectionForPoint(x, &a, &b);
  s = a;
  e = b;
  return colour == 0;
}

// Leaves the ink count of each row in m_proj, starting at index 0, and returns how many entries
// are valid. The next projection call overwrites them. The number of rows is capped at the page
// width because that is the room the buffer is taken to have.
int CLocWholeNote::RowProjection(const CRect& r) const {
  const int n = std::clamp(int(r.bottom - r.top), 0, PageWidth());
  for (int i = 0; i < n; ++i) {
    const int16_t* rec = m_rle->GetRowPointer(r.top + i);
    m_proj[i] = short(rec ? CRLE::GetRowColProjection(std::max(0, int(r.left)), r.right, rec) : 0);
  }
  return n;
}

int CLocWholeNote::ColumnProjection(const CRect& r) const {
  const int n = std::clamp(int(r.right - r.left), 0, PageWidth());
  for (int i = 0; i < n; ++i) {
    const int16_t* rec = m_rle->GetColPointer(r.left + i);
    m_proj[i] = short(rec ? CRLE::GetRowColProjection(std::max(0, int(r.top)), r.bottom, rec) : 0);
  }
  return n;
}

// When Init fails, the notes of an earlier call stay in the list. The network runs after all slots
// are done, so a note it later drops has still kept its pitch from being taken by another
// candidate.
bool CLocWholeNote::Recognize(CRect& rect, int stave, int& first, int&, CLocStaveParams& params) {
  first = 0;
  if (!Init(rect, stave)) return false;
  RecognizeSlots(rect, params);
  VerifyWithNet();
  return m_count > 0;
}

void CLocWholeNote::RecognizeSlots(const CRect& rect, CLocStaveParams& params) {
  CRect r = rect;
  // Skips blank rows at the top: a row is blank when the white run from the left edge passes the
  // right edge.
  for (int s, e; r.top <= r.bottom && !XRun(r.top, r.left, s, e) && e > r.right;) ++r.top;
  const int height = r.bottom - r.top;
  // The slot count comes from the untrimmed height, so trimming makes the slots lower: 60 rows
  // with 3 slots and 15 blank rows on top gives 45 / 3 = 15 rows each.
  const int hs = m_slots ? int(height / m_slots) : height;
  m_count = 0;
  for (int i = 1; i <= m_slots; ++i) {
    CRect slot(r.left, r.top + (i - 1) * hs, r.right, r.top + i * hs);
    // The call refines the slot in place even when it fails, so the cluster search and the second
    // attempt below both start from the fitted rectangle. The empty-size test is needed because
    // fitting can collapse it.
    if (RecognizeInRect(slot, params)) {
      RecognizeCluster(slot, params);
      continue;
    }
    if (r.right - r.left <= 2 || slot.right <= slot.left || slot.bottom <= slot.top) continue;
    // Cut off an attached stem or accidental at the slot's thinnest column.
    const int n = ColumnProjection(slot);
    // The first of equally thin columns wins, and the slot restarts one column after it: with the
    // minimum at index 4, the left edge moves by 5.
    int thinnest = 0;
    for (int k = 1; k < n; ++k)
      if (m_proj[k] < m_proj[thinnest]) thinnest = k;
    slot.left = slot.left + thinnest + 1;
    if (RecognizeInRect(slot, params)) RecognizeCluster(slot, params);
  }
}

// Returns true for a good shape even when the list is already full and the note was not stored.
// The caller's rectangle is altered whether or not the shape passes.
bool CLocWholeNote::RecognizeInRect(CRect& r, CLocStaveParams& params) {
  if (!ImproveRect(r) || !EvaluateRect(r, params)) return false;
  if (m_count < kMaxNotes) {
    m_notes[m_count] = r;
    m_pitches[m_count] = m_currentPitch;
    ++m_count;
  }
  return true;
}

// Tries the four diagonal neighbours half a note height away, which is where a note one staff step
// off would stand. Each place is tried first edge to edge, then shifted by 0.7 of the width so
// that it overlaps the found note by 0.3. Both lower places are always tried, while the upper left
// one is tried only if the upper right one holds a note. Notes found here do not start clusters of
// their own.
bool CLocWholeNote::RecognizeCluster(CRect r, CLocStaveParams& params) {
  const int W = r.right - r.left, H2 = (r.bottom - r.top) / 2;
  auto tryAt = [&](int top, int bottom, int left, int right, int left2, int right2) {
    CRect a(left, top, right, bottom);
    if (RecognizeInRect(a, params)) return true;
    CRect b(left2, top, right2, bottom);
    return RecognizeInRect(b, params);
  };
  const int lower0 = r.top + H2, lower1 = r.bottom + H2, upper0 = r.top - H2, upper1 = r.bottom - H2;
  tryAt(lower0, lower1, r.left - W, r.left, int(r.left - 0.7 * W), int(r.right - 0.7 * W));
  tryAt(lower0, lower1, r.right, r.right + W, int(r.left + 0.7 * W), int(r.right + 0.7 * W));
  if (!tryAt(upper0, upper1, r.right, r.right + W, int(r.left + 0.7 * W), int(r.right + 0.7 * W))) return false;
  return tryAt(upper0, upper1, r.left - W, r.left, int(r.left - 0.7 * W), int(r.right - 0.7 * W));
}

void CLocWholeNote::VerifyWithNet() {
  if (!m_page) return;
  const varnok::Varnok* net = m_page->GetVarnok();
  // The index advances only when a note is kept, because RemoveNote moves the next one into place
  // i. A note whose window leaves the page cannot be put to the network and is kept on its shape
  // alone.
  for (int i = 0; i < m_count;) {
    const varnok::Rect window = CLocNote::CreateRectForNet(ToVarnokRect(m_notes[i]), D());
    if (m_page->IsWithinPageBoundaries(window)) {
      const varnok::SymbolData answer = net ? net->recognizeWholeNote(window) : varnok::SymbolData();
      if (answer.type != varnok::Note1) {
        RemoveNote(i);
        continue;
      }
    }
    ++i;
  }
}

// Fits the rectangle to the ink. A rectangle narrower than 1.3 spaces is first widened to two
// spaces, or to the mean width of the notes accepted so far. The horizontal fit probes the middle
// row, and that row moves whenever the top or bottom does, so it is run again after the vertical
// fit. Fails unless both sides exceed half a space.
bool CLocWholeNote::ImproveRect(CRect& r) {
  const int d = D();
  if (r.right - r.left < 1.3 * d) r.right = m_accepted == 0 ? int(r.left + 2 * d) : r.left + int(m_meanWidth);
  RemoveArches(r);
  ImproveRectHorizontal(r);
  RemoveArches(r);
  ImproveRectVertical(r);
  ImproveRectHorizontal(r);
  return r.bottom - r.top > 0.5 * d && r.right - r.left > 0.5 * d;
}

void CLocWholeNote::RemoveArches(CRect& r) {
  // Top rows white from one edge over more than half the width: a slur or
  // tie touching the note.
  auto cutFrom = [&](auto rowOf, int rows) {
    // The last matching row decides, so rows outside it go too: matches at rows 0, 1 and 4 cut
    // five rows. The right edge is tried only when the left gave nothing. At most half the height
    // can go at each end.
    const int W = r.right - r.left;
    int cut = 0;
    for (int i = 0; i < rows; ++i) {
      int s, e;
      if (!XRun(rowOf(i), r.left, s, e) && e - r.left > W / 2.0) cut = i + 1;
    }
    if (cut == 0)
      for (int i = 0; i < rows; ++i) {
        int s, e;
        if (!XRun(rowOf(i), r.right - 1, s, e) && r.right - 1 - s > W / 2.0) cut = i + 1;
      }
    return cut;
  };
  const int top = r.top;
  r.top += cutFrom([&](int i) { return top + i; }, (r.bottom - r.top) / 2);
  const int bottom = r.bottom;
  r.bottom -= cutFrom([&](int i) { return bottom - 1 - i; }, (r.bottom - r.top) / 2);
}

void CLocWholeNote::ImproveRectHorizontal(CRect& r) {
  const int d = D();
  const int g = std::max(2, int(0.1 * d));
  auto yc = [&] { return (r.top + r.bottom) / 2; };
  auto runAt = [&](int x, int& h) {
    int s, e;
    const bool ink = YRun(x, yc(), s, e);
    h = e - s;
    return ink;
  };
  // Left edge outwards over columns no taller than the last.
  int ref = r.right - r.left, h;
  // Moves outwards while the ink under the middle row does not get taller, since an oval closes
  // towards its edge and growth means another shape begins. At equal height, one column further is
  // looked at to decide.
  while (r.left > 0 && runAt(r.left, h) && h <= ref) {
    if (h == ref) {
      int h2;
      runAt(r.left - 1, h2);
      if (h2 >= ref) break;
    }
    --r.left;
    ref = h;
  }
  while (r.left < r.right && !runAt(r.left, h)) ++r.left;
  // Thin tails on the left.
  const int thin = int(std::ceil(0.4 * d));
  // Drops columns whose run is at most 0.4 of a space, such as a piece of staff line, until the
  // height rises quickly twice in a row, which marks the oval's own edge. With d = 20, the limit
  // is 8 and g is 2: heights 3, 6, 9 stop the trimming, while 3, 4, 5 lose a column.
  while (r.left <= r.right) {
    runAt(r.left, h);
    if (h > thin) break;
    int h1, h2;
    runAt(r.left + 1, h1);
    runAt(r.left + 2, h2);
    if (h1 > h + g && h2 > h1 + g) break;
    ++r.left;
  }
  // Right edge outwards.
  ref = r.bottom - r.top;
  int repeats = 0;
  while (r.right + 2 < PageWidth()) {
    int s, e;
    if (!YRun(r.right + 1, yc(), s, e)) break;
    const int hh = std::min(e, int(r.bottom)) - std::max(s, int(r.top));
    if (hh > ref) break;
    if (hh == ref) {
      // Equal thin columns are a line running on, not the oval closing. At the fourth repeat, the
      // three columns already added and the one they repeated are taken back.
      if (hh < 0.5 * d && ++repeats > 3) {
        r.right -= repeats;
        break;
      }
      int s2, e2;
      YRun(r.right + 2, yc(), s2, e2);
      if (std::min(e2, int(r.bottom)) - std::max(s2, int(r.top)) > hh) break;
    } else {
      repeats = 0;
    }
    ++r.right;
    ref = hh;
  }
  r.right += 1;
  while (r.right > r.left && !runAt(r.right, h)) --r.right;
  // Thin tails on the right.
  while (r.right >= r.left) {
    if (!runAt(r.right, h) || h >= 0.4 * d) break;
    int h1, h2;
    runAt(r.right - 1, h1);
    runAt(r.right - 2, h2);
    if (h1 > h + g && h2 > h1 + g) break;
    --r.right;
  }
}

void CLocWholeNote::ImproveRectVertical(CRect& r) {
  const int d = D();
  // Grows only rectangles lower than one space. Each new row is probed at the middle of the
  // previous row's run, so the walk follows the ink, and it stops at a run touching the left or
  // right edge, as a staff line does.
  if (r.bottom - r.top >= d) return;
  int sl = r.left, sr = r.right;
  bool moved = false, degenerate = false;
  auto grows = [&](int y) {
    int s, e;
    const bool black = XRun(y, (sl + sr) / 2, s, e);
    if (s == e) degenerate = true;
    if (!black || !(s > r.left && e < r.right)) return false;
    sl = s;
    sr = e;
    return true;
  };
  while (r.bottom < PageHeight() && grows(r.bottom)) {
    ++r.bottom;
    moved = true;
  }
  // Looks one row past the row that stopped the walk, so a single bad row does not end the note
  // early.
  if (moved || degenerate) {
    degenerate = false;
    while (r.bottom + 1 < PageHeight() && !degenerate && grows(r.bottom + 1)) ++r.bottom;
  }
  sl = r.left;
  sr = r.right;
  while (r.top > 0 && grows(r.top)) --r.top;
}

// Runs the tests in dependent order: m_onLine comes first because the hole, the pitch and the
// limits all depend on it, and the pitch must be known before ledger lines are counted. A blank
// inner row or a pitch already in the list ends the evaluation before the verdict and the means
// are touched.
bool CLocWholeNote::EvaluateRect(CRect& r, CLocStaveParams& params) {
  const int d = D();
  m_onLine = IsOnLine(r);
  const int inner = RowProjection(CRect(r.left, r.top + 1, r.right, r.bottom - 1));
  for (int i = 0; i < inner; ++i)
    if (m_proj[i] == 0) return false;
  m_holeWidth = m_holeHeight = -1;
  HoleRecognize(r);
  m_currentPitch = CalculatePitch(r);
  for (int i = 0; i < m_count; ++i)
    if (m_pitches[i] == m_currentPitch) return false;
  m_width = int16_t(r.right - r.left);
  m_height = int16_t(r.bottom - r.top);
  m_verdict = 0;
  m_verticalLines = CalculateVerticalLines(r);
  m_momentX = m_momentY = 0;

  const double w = double(m_width) / d, h = double(m_height) / d;
  const double holeH = double(m_holeHeight) / d, holeW = double(m_holeWidth) / d;
  // Sizes are in staff spaces. With d = 20, the hole must be 10 to 20 rows high, and the note at
  // least 26 columns wide on a line or 27 between lines. Pitches run from 11 steps below the
  // bottom line to 9 above the top one.
  bool good = m_currentPitch >= 117 && m_currentPitch <= 145 && m_verticalLines <= 2 && holeH > 0.49 &&
              holeH < 1.01 && (m_onLine || m_meanHoleWidth >= 4) && m_tilt < 0.4 && holeW > 0.24 && holeW < 0.91 &&
              w > (m_onLine ? 1.29 : 1.32) && w < 2.51 && h > 0.49 && h < 1.51;
  if (good) {
    RleColumnRuns runs(*m_rle);
    CMoment moment(&runs);
    moment.ImportPicture(r);
    m_momentX = moment.HuX();
    m_momentY = moment.HuY();
    const double X = m_momentX, Y = m_momentY;
    // The accepted moment ranges differ because a line through the note adds ink to the picture.
    // On a line, the slightly higher Y range up to 0.23 is open only once another note is held.
    if (m_onLine)
      good = X > 0.24 && X < 0.37 && ((Y > 0.06 && Y < 0.205) || (m_count > 0 && Y > 0.2 && Y < 0.23));
    else
      good = X > 0.31 && X < 0.422 && Y > 0.02 && Y < 0.236;
  }
  if (good) m_verdict = IsGoodAddedLinesNumber(r, params) ? 1 : 0;
  Statistic(r);
  return m_verdict != 0;
}

// Looks for a row inked across the whole width, from the middle outwards over a quarter of the
// height each way, and stores the middle row of that line. For rows 100 to 120 and a line on rows
// 105 to 108, the stored row is 106: 4 from the centre and 6 from the top, so it counts. A line
// nearer to an edge than to the centre does not.
bool CLocWholeNote::IsOnLine(CRect r) {
  const int cy = (r.top + r.bottom) / 2, height = r.bottom - r.top;
  auto full = [&](int y) {
    int s, e;
    return XRun(y, r.left, s, e) && s <= r.left && e >= r.right;
  };
  m_lineRow = 0;
  for (int i = 0; i < height / 4.0; ++i) {
    for (int dir : {-1, 1}) {
      const int y = cy + dir * i;
      if (!full(y)) continue;
      int thick = 0;
      while (thick < height && full(y + dir * thick)) ++thick;
      const int row = y + dir * (thick / 2);
      if (std::abs(row - cy) > std::min(row - int(r.top), int(r.bottom) - row)) return false;
      m_lineRow = row;
      return true;
    }
  }
  return false;
}

void CLocWholeNote::HoleRecognize(CRect r) {
  const int d = D();
  short a, b;
  m_tilt = 0;
  if (!m_onLine) {
    m_holeWidth = HoleWidth(r, a, b);
    m_holeHeight = HoleHeight(r, a, b, m_tilt);
    const int mid = (r.left + r.right) / 2, w = r.right - r.left;
    // A wide white gap just inside the top or bottom means the outline is open there, and the
    // width of -1 makes the shape test fail.
    for (int y : {int(r.top) + 1, int(r.bottom) - 1}) {
      int s, e;
      if (!XRun(y, mid, s, e) && s > r.left && e < r.right && e - s > 0.4 * w) m_holeWidth = -1;
    }
    return;
  }
  const int tol = std::max(9, T() / 5 + 2);
  m_holeHeight = 0;
  bool upper = false, lower = false;
  int lineThickness = 0;
  CRect work = r;
  const int cx = (r.left + r.right) / 2;
  int xr = cx, xl = cx - 1;
  // The line splits the hole, so columns are tried from the centre outwards, right and left in
  // turn, until one crosses the line where it is thin and has white above or below it. The two
  // halves may come from different columns.
  while (!(upper && lower) && (xr < work.right || xl >= work.left)) {
    for (int side = 0; side < 2 && !(upper && lower); ++side) {
      const bool right = side == 0;
      const int x = right ? xr : xl;
      if (right ? x >= work.right : x < work.left) continue;
      right ? ++xr : --xl;
      int s, e;
      bool black = YRun(x, m_lineRow, s, e);
      if (!black && right) {
        const int ws = s;
        black = YRun(x, e, s, e);
        if (!black) black = YRun(x, ws - 1, s, e);
      }
      if (!black || e - s > tol || s <= r.top || e >= r.bottom) continue;
      for (int part = 0; part < 2; ++part) {
        bool& found = part == 0 ? upper : lower;
        if (found) continue;
        int ws, we;
        if (part == 0) {
          if (YRun(x, s - 1, ws, we) || ws < r.top) continue;
        } else {
          if (YRun(x, e, ws, we) || we > r.bottom) continue;
        }
        const CRect piece(work.left, ws, work.right, we);
        short p, q;
        m_holeWidth = std::max<int16_t>(m_holeWidth, HoleWidth(piece, p, q));
        double tilt = 0;
        const int h = HoleHeight(piece, p, q, tilt);
        if (h > 0.8 * d || h == 0) {
          m_holeHeight = 0;
          return;
        }
        // A half counts from a quarter of a space: on a thick staff or ledger
        // line through a small note (16-point engraving at 300 dpi: five rows
        // above and below a line four rows thick, d = 17) each half is less
        // than a third of a space, and only the two with the line make the hole.
        if (h < 0.25 * d) continue;
        m_holeHeight = int16_t(m_holeHeight + h);
        m_tilt = std::max(m_tilt, tilt);
        found = true;
        lineThickness = e - s;
        // The working rectangle becomes symmetric about this column.
        const int reach = std::min(x - int(work.left), int(work.right) - x);
        // HoleWidth and HoleHeight probe the middle column of the piece they get, so the piece for
        // the other half must be centred here. With columns 100 to 130 and x = 120, the reach is
        // 10, giving 110 to 130.
        work.left = x - reach;
        work.right = x + reach;
      }
    }
  }
  if (upper && lower) m_holeHeight = int16_t(m_holeHeight + lineThickness);
}

int16_t CLocWholeNote::HoleWidth(CRect r, short& yMin, short& yMax) {
  const int cx = (r.left + r.right) / 2, yc = (r.top + r.bottom) / 2;
  int lo = 0, hi = 0;
  bool any = false;
  for (int x = cx; x < r.right; ++x) {
    int s, e;
    if (!YRun(x, yc, s, e)) continue;
    if (s == e) {
      s = r.top;
      e = r.bottom;
    } else {
      s = std::max(s, int(r.top) + 1);
      e = std::min(e, int(r.bottom) - 1);
    }
    // The wall's runs shorten towards the outer edge, so a run strictly inside the rows gathered
    // so far means the wall has been passed.
    if (any && s > lo && e < hi) break;
    lo = any ? std::min(lo, s) : s;
    hi = any ? std::max(hi, e) : e;
    any = true;
  }
  yMin = short(lo);
  yMax = short(hi);
  int widest = 0, sum = 0, thin = 0;
  for (int y = lo; y < hi; ++y) {
    int s, e;
    if (XRun(y, cx, s, e)) continue;
    widest = std::max(widest, e - s);
    sum += e - s;
    int bs, be;
    // Counts rows whose left wall is under 5 pixels thick; more than five such rows make the width
    // 0, which fails the shape test. The mean width above is taken over all rows of the span, also
    // those with ink at the centre.
    if (XRun(y, s - 1, bs, be) && be - bs < 5) ++thin;
  }
  m_meanHoleWidth = hi > lo ? sum / (hi - lo) : 0;
  if (thin > 5) return 0;
  return int16_t(widest);
}

int16_t CLocWholeNote::HoleHeight(CRect r, short& left, short& right, double& tilt) {
  const int cx = (r.left + r.right) / 2, yc = (r.top + r.bottom) / 2;
  int s = 0, e = 0, y = yc;
  for (; y < r.bottom; ++y)
    if (!XRun(y, cx, s, e)) break;
  if (y >= r.bottom) {
    tilt = 1.0;
    return 0;
  }
  left = short(s);
  right = short(e);
  int tallest = 0, rises = 0, previousTop = r.top;
  // The tilt is the share of columns whose run starts higher than the one before, so a hole
  // leaning up to the right scores high: 6 rises in 20 columns give 0.3, under the limit of 0.4. A
  // piece with no white below its middle gets 1.0 and height 0.
  for (int x = s; x < e; ++x) {
    int ys, ye;
    const bool black = YRun(x, yc, ys, ye);
    ys = std::max(ys, int(r.top));
    ye = std::min(ye, int(r.bottom));
    if (!black) tallest = std::max(tallest, ye - ys);
    if (ys < previousTop) ++rises;
    previousTop = ys;
  }
  tilt = e > s ? double(rises) / (e - s) : 1.0;
  return int16_t(tallest);
}

int16_t CLocWholeNote::HoleHeight(CRect r, short& left, short& right) {
  double tilt;
  return HoleHeight(r, left, right, tilt);
}

// Counts half spaces up from the bottom line; even steps are lines, odd ones spaces. When that
// disagrees with m_onLine, m_onLine wins and the nearest fitting place is taken. With d = 20, the
// bottom line at 200 and the centre at 171, 2.9 rounds to 3; on a line, the one at 180 is within
// 10 rows, so the steps become 2 and the pitch 130.
int CLocWholeNote::CalculatePitch(CRect r) {
  const int d = D();
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  const int cy = (r.top + r.bottom) / 2;
  const double s = (cut.y[4] - cy) / (0.5 * d);
  int steps = int(s) + (s - int(s) > 0.5 ? 1 : 0);
  const bool even = steps % 2 == 0;
  if (even != m_onLine) {
    bool fixed = false;
    if (cut.y[0] - 0.5 * d < cy && cy < cut.y[4] + 0.5 * d) {
      for (int k = 1; k <= 5 && !fixed; ++k) {
        if (m_onLine) {
          if (std::abs(cy - cut.y[k - 1]) < 0.5 * d) {
            steps = 2 * (5 - k);
            fixed = true;
          }
        } else if (k <= 4 && cut.y[k - 1] < cy && cy < cut.y[k]) {
          steps = 9 - 2 * k;
          fixed = true;
        }
      }
    }
    // Outside the staff, the step below is taken. Under the bottom line the conversion truncates
    // towards zero, so -1.9 gives -1, and a note on a ledger line is corrected to -2, pitch 126.
    if (!fixed) steps -= 1;
  }
  return 128 + steps;
}

int CLocWholeNote::CountRowStrokes(int y, const CRect& r, int k) const {
  int count = 0;
  for (int x = r.left; x < r.right;) {
    int s, e;
    const bool black = XRun(y, x, s, e);
    if (black) {
      const int ms = std::max(s, int(r.left)), me = std::min(e, int(r.right));
      int ys, ye;
      if (me - ms >= 3 || (YRun((ms + me) / 2, y, ys, ye) && ye - ys > k)) ++count;
    }
    // The x + 1 guarantees progress even if a run comes back empty.
    x = std::max(e, x + 1);
  }
  return count;
}

// Takes the largest stroke count of three rows: the middles of the upper and lower halves and the
// centre. An open oval shows two walls, and EvaluateRect refuses more than two, so later rows are
// skipped once three are found.
int CLocWholeNote::CalculateVerticalLines(CRect r) {
  const int d = D();
  const int cy = (r.top + r.bottom) / 2, k = int(0.2 * d), mc = (r.left + r.right) / 2;
  int result = CountRowStrokes((r.top + cy) / 2, r, k);
  if (result < 3) {
    int count = 0;
    for (int x = r.left; x < r.right;) {
      int s, e;
      const bool black = XRun(cy, x, s, e);
      x = std::max(e, x + 1);
      if (!black) continue;
      const int ms = std::max(s, int(r.left)), me = std::min(e, int(r.right));
      if (me - ms <= 2) continue;
      int ys, ye;
      // On a line, the centre row also crosses the line itself, whose run is low; it must not
      // count as a stroke.
      if (m_onLine && YRun((ms + me) / 2, cy, ys, ye) && ye - ys <= k) continue;
      ++count;
      // Takes the stroke's outer end. If that is nearer the centre than the edge, the stroke
      // stands inside the hole, and 9 forces a refusal: in columns 100 to 130, a run 112 to 118
      // has its end 3 from the centre and 12 from the edge.
      const int end = ms > mc ? me : ms;
      if (std::abs(end - mc) < std::min(end - int(r.left), int(r.right) - end)) {
        count = 9;
        break;
      }
    }
    result = std::max(result, count);
  }
  if (result < 3) result = std::max(result, CountRowStrokes((cy + r.bottom) / 2, r, k));
  return result;
}

int CLocWholeNote::CalculateAddedLinesNumber(CRect r, CLocStaveParams& params) {
  const int pitch = m_currentPitch;
  if (pitch >= 128 && pitch <= 136) return 0;
  const bool below = pitch < 128;
  const int e = below ? 128 - pitch : pitch - 136;
  // Allows two lines more than the pitch needs, so that a surplus is noticed, and stays within the
  // 20 entries of ys: pitch 124 gives 4 / 2 + 2 = 4.
  const int most = std::min(20, e / 2 + 2);
  const int d = D();
  StaveVCut cut = Cut((r.left + r.right) / 2);
  CRect area = r;
  area.left -= int(0.1 * (r.right - r.left));
  area.right += (area.right - area.left) / 10;
  // The searched area starts half a space outside the staff, which leaves out its outer line, and
  // ends 0.3 of a space short of the note's far edge. It is a little wider than the note because
  // ledger lines stick out.
  if (below) {
    area.top = int(cut.y[4] + 0.5 * d);
    area.bottom = r.bottom - int(0.3 * d);
  } else {
    area.top = r.top + int(0.3 * d);
    area.bottom = int(cut.y[0] - 0.5 * d);
  }
  int ys[20], count = 0, topPitch = -1;
  CRect ledger(0, 0, 0, 0), exclude(0, 0, 0, 0);
  const CRLE& rle = m_page && m_page->GetOwner() ? m_page->GetOwner()->m_rle : *m_rle;
  return CLocStem::FindLinesForNotes(area, cut, ys, count, topPitch, ledger, most, exclude, params, rle);
}

bool CLocWholeNote::IsGoodAddedLinesNumber(CRect r, CLocStaveParams& params) {
  m_ledgerLines = int16_t(CalculateAddedLinesNumber(r, params));
  const int pitch = m_currentPitch;
  if (pitch >= 127 && pitch <= 137) {
    m_expectedLedgerLines = m_ledgerLines;
    return true;
  }
  // Every second step adds a ledger line, and integer division covers the spaces: 126 and 125 need
  // one, 124 needs two. From 127 to 137 no line is needed, and whatever count was found is
  // accepted.
  m_expectedLedgerLines = int16_t(pitch < 127 ? (128 - pitch) / 2 : (pitch - 136) / 2);
  return m_ledgerLines == m_expectedLedgerLines;
}

// Running means over accepted shapes: a mean of 30 from two notes and a new width of 36 give 32.
// ImproveRect uses the mean width for later notes; the count is not reset with the note list, so
// it carries over from one rectangle to the next.
void CLocWholeNote::Statistic(CRect r) {
  if (!m_verdict) return;
  const double n = m_accepted;
  m_meanHeight = m_meanHeight * n / (n + 1) + double(r.bottom - r.top) / (n + 1);
  m_meanWidth = m_meanWidth * n / (n + 1) + double(r.right - r.left) / (n + 1);
  ++m_accepted;
}

// Looks for a row inked across the whole width, from half a height above the rectangle to three
// quarters below it: rows 100 to 120 are searched from 90 to 135.
bool CLocWholeNote::IsAddedLine(CRect r) {
  const int h = r.bottom - r.top;
  const int top = r.top - int(0.5 * h);
  const int extended = r.bottom - top;
  const int bottom = r.bottom + extended / 2;
  for (int y = top; y < bottom; ++y) {
    int s, e;
    if (XRun(y, r.left, s, e) && s <= r.left && e >= r.right) return true;
  }
  return false;
}

bool CLocWholeNote::HasVertLines(CRect& r) {
  const double step = 0.3 * D();
  const int n = ColumnProjection(r);
  bool dropped = false;
  for (int i = 1; i < n; ++i) {
    const bool drop = m_proj[i - 1] - m_proj[i] > step;
    if (!dropped) {
      if (drop) {
        // The first sharp fall in ink must come within the first 0.3 of a space, 6 columns at d =
        // 20; a later one ends the test with false.
        if (i > step) return false;
        dropped = true;
      }
    } else if (i >= n - step && !drop) {
      return true;
    }
  }
  return false;
}
