// The tuplet searches of the arc localizer: numbers by beam groups, brackets
// from the seed search, brackets beside the digits the page has read, traced
// arcs that are slur-shaped brackets, and the completion of half brackets;
// the tuplet queries and their insertion into the page score.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/ITupletNumberReader.h"

namespace {

// The library rectangle stores a size and CRect stores edges, so right and bottom come out
// exclusive: x 10 with width 5 gives left 10 and right 15.
CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }
// An inverted CRect becomes a rectangle of zero width or height at the same left and top, so
// negative sizes don't reach the library type.
varnok::Rect ToLib(const CRect& r) {
  return varnok::Rect(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
}
long BracketArea(const CRect& r) { return r.IsRectEmpty() ? 0 : long(r.Width()) * long(r.Height()); }
// The result of IntersectRect is tested first, so rectangles that don't meet, or that touch only
// at an edge, count as 0.
long Overlap(const CRect& a, const CRect& b) {
  CRect i(0, 0, 0, 0);
  return i.IntersectRect(&a, &b) ? BracketArea(i) : 0;
}
// A value of 1 or less counts as unread and becomes a triplet, the default number.
int NumberOrThree(int n) { return n > 1 ? n : 3; }

}  // namespace

// The line keeps its own x1 and x2 but takes its heights from the group's first line at those
// columns. The number area beside it is therefore measured from the first line, not from an inner
// one. A line with h of 0 is left as it is.
void PrepareBeam(varnok::HorParlgrm& line, const varnok::HorParlgrm& first) {
  if (line.h == 0) return;
  line.y1 = first.yApprx(line.x1);
  line.y2 = first.yApprx(line.x2);
}

// Beam numbers.

bool CLocArches::RecognizeBeamTuplet() {
  // Works through m_tuplets and returns false on every path, so the result doesn't tell whether
  // anything was found. Each beam group with two or more stems gets one candidate, which its lines
  // fill through the overload below.
  if (!m_page) return false;
  CLocMgrBeam& beams = m_page->m_mgrBeam;
  for (int g = 0; g < beams.GetSize(); ++g) {
    const CLocBeamPage& group = beams.GetBeam(g);
    if (group.GetStemCount() <= 1) continue;
    auto t = std::make_unique<CTuplet>(m_rle, m_page);
    t->SetLocArches(this);
    // Begin(0) gives the group's first line. If there is none, a default parallelogram stands in,
    // and the isValid test of the overload decides about it.
    const CLocBeamIterator begin = group.Begin(0);
    const varnok::HorParlgrm first = begin != group.End(begin) ? *begin : varnok::HorParlgrm();
    bool flag = false;
    // The lines below (above) the first line, furthest first.
    for (int k = 5; k >= 1; --k)
      for (CLocBeamIterator it = group.Begin(k), end = group.End(it); it != end; ++it) {
        varnok::HorParlgrm line = *it;
        PrepareBeam(line, first);
        flag = RecognizeBeamTuplet(line, g, t.get());
        if (flag) break;
      }
    if (!flag)
      for (int k = -5; k <= -1; ++k)
        for (CLocBeamIterator it = group.Begin(k), end = group.End(it); it != end; ++it) {
          varnok::HorParlgrm line = *it;
          PrepareBeam(line, first);
          flag = RecognizeBeamTuplet(line, g, t.get());
        }
    if (!flag) RecognizeBeamTuplet(first, g, t.get());
    // A complete tuplet already in the list that contains this one wins, and the new candidate is
    // destroyed with its unique_ptr. Otherwise ownership moves into m_tuplets.
    bool covered = false;
    for (const auto& u : m_tuplets)
      if (u->IsComplete() && u->IsPartOfTuplet(t->GetTuplet())) covered = true;
    if (t->IsComplete() && !covered) m_tuplets.push_back(std::move(t));
  }
  return false;
}

// Tries a series of places for the number, each one only if those before it failed. The setters of
// t are called only after a number was found, so a false return leaves t untouched.
bool CLocArches::RecognizeBeamTuplet(const varnok::HorParlgrm& beam, int g, CTuplet* t) {
  if (!beam.isValid() || !m_page || !t) return false;
  const CLocBeamPage& group = m_page->m_mgrBeam.GetBeam(g);
  int s = 0;
  CLocStem::TVertDirection v = CLocStem::kUp;
  group.GetBeamInfo(s, v);
  CLocStaveParams& params = m_page->GetLocStave(s)->GetParams();
  const int d = params.GetLineDistance(), lt = params.GetLineThickness();
  const int qw = params.GetQuarterNoteWidth(), hw = params.GetHalfNoteWidth();
  const StaveDescr* descr = params.GetStaveDescr();
  // Without a stave description the line count stays 0, which the gap computation below tests
  // before it divides.
  const int nl = descr ? descr->cut[0].lineCount : 0;
  const varnok::Rect B = beam.toRect();
  const int stems = group.GetStemCount();

  // 1. The line crosses two stems at least.
  int w = 0;
  // The beam is widened by the average stem width on both sides, so that end stems which merely
  // touch its ends still overlap it. Stem widths of 3, 4 and 5 give a margin of 4.
  for (int i = 0; i < stems; ++i) w += group.GetLocStem(i).m_rcStem.Width();
  w = stems > 0 ? w / stems : 0;
  const CRect wide = ToCRect(varnok::Rect(B.x - w, B.y, B.width + 2 * w, B.height));
  int crossed = 0;
  for (int i = 0; i < stems; ++i)
    if (Overlap(group.GetLocStem(i).m_rcStem, wide) > 0) ++crossed;
  if (crossed < 2) return false;

  // 2. The area beside the beam, away from the notes.
  const int m = beam.middlePoint().y;
  const int gap = nl > 0 ? lt / nl : 0;
  // The area covers the middle half of the beam and is 2 * d high: a beam at x 100 with width 80
  // gives columns 120 to 160. Rows grow downwards, so with stems down it lies below the beam and
  // with stems up above it, on the side away from the noteheads.
  varnok::Rect N(B.x + B.width / 4, 0, B.width / 2, 2 * d);
  N.y = v == CLocStem::kDown ? m + beam.h + gap : m - 2 * d - gap;
  // An area that leaves the page ends the search at once; the later places are not tried.
  if (!m_page->IsWithinPageBoundaries(N)) return false;
  CRect found(0, 0, 0, 0);
  varnok::Rect A = N;
  int n = RecognizeTupletNumber(found, ToCRect(N), v, &params, true);
  if (n < 0) {
    // 4. The same area moved off the stave.
    CRect N2 = ToCRect(N);
    // The area moves only if it reaches past the stave's edge at its middle column. It then starts
    // half a line distance outside that edge and keeps its columns and its height of 2 * d.
    const int cx = (N2.left + N2.right) / 2;
    bool moved = false;
    if (v == CLocStem::kDown && N2.top < BottomEdge(s, cx)) {
      N2.top = BottomEdge(s, cx) + d / 2;
      N2.bottom = N2.top + 2 * d;
      moved = true;
    } else if (v != CLocStem::kDown && TopEdge(s, cx) < N2.bottom) {
      N2.bottom = TopEdge(s, cx) - d / 2;
      N2.top = N2.bottom - 2 * d;
      moved = true;
    }
    if (moved) n = RecognizeTupletNumber(found, N2, v, &params, true);
  }
  if (n < 0) {
    // 5. Beyond the noteheads.
    CRect N3 = ToCRect(N);
    // The area is narrowed to avoid neighbouring notes, then widened again to about 1.5 * d. With
    // width 60, qw 20 and d 20 it shrinks by 25 on each side to 10, then grows by 10 on each side
    // to 30. A width that went negative is restored by the same step.
    const int narrow = int(1.25 * qw);
    N3.DeflateRect(narrow, 0);
    const int least = int(1.5 * d);
    if (N3.Width() < least) {
      const int grow = (least - N3.Width()) / 2;
      N3.InflateRect(grow, 0);
    }
    // This call replaces only the rows of N3; the columns chosen above stay.
    MakeBeamNumberRectSkipNotes(N3, g);
    n = RecognizeTupletNumber(found, N3, v, &params, true);
    if (n >= 0) A = ToLib(N3);
  }
  if (n < 0) {
    // 6. Among the page's single digits.
    int top = 0, bottom = 0;
    // The full extent of the stems bounds the last search area, which lies on the notes' side of
    // the beam: from its middle to 2 * d beyond the furthest stem box. The bottoms are exclusive,
    // hence the - 1.
    for (int i = 0; i < stems; ++i) {
      const CRect& e = group.GetLocStem(i).m_rcFull;
      top = i == 0 ? e.top : std::min<int>(top, e.top);
      bottom = i == 0 ? e.bottom - 1 : std::max<int>(bottom, e.bottom - 1);
    }
    varnok::Rect area = v == CLocStem::kUp ? varnok::Rect(N.x - d / 3, m, N.width + d / 3, bottom + 2 * d - m)
                                           : varnok::Rect(N.x, top - 2 * d, N.width + d / 3, m - (top - 2 * d));
    if (!m_page->IsWithinPageBoundaries(area)) return false;
    const ITupletNumberReader* reader = m_page->GetTupletNumberReader();
    if (!reader) return false;
    std::vector<ITupletNumberReader::TDigit> digits;
    reader->GetSingleDigits(digits);
    // found carries the search area into the call, and afterwards it is used as the box of the
    // digit.
    found = ToCRect(area);
    n = CTuplet::FindNumberInSingleDigits(digits, found);
    if (n < 0) return false;
    A = ToLib(found);
  }

  // 7. The tuplet spans the line on both sides of its number.
  const int a = hw / 2;
  // Each half shares one column with the number's box: with beam.x1 at 100 and A.x at 140 the
  // width is 41, so column 140 is included. The minimum width of 1 keeps a half from being empty
  // when the number lies past an end of the beam.
  varnok::Rect left(beam.x1, A.y, A.x - beam.x1 + 1, A.height);
  if (v == CLocStem::kUp) left.x -= a;
  left.width = std::max(left.width, 1);
  varnok::Rect right(A.x + A.width - 1, A.y, 0, A.height);
  right.width = beam.x2 - right.x + 1 + (v == CLocStem::kDown ? a : 0);
  right.width = std::max(right.width, 1);
  t->SetLeftRect(ToCRect(left));
  t->SetRightRect(ToCRect(right));
  // The direction is 1 for a number below the middle of the beam and -1 for one above it.
  t->SetDirection(m < (found.top + found.bottom) / 2 ? 1 : -1);
  t->SetStave(s);
  t->SetNumber(NumberOrThree(n));
  t->SetNumberRect(found);
  t->SetSource(CTuplet::kBeam);
  return true;
}

// Rewrites only the top and bottom of r, so that it lies just beyond the noteheads within its
// columns. The caller must have checked m_page; a group without stems leaves r unchanged.
void CLocArches::MakeBeamNumberRectSkipNotes(CRect& r, int g) {
  const CLocBeamPage& group = m_page->m_mgrBeam.GetBeam(g);
  const int stems = group.GetStemCount();
  if (stems <= 0) return;
  bool in = false;
  int topIn = 0, bottomIn = 0, topAll = 0, bottomAll = 0;
  for (int i = 0; i < stems; ++i) {
    const CRect& e = group.GetLocStem(i).m_rcFull;
    topAll = i == 0 ? e.top : std::min<int>(topAll, e.top);
    bottomAll = i == 0 ? e.bottom : std::max<int>(bottomAll, e.bottom);
    // A stem counts if its left or right edge falls within the columns of r; a box that spans r
    // completely does not count. If no stem counts, the extent of the whole group is used instead.
    const bool leftIn = r.left <= e.left && e.left < r.right;
    const bool rightIn = r.left < e.right && e.right <= r.right;
    if (leftIn || rightIn) {
      topIn = in ? std::min<int>(topIn, e.top) : e.top;
      bottomIn = in ? std::max<int>(bottomIn, e.bottom) : e.bottom;
      in = true;
    }
  }
  int stave = 0, stem = 0;
  CLocStem::TVertDirection v = CLocStem::kUp;
  // The direction of the last stem decides for the group. With stems down the noteheads are on
  // top, so the area goes above them, otherwise below.
  group.GetStemInfo(stems - 1, stave, stem, v);
  const int d = m_page->GetLocStave(stave)->GetParams().GetLineDistance();
  if (v == CLocStem::kDown) {
    const int y = in ? topIn : topAll;
    r.bottom = y;
    r.top = y - 2 * d;
  } else {
    const int y = in ? bottomIn : bottomAll;
    r.top = y;
    r.bottom = y + 2 * d;
  }
}

int CLocArches::RecognizeTupletNumber(CRect& found, const CRect& area, int, CLocStaveParams* params, bool) {
  // Every caller reads here, the joining of two halves and the completion
  // of a half bracket included: their number decides whether they join.
  const ITupletNumberReader* reader = m_page ? m_page->GetTupletNumberReader() : nullptr;
  // A reader can only come from a page, so this test also guards the use of *m_page below. Missing
  // data and numbers outside 2 to 10 both return -1, which callers take as "no number".
  if (!reader || !m_rle || !params) return -1;
  const int n = CTuplet::RecognizeNumber(found, *reader, *m_rle, *m_page, *params, area, false, nullptr);
  return n >= 2 && n <= 10 ? n : -1;
}

// Brackets.

bool CLocArches::RecognizeTuplet(CRect seed) {
  const int cx = (seed.left + seed.right) / 2;
  // A seed whose row lies between the edges of the current stave is not tried as a bracket. The
  // return value is false either way; what is found goes into m_tuplets.
  if (TopEdge(cx) <= seed.bottom && seed.bottom <= BottomEdge(cx)) return false;
  RecognizeHorizontalTuplet(seed);
  return false;
}

bool CLocArches::RecognizeHorizontalTuplet(CRect r) {
  const int hw = Hw(), d = D(), lt = Lt();
  if (!m_rle) return false;
  // The seed is one row's run of the line: a bracket that slants with its
  // notes is a stair of short runs, each shorter than the bracket. Its
  // length is measured once the line is followed to its ends.
  HorizontalLine(r, false, nullptr, nullptr);
  // From here on r is the followed line, not the seed.
  if (r.Width() < 1.5 * hw) return false;
  // The hooks at both ends.
  int hL = 0, hR = 0;
  bool downL = true, downR = true;
  // Each hook is looked for in the outer 0.3 * hw columns of the line. A hook that points down
  // gives direction -1, one that points up gives 1.
  CTuplet::FindBrace(*m_rle, r.left, r.left + int(0.3 * hw), r.bottom, hL, downL);
  CTuplet::FindBrace(*m_rle, int(r.right - 0.3 * hw), r.right, r.bottom, hR, downR);
  const int dirL = downL ? -1 : 1, dirR = downR ? -1 : 1;
  // No stem or barline through its middle.
  for (int x = int(r.left + 0.3 * hw); x < r.right - 0.3 * hw; ++x) {
    // The 0.3 * hw columns at both ends are left out, since the hooks themselves are vertical
    // strokes. With d at 20, a column run longer than 12 pixels rejects the line.
    const Run c = ColRun(x, r.bottom);
    if (c.black && c.width() > 0.6 * d) return false;
  }
  const int hMax = std::max(hL, hR);
  if (hMax > 1.5 * d || hMax < 9) return false;
  CTuplet t(m_rle, m_page);
  t.SetLocArches(this);
  // A line is a half if one hook is more than twice as high as the other. Heights 20 and 9 make a
  // left half, as 18 < 20; heights 20 and 10 are still a whole bracket. The rectangle of a half
  // spans the height of its hook, on the side the hook points to.
  if (hR * 2 < hL) {
    // The left half of a bracket.
    t.SetDirection(dirL);
    t.SetLeftRect(dirL == -1 ? CRect(r.left, r.top, r.right, r.top + hL) : CRect(r.left, r.top - hL, r.right, r.top));
  } else if (hR > 2 * hL) {
    t.SetDirection(dirR);
    t.SetRightRect(dirR == -1 ? CRect(r.left, r.top, r.right, r.top + hR) : CRect(r.left, r.top - hR, r.right, r.top));
  } else {
    // A whole bracket, its number over or under its middle.
    if (dirL != dirR) return false;
    t.SetDirection(dirL);
    const int cx = (r.left + r.right) / 2;
    int top = r.top, bottom = r.bottom;
    CRect area(0, 0, 0, 0);
    if (dirL == -1) {
      // The number is sought in a strip hw wide around the middle column, reaching twice the hook
      // height past the line, on the side of the hooks.
      bottom = r.bottom + hMax;
      area = CRect(cx - hw / 2, r.top + lt / 5 + 2, cx + hw / 2, r.bottom + 2 * hMax);
    } else {
      top = r.top - hMax;
      area = CRect(cx - hw / 2, r.top - 2 * hMax, cx + hw / 2, r.bottom - lt / 5 + 2);
    }
    CRect found(0, 0, 0, 0);
    const int n = RecognizeTupletNumber(found, area, dirL, &m_params, true);
    if (n < 0) return false;
    // A complete tuplet that already contains this bracket makes it redundant, so it is dropped.
    const CRect bracket(r.left, top, r.right, bottom);
    for (const auto& u : m_tuplets)
      if (u->IsComplete() && u->IsPartOfTuplet(bracket)) return false;
    t.SetLeftRect(CRect(r.left, top, area.left, bottom));
    t.SetRightRect(CRect(area.right, top, r.right, bottom));
    int stave = m_currentStave;
    // A bracket with hooks up whose top rises above the current stave's top edge is given to the
    // stave before it. One with hooks down that reaches below the bottom edge goes to the next
    // stave.
    if (dirL == 1 && TopEdge(r.left) > top) stave = m_currentStave - 1;
    else if (dirL == -1 && BottomEdge(r.left) < bottom) stave = m_currentStave + 1;
    t.SetStave(stave);
    t.SetNumber(NumberOrThree(n));
    t.SetSource(CTuplet::kBracket);
    m_tuplets.push_back(std::make_unique<CTuplet>(t));
    return false;
  }
  // Only halves get here. InsertTuplet may join them with a half found earlier, whichever side
  // came first.
  t.SetStave(CorrectStaffNum(m_currentStave, t.GetDirection(), r.left, (r.top + r.bottom) / 2));
  InsertTuplet(t);
  return false;
}

// The first entry that contains t, or that can be joined with it, decides, so the order of
// m_tuplets matters. On a join the existing entry is kept and updated in place; without either, a
// copy of t is appended to wait for its other half.
void CLocArches::InsertTuplet(CTuplet& t) {
  for (const auto& u : m_tuplets) {
    if (u->IsPartOfTuplet(t.GetTuplet())) return;
    int n = 0;
    CRect numberRect(0, 0, 0, 0);
    if (u->ConnectTuplets(&t, &m_params, n, numberRect)) {
      u->SetNumber(n >= 2 ? n : 3);
      u->SetNumberRect(numberRect);
      u->SetSource(CTuplet::kBracket);
      return;
    }
  }
  m_tuplets.push_back(std::make_unique<CTuplet>(t));
}

// Numbers first.

void CLocArches::RecognizeTupletsStartingFromNumbers() {
  const ITupletNumberReader* reader = m_page ? m_page->GetTupletNumberReader() : nullptr;
  if (!reader) return;
  std::vector<ITupletNumberReader::TDigit> digits;
  reader->GetSingleDigits(digits);
  for (const auto& digit : digits) {
    // Both sides of a digit are tried separately. Each gives a half at most, and InsertTuplet
    // brings the two together.
    RecognizeTupletNextToNumber(digit.rect, digit.value, true);
    RecognizeTupletNextToNumber(digit.rect, digit.value, false);
  }
  std::vector<ITupletNumberReader::TChar> chars;
  reader->GetPageCharacters(chars);
  for (const auto& c : chars) {
    if (c.text.empty() || c.rect.IsRectEmpty() || c.rect.IsRectNull()) continue;
    const varnok::Rect r = ToLib(c.rect);
    if (!m_page->IsWithinPageBoundaries(r)) continue;
    // Only the first character is used. One that is no digit gives a value the callee refuses: 'A'
    // in ASCII gives 17, which is not 3, 5 or 6.
    const int value = c.text[0] - '0';
    RecognizeTupletNextToNumber(r, value, true);
    RecognizeTupletNextToNumber(r, value, false);
  }
}

void CLocArches::RecognizeTupletNextToNumber(const varnok::Rect& num, int value, bool leftSide) {
  if ((value != 3 && value != 5 && value != 6) || !m_rle || !m_page) return;
  const int s = leftSide ? -1 : 1;
  // Looks for the bracket line one and then two number widths away, at the outer column of the
  // shifted box. For a number at x 100 with width 10 these are columns 90 and 80 on the left, 119
  // and 129 on the right.
  for (int k = 1; k <= 2; ++k) {
    varnok::Rect M = num;
    M.x += s * k * num.width;
    if (!m_page->IsWithinPageBoundaries(M)) return;
    const int c = M.y + (M.height - 1) / 2;
    const int x0 = leftSide ? M.x : M.x + M.width - 1;
    for (int i = 0; i < num.height; ++i) {
      // The rows are visited from the middle outwards, with offsets 0, 1, -1, 2, -2, so each row
      // of the box is probed once and the nearest to the middle comes first.
      const int y = c + ((i & 1) ? (i + 1) / 2 : -(i / 2));
      const Run probe = RowRun(x0, y);
      if (!probe.black) continue;
      CRect L(x0, y, x0 + 1, y);
      CPoint p1(0, 0), p2(0, 0);
      HorizontalLine(L, false, &p1, &p2);
      // p1 is inclusive and p2 exclusive, hence the - 1 and + 1. A level line with p1.y 50 and
      // p2.y 51 gets rows 50 to 51, and a slanted one covers both of its ends.
      L.top = std::min<int>(p1.y, p2.y - 1);
      L.bottom = std::max<int>(p1.y + 1, p2.y);
      if (L.Width() < D()) continue;
      int index = 0;
      const CLocStave* S = m_page->GetLocStave(ToCRect(num), &index);
      if (!S) return;
      const int h = int(0.3 * S->GetParams().GetHalfNoteWidth());
      // The hook is looked for at the end away from the number: the left end on the left side, the
      // right end on the right side.
      const int hx = leftSide ? p1.x : p2.x - h;
      const int hy = leftSide ? p1.y : p2.y - 1;
      int height = 0;
      bool down = true;
      CTuplet::FindBrace(*m_rle, hx, hx + h - 1, hy, height, down);
      CTuplet t(m_rle, m_page);
      t.SetLocArches(this);
      t.SetDirection(down ? -1 : 1);
      t.SetNumber(NumberOrThree(value));
      t.SetNumberRect(ToCRect(num));
      t.SetSource(CTuplet::kBracket);
      if (leftSide) t.SetLeftRect(L);
      else t.SetRightRect(L);
      t.SetStave(CorrectStaffNum(index, t.GetDirection(), num.x, num.y + (num.height - 1) / 2));
      InsertTuplet(t);
    }
  }
}

// Arcs that are brackets.

bool CLocArches::IsRecognizedTupletInArchLocation(const CArcheInfo& a, const CTuplet& t, bool& inside) const {
  // The first complete tuplet that contains t decides. inside compares columns only, and it is
  // left unset when the result is false.
  for (const auto& u : m_tuplets) {
    if (!u->IsComplete() || !u->IsPartOfTuplet(t.GetTuplet())) continue;
    inside = u->GetTuplet().left <= a.m_bigRect.left && a.m_bigRect.right <= u->GetTuplet().right;
    return true;
  }
  return false;
}

// Returning true makes Accept drop the arc in favour of a tuplet. The arc is passed by value, so
// the caller's copy doesn't change.
bool CLocArches::ChangeArcToTuplet(CArcheInfo a) {
  if (!m_page) return false;
  const CLocStaveParams* own = StaveParams(a.m_staff);
  const int hw = own ? own->GetHalfNoteWidth() : Hw();
  const int d = D();
  const CRect& body = a.m_rect;
  const CRect& big = a.m_bigRect;
  CTuplet t(m_rle, m_page);
  t.SetLocArches(this);
  t.SetLeftRect(CRect(big.left - hw, big.top, body.left, big.bottom));
  t.SetRightRect(CRect(body.right, big.top, big.right + hw, big.bottom));
  bool inside = false;
  // If a known tuplet is already here, nothing is added: an arc within its columns is dropped, and
  // one that reaches beyond them stays an arc.
  if (IsRecognizedTupletInArchLocation(a, t, inside)) return inside;
  const int direction = a.m_orientation == 0 ? -1 : 1;
  CRect area = a.m_orientation == 0 ? CRect(body.left, body.bottom, body.right, body.bottom + 2 * d)
                                    : CRect(body.left, body.top - 2 * d, body.right, body.top);
  CRect found(0, 0, 0, 0);
  int n = RecognizeTupletNumber(found, area, direction, &m_params, true);
  if (n < 0) {
    // A number breaking the arc in its middle.
    const int cx = (big.left + big.right) / 2, w = big.Width(), h = big.Height();
    // This takes the middle quarter of the width and the middle half of the height. A box of 80 by
    // 40 at the origin gives columns 30 to 50 and rows 10 to 30.
    area = CRect(cx - w / 8, big.top + h / 4, cx + w / 8, big.bottom - h / 4);
    n = RecognizeTupletNumber(found, area, direction, &m_params, true);
    if (n < 0) return false;
  }
  if (a.m_staff < 0 || a.m_staff >= m_page->GetStaveCount()) return false;
  t.SetDirection(direction);
  t.SetStave(CorrectStaffNum(a.m_staff, direction, area.left, (area.top + area.bottom) / 2));
  t.SetNumber(n >= 2 ? n : 3);
  t.SetNumberRect(found);
  t.SetSource(CTuplet::kArc);
  m_tuplets.push_back(std::make_unique<CTuplet>(t));
  return true;
}

bool CLocArches::RecognizeHalfHorizontalTuplets() {
  if (!m_page) return true;
  for (const auto& t : m_tuplets) {
    if (t->IsComplete()) continue;
    // The callee receives this localizer while the loop iterates over m_tuplets, so it must not
    // add or remove entries there; that would invalidate the loop's iterators.
    t->RecognizeHalfHorizontalTuplet(this, &m_page->GetLocStave(t->GetStave())->GetParams());
  }
  return true;
}

void CLocArches::RemoveArcsOnTuplets() {
  if (!m_page) return;
  for (const auto& t : m_tuplets) {
    if (!t->IsComplete() || t->GetSource() != CTuplet::kBracket) continue;
    CRect L = t->GetLeftRect(), R = t->GetRightRect();
    m_page->FitToBoundaries(L);
    m_page->FitToBoundaries(R);
    // The index advances only if nothing was erased, because erasing moves the next arc into the
    // same place.
    for (size_t i = 0; i < m_arcs.size();) {
      CRect b = m_arcs[i]->m_rect;
      m_page->FitToBoundaries(b);
      const long area = BracketArea(b);
      // An arc goes if at least half of its box lies on one of the bracket's halves. For an area
      // of 300, an overlap of 150 gives 500 and erases it, while 149 gives 496 and keeps it. The
      // area test also prevents a division by zero.
      if (area > 0 && (Overlap(b, L) * 1000 / area > 499 || Overlap(b, R) * 1000 / area > 499))
        m_arcs.erase(m_arcs.begin() + long(i));
      else
        ++i;
    }
  }
}

// Queries.

bool CLocArches::IsTuplet(const CRect& r) const {
  // Entries are asked directly, without IsTupletValid, so incomplete ones and duplicates can
  // answer too.
  for (const auto& t : m_tuplets)
    if (t->IsTuplet(r)) return true;
  return false;
}

bool CLocArches::IsTupletDuplicate(unsigned i) const {
  if (i >= m_tuplets.size()) return false;
  const CTuplet& t = *m_tuplets[i];
  for (size_t j = 0; j < m_tuplets.size(); ++j) {
    if (j == i) continue;
    const CTuplet& u = *m_tuplets[j];
    // These skips set the precedence: a bracket yields only to another bracket, a beam tuplet also
    // to a bracket, and an arc tuplet to all three sources. Within one source the lower index
    // wins, so of entries 2 and 5 only 5 is the duplicate.
    if (t.GetSource() == CTuplet::kBeam && u.GetSource() == CTuplet::kArc) continue;
    if (t.GetSource() == CTuplet::kBracket && u.GetSource() != CTuplet::kBracket) continue;
    if (u.GetSource() == t.GetSource() && j > i) continue;
    if (u.GetStave() != t.GetStave() || u.GetDirection() != t.GetDirection()) continue;
    // Number boxes are compared when both tuplets have one; otherwise the whole extents are
    // compared.
    const bool numbers = !t.GetNumberRect().IsRectEmpty() && !u.GetNumberRect().IsRectEmpty();
    CRect meet(0, 0, 0, 0);
    if (numbers ? meet.IntersectRect(&t.GetNumberRect(), &u.GetNumberRect())
                : meet.IntersectRect(&t.GetTuplet(), &u.GetTuplet()))
      return true;
  }
  return false;
}

bool CLocArches::IsTupletValid(int i) const {
  if (i < 0 || i >= GetTupletCount()) return false;
  const CTuplet& t = *m_tuplets[size_t(i)];
  if (!t.IsComplete() || t.GetSource() == CTuplet::kNone) return false;
  // Without a page this test and the pedal test below are skipped, and the other conditions alone
  // decide.
  if (t.GetNumber() == 8 && m_page && m_page->IsAll8(t.GetNumberRect())) return false;
  if (IsTupletDuplicate(unsigned(i))) return false;
  return !(m_page && m_page->IsLongPedal(t.GetTuplet()));
}

CTuplet* CLocArches::GetTuplet(const CRect& rect) const {
  for (int i = 0; i < GetTupletCount(); ++i)
    if (IsTupletValid(i) && m_tuplets[size_t(i)]->IsTupletNumber(rect)) return m_tuplets[size_t(i)].get();
  return nullptr;
}

void CLocArches::RemoveBeamTuplet(const CRect& rect) {
  for (int i = 0; i < GetTupletCount(); ++i) {
    const CTuplet& t = *m_tuplets[size_t(i)];
    if (t.GetSource() == CTuplet::kBeam && IsTupletValid(i) && t.IsTupletNumber(rect)) {
      // Removes one entry at most. Validity depends on the rest of the list, so an arc tuplet that
      // was a duplicate of this one can become valid afterwards.
      m_tuplets.erase(m_tuplets.begin() + i);
      return;
    }
  }
}

void CLocArches::InsertTupletsToQvf(CLocScoreCreator& creator, int ctx, CTuplet::RecognitionSource source) {
  // Writes the tuplets of one source per call. Duplicates are still judged against the other
  // sources, so a beam tuplet that yields to a bracket is left out even when only beam tuplets are
  // requested.
  for (int i = 0; i < GetTupletCount(); ++i)
    if (m_tuplets[size_t(i)]->GetSource() == source && IsTupletValid(i)) m_tuplets[size_t(i)]->InsertToEMF(creator, ctx);
}
