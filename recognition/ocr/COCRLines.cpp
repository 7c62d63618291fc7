// COCR's line and word building (PostRecognition) and line queries.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recognition/ocr/COCR.h"

#include "imaging/IMGSTRUCT.h"
#include "recognition/ocr/CDocArea.h"

namespace {

// Letters, digits, "&", "%" and the umlaut letters and sharp s of the Mac OS
// Roman set: what makes a line or a word worth keeping.
bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&' || c == '%' ||
         c == 0x8A || c == 0x80 || c == 0x9F || c == 0x86 || c == 0x9A || c == 0x85 || c == 0xA7;
}

bool HasLetter(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i)
    if (IsLetter(static_cast<unsigned char>(s.GetAt(i)))) return true;
  return false;
}

bool StartsWithOneOf(const CString& s, const char* set) {
  return s.GetLength() > 0 && std::strchr(set, s.GetAt(0)) != nullptr;
}

// The letters whose ink may hang below the base line (the "f" of an
// oblique face).
const char kMayHangBelow[] = "gjpqyfJQ";

// The small letters that neither rise above the small letters' height nor
// hang below the base line.
const char kSmallOnly[] = "acemnorsuvwxz";

// The letters that rise above the small letters' height by a full
// ascender or a capital's stem (not the "t", whose top may stand little
// above them).
const char kRisingLetters[] = "bdfhklI";

// The small letter of kSmallOnly a rejected whole is taken for: the
// tree's name for it (its Alternative) where that is one, else its near
// miss where that is one and the name is a character that rises above the
// small letters (a digit, "&", a capital or a letter of kRisingLetters);
// 0 otherwise.
char SmallLetterNamed(const CString& name, const CString& nearMiss) {
  auto smallOnly = [](const CString& s) {
    return s.GetLength() == 1 && std::strchr(kSmallOnly, s.GetAt(0)) != nullptr ? s.GetAt(0) : 0;
  };
  if (const char c = smallOnly(name)) return c;
  const bool rising = (name.GetLength() == 1 && (std::isdigit(static_cast<unsigned char>(name.GetAt(0))) ||
                                                 std::strchr(kRisingLetters, name.GetAt(0)) != nullptr)) ||
                      name == "sn" ||
                      (name.GetLength() == 2 && name.GetAt(0) == '_' &&
                       std::isupper(static_cast<unsigned char>(name.GetAt(1))));
  return rising ? smallOnly(nearMiss) : 0;
}

// What the pieces of a broken character are read as.
const char kPieceMarks[] = "-'()~";

// The widest gap between the pieces of a broken character, and the widest
// union (in its heights) taken for one letter when the pieces stand apart.
constexpr int kJoinGap = 5;
constexpr double kJoinWidth = 1.5;
// The least margin of the union's small letter where one of the pieces is
// a rejected piece of the full height: a union that reads more weakly was
// two letters as often as one (an "r" and a rejected "i" read "d").
constexpr double kHalfRejectedMargin = 1.0;
// The widest gap between a plain stroke and the letter it is a stem of, and
// the widest union of the two (in its heights): the "m", the widest small
// letter, is more than one and a half times as wide as it is tall.
constexpr int kStemGap = 1;
constexpr double kStemJoinWidth = 2.0;
// How many columns closer than the line's letters a stroke and a letter
// that both read surely stand at least to join as one letter.
constexpr int kCloserThanLetters = 3;
// The small letters with a bowl that two parts which close it once grown
// may be read as (PartsCloseABowl).
const char kClosedBowls[] = "bdegopq";
// The most steps of paper between two parts of a letter that join where
// they stand closer to each other than to their neighbours, and how much
// closer (StepsApart): a pixel's growth closes two steps.
constexpr int kApartSteps = 6;
constexpr int kCloserSteps = 2;

// True when the tree read x as a sound character of a word: accepted, and
// one letter or digit. A rejected piece, or one read as a mark ("?", ";",
// "/"), is no such character however surely it reads.
bool SoundLetter(const COCRInfo& x) {
  const CString& t = x.Recognized;
  return !x.IsBad() && t.GetLength() == 1 && std::isalnum(static_cast<unsigned char>(t.GetAt(0))) != 0;
}

int Overlap(const CRect& c, const CRect& x) { return std::min(c.bottom, x.bottom) - std::max(c.top, x.top); }

// True when a and b, rows apart, stand one above the other as the dots of a
// ":" or the dot and the tail of a ";": they share half the columns of the
// narrower, or the upper one stands right of the lower by no more than the
// slant of an oblique face (0.36 of the rows between their centres, about
// 20 degrees, and a column for the rounding).
bool StackedMarks(const CRect& a, const CRect& b) {
  const CRect& upper = a.top <= b.top ? a : b;
  const CRect& lower = a.top <= b.top ? b : a;
  if (upper.bottom > lower.top) return false;
  const int shared = std::min(a.right, b.right) - std::max(a.left, b.left);
  if (2 * shared >= std::min(a.Width(), b.Width())) return true;
  const double dx = 0.5 * (upper.left + upper.right - lower.left - lower.right);
  const double dy = 0.5 * (lower.top + lower.bottom - upper.top - upper.bottom);
  return dx > 0 && dx <= 0.36 * dy + 1.0;
}

// True when c, an apostrophe the tree read, stands after the line's last
// letter (whose rows are R) above its rows: its foot within a quarter of
// their height above them, its top no higher than the ascenders ("ev'ry",
// "e'en" in a face whose apostrophe is short). COCRInfo::posAphostrophe
// takes only one that reaches into the rows.
bool ApostropheAbove(const COCRInfo& c, const CRect& R) {
  const CRect& r = c.Rect;
  return c.IsPositive() && c.Recognized == "'" && r.right > R.right && r.bottom < R.top &&
         4 * (R.top - r.bottom) <= R.Height() && r.top >= R.top - R.Height() && 4 * r.Height() < 3 * R.Height();
}

// True when c, a mark read ".", "," or "'", could be the other mark of a
// ":" or ";" whose first mark alone started line L: no letter of L yet,
// its one character such a mark stacked with c, at most three times the
// taller one's height of rows between them.
bool OtherMarkOfASign(const CLineInfo& L, const COCRInfo& c) {
  auto mark = [](const COCRInfo& x) {
    return x.IsPositive() && x.Recognized.GetLength() == 1 && StartsWithOneOf(x.Recognized, ".,'");
  };
  if (L.nChar != 0 || !mark(c) || !mark(L.last) || !StackedMarks(c.Rect, L.last.Rect)) return false;
  const CRect& a = c.Rect;
  const CRect& b = L.last.Rect;
  const int between = std::max(a.top, b.top) - std::min(a.bottom, b.bottom);
  return between <= 3 * std::max(a.Height(), b.Height());
}

// True when bowl, a rejected piece, stands left of stem, a stem read "l",
// "I", "i" or "1", and each spans at least nine tenths of their union u's
// rows: the bowl and the stem of a one-storey "a", of one height (a round
// letter beside an ascender, "ol", is not).
bool BowlBeforeStem(const COCRInfo& bowl, const COCRInfo& stem, const CRect& u) {
  if (!bowl.IsBad() || stem.IsBad() || stem.Recognized.GetLength() != 1 || !StartsWithOneOf(stem.Recognized, "lIi1"))
    return false;
  return 10 * bowl.Rect.Height() >= 9 * u.Height() && 10 * stem.Rect.Height() >= 9 * u.Height();
}

// True when the two parts left and right, a few columns apart, are the
// halves of a bowl whose thin joints broke. One of them (the open part)
// reaches the two columns that face the other only in its top and bottom
// quarters, where its ends meet ink of the other in its facing columns,
// and between those quarters it leaves the half of its width that faces
// the other empty: the bowl of a "d" off its stem, the halves of an "o".
// Joined, the ends close the bowl. A whole letter faces its neighbour with
// its round side or its crossbar ("el"), or with a stem set back no more
// than a serif's length ("II", "Tr", "en").
bool EndsMeetAcrossTheGap(const CImage* img, const CRect& left, const CRect& right, int x0, int y0) {
  if (!img) return false;
  auto ink = [&](int x, int y) { return img->GetAtXY(x - x0, y - y0) != 0; };
  auto open = [&](const CRect& part, bool rightSide, const CRect& other) {
    const int h = part.Height(), w = part.Width();
    if (h < 8 || w < 4) return false;
    const int quarter = h / 4;
    // The columns of the part's facing half, and the other's two facing
    // columns.
    const int half0 = rightSide ? part.right - w / 2 : part.left, half1 = half0 + w / 2;
    const int edge = rightSide ? part.right - 2 : part.left;
    const int otherEdge = rightSide ? other.left : other.right - 2;
    bool top = false, bottom = false;
    for (int y = part.top; y < part.bottom; ++y) {
      const bool inTop = y < part.top + quarter, inBottom = y >= part.bottom - quarter;
      if (!inTop && !inBottom) {
        for (int x = half0; x < half1; ++x)
          if (ink(x, y)) return false;
        continue;
      }
      if (!(ink(edge, y) || ink(edge + 1, y)) || y < other.top || y >= other.bottom) continue;
      if (!(ink(otherEdge, y) || ink(otherEdge + 1, y))) continue;
      top = top || inTop;
      bottom = bottom || inBottom;
    }
    return top && bottom;
  };
  return open(left, true, right) || open(right, false, left);
}

// The ink of two characters beside each other in their union's box, each
// stroke grown by `by` pixels (ink where a pixel at most `by` steps across
// and down from it is ink), and which of the two each grown pixel comes
// from: bit 0 the left one, bit 1 the right one. Only the ink inside a
// character's own box counts as its ink, so that a third character
// reaching into the union's box cannot bridge the two.
struct GrownPair {
  int w = 0, h = 0;
  std::vector<unsigned char> of;
};

GrownPair GrowPair(const CImage* img, const CRect& left, const CRect& right, int x0, int y0, int by) {
  GrownPair g;
  CRect u = left;
  u |= right;
  if (!img || u.Width() <= 0 || u.Height() <= 0) return g;
  const int pad = by + 1;
  const int w = u.Width() + 2 * pad, h = u.Height() + 2 * pad;
  if (static_cast<long>(w) * h > (1L << 20)) return g;
  g.w = w;
  g.h = h;
  g.of.assign(static_cast<size_t>(w) * h, 0);
  auto inside = [](const CRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  for (int y = u.top; y < u.bottom; ++y)
    for (int x = u.left; x < u.right; ++x) {
      if (img->GetAtXY(x - x0, y - y0) == 0) continue;
      const auto bits = static_cast<unsigned char>((inside(left, x, y) ? 1 : 0) | (inside(right, x, y) ? 2 : 0));
      const int gx = x - u.left + pad, gy = y - u.top + pad;
      for (int dy = -by; dy <= by; ++dy)
        for (int dx = -(by - std::abs(dy)); dx <= by - std::abs(dy); ++dx)
          g.of[static_cast<size_t>(gy + dy) * w + (gx + dx)] |= bits;
    }
  return g;
}

// How many pieces of paper (of at least two pixels) the grown ink with any
// of the bits `which` encloses: paper joins across and down, ink also
// diagonally, as the blobs are found.
int EnclosedPaper(const GrownPair& g, unsigned char which) {
  std::vector<unsigned char> seen(g.of.size(), 0);
  std::vector<int> stack;
  int pieces = 0;
  for (size_t s = 0; s < g.of.size(); ++s) {
    if (seen[s] || (g.of[s] & which)) continue;
    bool border = false;
    int area = 0;
    seen[s] = 1;
    stack.push_back(static_cast<int>(s));
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      ++area;
      const int x = i % g.w, y = i / g.w;
      border = border || x == 0 || y == 0 || x == g.w - 1 || y == g.h - 1;
      for (const int j : {i - 1, i + 1, i - g.w, i + g.w}) {
        if (j < 0 || j >= static_cast<int>(g.of.size()) || (std::abs(j - i) == 1 && j / g.w != y)) continue;
        if (seen[static_cast<size_t>(j)] || (g.of[static_cast<size_t>(j)] & which)) continue;
        seen[static_cast<size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
    if (!border && area >= 2) ++pieces;
  }
  return pieces;
}

// True when the ink of left and the ink of right, each inside its own box,
// is one blob once each stroke is grown by a pixel (ink where a pixel across
// or down from it is ink), as the second reading of a thin line grows them:
// an ink pixel p of the left one and q of the right one whose grown pixels
// touch, each 8-neighbours, as the blobs are found; that is, q - p is
// (dx, dy) with max(|dx| - 1, 0) + max(|dy| - 1, 0) <= 2. Only the columns
// facing each other can hold them.
bool OneOnceGrown(const CImage* img, const CRect& left, const CRect& right, int x0, int y0) {
  if (!img) return false;
  auto ink = [&](int x, int y) { return img->GetAtXY(x - x0, y - y0) != 0; };
  for (int py = left.top; py < left.bottom; ++py)
    for (int px = std::max(left.left, right.left - 3); px < left.right; ++px) {
      if (!ink(px, py)) continue;
      for (int qy = std::max(right.top, py - 3); qy < std::min(right.bottom, py + 4); ++qy)
        for (int qx = right.left; qx < std::min(right.right, px + 4); ++qx)
          if (ink(qx, qy) && std::max(std::abs(qx - px) - 1, 0) + std::max(std::abs(qy - py) - 1, 0) <= 2) return true;
    }
  return false;
}

// The fewest steps of paper between the ink of a and the ink of b, each
// only inside its own box: for an ink pixel p of a and q of b, q - p is
// (dx, dy) and the steps are max(|dx| - 1, 0) + max(|dy| - 1, 0), so that
// 0 is ink that touches and each stroke grown by n pixels (across or down)
// closes 2n steps. Answers most + 1 where the two stand further apart.
int StepsApart(const CImage* img, const CRect& a, const CRect& b, int x0, int y0, int most) {
  if (!img) return most + 1;
  auto inkNear = [&](const CRect& r, const CRect& other) {
    std::vector<CPoint> pts;
    const int reach = most + 1;
    for (int y = std::max(r.top, other.top - reach); y < std::min(r.bottom, other.bottom + reach); ++y)
      for (int x = std::max(r.left, other.left - reach); x < std::min(r.right, other.right + reach); ++x)
        if (img->GetAtXY(x - x0, y - y0) != 0) pts.emplace_back(x, y);
    return pts;
  };
  const std::vector<CPoint> pa = inkNear(a, b), pb = inkNear(b, a);
  int best = most + 1;
  for (const CPoint& p : pa)
    for (const CPoint& q : pb) {
      const int steps = std::max(std::abs(q.x - p.x) - 1, 0) + std::max(std::abs(q.y - p.y) - 1, 0);
      if (steps < best) {
        best = steps;
        if (best == 0) return 0;
      }
    }
  return best;
}

// True when two characters a few columns apart are the parts of one letter
// whose bowl broke where its hairlines are thinnest: the bowl of a "d" off
// its stem (read "cl"), the halves of an "o" (read "c?"). Grown by a pixel,
// as the second reading of a thin line grows its strokes, the two are one
// blob: each break is a gap of a pixel or two. Grown by two, they close a
// bowl, paper that neither part encloses alone: a bowl breaks at both of
// its joints, and the second gap may be a little wider. Letters of a small
// face can stand as close, and touch once grown at a serif or a bar, but
// only rarely enclose paper between them.
bool PartsCloseABowl(const CImage* img, const CRect& left, const CRect& right, int x0, int y0) {
  if (!OneOnceGrown(img, left, right, x0, y0)) return false;
  const GrownPair twice = GrowPair(img, left, right, x0, y0, 2);
  return twice.w > 0 && EnclosedPaper(twice, 3) > EnclosedPaper(twice, 1) + EnclosedPaper(twice, 2);
}

// A run of a stroke the tree reads in place of an "l" is a run of "l" when a
// letter stands before it and a small letter after it, or a small letter
// before it and the end of the word (or its full stop) after it; with
// fromWordStart, also at the start of the word before a small letter.
void StrokeRunsAsL(CString& t, char stroke, bool fromWordStart) {
  const int n = t.GetLength();
  for (int i = 0; i < n;) {
    if (t.GetAt(i) != stroke) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && t.GetAt(j) == stroke) ++j;
    const unsigned char left = i > 0 ? static_cast<unsigned char>(t.GetAt(i - 1)) : 0;
    const unsigned char right = j < n ? static_cast<unsigned char>(t.GetAt(j)) : 0;
    const bool before = left != 0 ? std::isalpha(left) != 0 : fromWordStart;
    const bool end = right == 0 || (right == '.' && j + 1 == n);
    if ((before && right != 0 && std::islower(right)) || (left != 0 && std::islower(left) && end))
      for (int k = i; k < j; ++k) t.SetAt(k, 'l');
    i = j;
  }
}

// The "l" of an oblique face is a plain slanted stroke that the tree reads
// as "/": a run of slashes with a letter before it and a small letter after
// it ("C/ara", "A//egro"), or at the start of the word before a small letter
// ("/ight"), or after a small letter at the end of the word or before its
// full stop ("a/", "Vo/."), is a run of "l". A slash between digits or
// before a capital ("3/4", "C/G", "Am/G") stays.
void ObliqueStrokesAsLetters(CString& t) { StrokeRunsAsL(t, '/', true); }

// The tree reads the "l" of some faces as the digit "1" ("s1owly",
// "F1ute", "ra11."): in a word with no other digit, a run of "1" after a
// letter and before a small letter, or after a small letter at the end of
// the word or before its full stop, is a run of "l". A "1" that begins
// the word ("1st") or stands beside other digits stays.
void StrokesOfWordsAsLetters(CString& t) {
  if (t.FindOneOf("023456789") >= 0) return;
  StrokeRunsAsL(t, '1', false);
}

// The plain stroke of a sans-serif "l" is the stroke of its capital "I",
// of the same height in many faces, and the tree reads grey or leaning
// ones "I" ("moIto", "EmiIy"): a run of "I" with a small letter on either
// side of it is a run of "l". A capital that begins the word ("Ich") or
// follows another capital ("III", "AIDA") stays, and so does one at the
// end of the word: words the line stage ran together end so
// ("softlyIII.").
void CapitalStrokesInWords(CString& t) {
  const int n = t.GetLength();
  for (int i = 1; i < n - 1; ++i) {
    if (t.GetAt(i) != 'I' || std::islower(static_cast<unsigned char>(t.GetAt(i - 1))) == 0) continue;
    int j = i;
    while (j < n && t.GetAt(j) == 'I') ++j;
    if (j < n && std::islower(static_cast<unsigned char>(t.GetAt(j))) != 0)
      for (int k = i; k < j; ++k) t.SetAt(k, 'l');
    i = j;
  }
}

// A movement's number in Roman numerals ("II.", "IV.") is a word of
// strokes and "V" or "X" with a full stop; the tree reads the plain stroke
// of a sans-serif "I" as "l" (or, oblique, as "/"), and the word's "ll"
// keeps the rule of capital I below from it ("lll." for "III."). Such a
// word of at most four numerals has its strokes read as "I".
void RomanNumberStrokes(CString& t) {
  const int n = t.GetLength();
  if (n < 2 || n > 5 || t.GetAt(n - 1) != '.') return;
  bool stroke = false;
  for (int i = 0; i < n - 1; ++i) {
    const char c = t.GetAt(i);
    if (std::strchr("lI/VX", c) == nullptr) return;
    stroke = stroke || c == 'l' || c == '/';
  }
  if (!stroke) return;
  for (int i = 0; i < n - 1; ++i)
    if (t.GetAt(i) == 'l' || t.GetAt(i) == '/') t.SetAt(i, 'I');
}

// The tree reads a zero as the letter o, and the line stage makes an "o"
// of the digits' height its capital: "10" and "100" come as "1O" and "1OO",
// "20" as "2o". A word of digits and o alone is a number when it holds a
// capital "O" or a digit other than 1, and its o are zeros; small o after
// ones alone ("1o") may be the "l" of "lo" and stay.
// The "1" of a face whose one is a plain stroke the tree reads "l" or "I":
// a word of strokes and capital "O" alone, a stroke first ("lO", "lOO"), is
// such a number too.
void ZerosOfNumbers(CString& t) {
  bool digit = false, sure = false, round = false, stroke = false;
  for (int i = 0; i < t.GetLength(); ++i) {
    const char c = t.GetAt(i);
    if (c == 'o' || c == 'O') {
      round = true;
      sure = sure || c == 'O';
    } else if (c >= '0' && c <= '9') {
      digit = true;
      sure = sure || c != '1';
    } else if (c == 'l' || c == 'I') {
      stroke = true;
    } else {
      return;
    }
  }
  const bool ones = stroke && !digit && t.Find('o') < 0 && (t.GetAt(0) == 'l' || t.GetAt(0) == 'I');
  if (stroke && !ones) return;
  if ((!digit && !ones) || !round || !sure) return;
  t.Replace('l', '1');
  t.Replace('I', '1');
  t.Replace('o', '0');
  t.Replace('O', '0');
}

// The characters a number is read as: digits, the tree's "o" for a zero
// and the strokes it reads for a "1".
bool OfANumber(const CString& t) {
  if (t.IsEmpty()) return false;
  for (int i = 0; i < t.GetLength(); ++i)
    if (std::strchr("0123456789oOlI", t.GetAt(i)) == nullptr) return false;
  return true;
}

// Digits stand in cells of one width, and the plain stroke of a "1" leaves
// paper on both sides of it in its cell: before a digit (or the tree's "o"
// for a zero) at least twice its width and about its height, the columns
// of paper the stroke's cell holds beyond its ink on that side, half the
// difference of their widths; 0 for any other pair.
int PaperOfTheOnesCell(const COCRInfo& stroke, const COCRInfo& digit) {
  if (stroke.Recognized.GetLength() != 1 || !StartsWithOneOf(stroke.Recognized, "lI1")) return 0;
  if (digit.Recognized.GetLength() != 1 || !StartsWithOneOf(digit.Recognized, "0123456789oO")) return 0;
  if (10 * digit.Rect.Height() < 9 * stroke.Rect.Height() || digit.Rect.Width() < 2 * stroke.Rect.Width()) return 0;
  return (digit.Rect.Width() - stroke.Rect.Width()) / 2;
}

// True when a character h rows tall is of the line's small letters' height
// in a line that shows its ascenders or capitals clearly taller than them.
bool OfTheSmallLettersHeight(const CLineInfo& line, int h) {
  if (line.nSmallLetters < 2) return false;
  const double x = static_cast<double>(line.probSmallLettersHeight) / line.nSmallLetters;
  const double tall = line.nBigLetters > 0 ? static_cast<double>(line.probBigLettersHeight) / line.nBigLetters
                                           : line.hugeLetterHeight;
  return tall >= 1.2 * x && h <= 1.12 * x && h >= 0.85 * x;
}

// The letters of the small letters' height that two letters of their own
// side by side may read as together, and every letter of that height.
const char kArchedLetters[] = "mnu";
const char kSmallHeightLetters[] = "acemnorsuvwxz";
// How many characters on each side of a pair tell the heights around it;
// how much taller than the small letters there a letter that rises above
// them stands at least, and how much of the tallest letter there it
// reaches at least.
constexpr int kHeightNeighbours = 3;
constexpr double kRisesAbove = 1.2;
constexpr double kNearlyAsTall = 0.8;

// True when the neighbouring characters a (aHeight rows tall) and b of all,
// whose union reads as the arched letter reading ("m", "n", "u"), are two
// letters that rise above the small letters (the heavy "T" of "Th", read
// "'" or rejected, beside its "h"; the "th" of "mother"), no pieces of one
// small letter: each stands clearly taller than the sound letters of the
// small letters' height beside them and nearly as tall as the tallest
// sound letter there, which rises above them as clearly. The line's own
// small letters' height is no measure here: the pieces of broken print pull
// it down until whole small letters stand as tall as that. Nor is a small
// letter alone: the thinned eye of an "e" shrinks below the stems of the
// "u" beside it, which still fall short of the ascenders.
bool TallPairOfAnArchedLetter(const std::list<COCRInfo>& all, std::list<COCRInfo>::const_iterator a,
                              std::list<COCRInfo>::const_iterator b, const CString& reading, int aHeight) {
  if (reading.GetLength() != 1 || std::strchr(kArchedLetters, reading.GetAt(0)) == nullptr) return false;
  int small = 0, tall = 0;
  auto consider = [&small, &tall](const COCRInfo& c) {
    if (!SoundLetter(c)) return;
    int& height = std::strchr(kSmallHeightLetters, c.Recognized.GetAt(0)) != nullptr ? small : tall;
    height = std::max(height, c.Rect.Height());
  };
  auto it = a;
  for (int i = 0; i < kHeightNeighbours && it != all.begin(); ++i) {
    --it;
    if (it->Line != a->Line) break;
    consider(*it);
  }
  it = b;
  for (int i = 0; i < kHeightNeighbours && ++it != all.end() && it->Line == b->Line; ++i) consider(*it);
  const int lower = std::min(aHeight, b->Rect.Height());
  return small > 0 && tall >= kRisesAbove * small && lower >= kRisesAbove * small && lower >= kNearlyAsTall * tall;
}

// True when rows of paper part the box r of img (page coordinates less x0,
// y0) into a speck at its top and a stem of the line's small letters'
// height below: the dot of an "i" and its stem. The speck is no taller than
// twice its width and than 0.4 of the stem (the piece of a broken "l"
// above its break is a stroke many times as tall as wide).
bool DotAboveAStem(CImage* img, const CLineInfo& line, const CRect& r, int x0, int y0) {
  if (!img) return false;
  auto inkAt = [&](int y, int& left, int& right) {
    left = -1;
    for (int x = r.left; x < r.right; ++x)
      if (img->GetAtXY(x - x0, y - y0)) {
        if (left < 0) left = x;
        right = x;
      }
    return left >= 0;
  };
  int y = r.top, left = 0, right = 0, dotLeft = r.right, dotRight = r.left;
  for (; y < r.bottom && inkAt(y, left, right); ++y) {
    dotLeft = std::min(dotLeft, left);
    dotRight = std::max(dotRight, right);
  }
  const int dot = y - r.top;
  if (dot == 0 || y >= r.bottom) return false;
  while (y < r.bottom && !inkAt(y, left, right)) ++y;
  const int stemTop = y;
  for (; y < r.bottom; ++y)
    if (!inkAt(y, left, right)) return false;
  const int stem = r.bottom - stemTop;
  return stem > 0 && dot <= 2 * (dotRight - dotLeft + 1) && 10 * dot <= 4 * stem && OfTheSmallLettersHeight(line, stem);
}

// True when the box r of img (page coordinates less x0, y0) holds the dot
// of an "i" grown into its stem (a thickened line): no row of paper parts
// them, but the rows where they meet are narrower than both, by at least two
// columns and to no more than two thirds of the widest row of the dot above
// and of the stem below (the median width of the box's lower half), and the
// stem below those rows is of the line's small letters' height. The dot is
// no taller than twice its width and than 0.4 of the stem. An "l", a "1" or
// an "I" keeps its width, or narrows only from a serif or flag at its top
// to its stem, below which no row widens again; grey noise notches a row of
// a stroke by a column or two, less than a third of a stroke that wide.
bool DotGrownIntoAStem(CImage* img, const CLineInfo& line, const CRect& r, int x0, int y0) {
  const int h = r.Height();
  if (!img || h < 8 || r.Width() < 3) return false;
  std::vector<int> width(h);
  for (int y = 0; y < h; ++y) {
    int left = -1, right = -1;
    for (int x = r.left; x < r.right; ++x)
      if (img->GetAtXY(x - x0, r.top + y - y0)) {
        if (left < 0) left = x;
        right = x;
      }
    if (left < 0) return false;
    width[y] = right - left + 1;
  }
  std::vector<int> lower(width.begin() + h / 2, width.end());
  std::nth_element(lower.begin(), lower.begin() + lower.size() / 2, lower.end());
  const int stemWidth = lower[lower.size() / 2];
  auto narrower = [](int waist, int than) { return waist + 2 <= than && 3 * waist <= 2 * than; };
  int dotWidth = width[0];
  for (int y = 1; 10 * y <= 4 * h; ++y) {
    const int waist = width[y];
    if (!narrower(waist, dotWidth) || !narrower(waist, stemWidth)) {
      dotWidth = std::max(dotWidth, waist);
      continue;
    }
    int stemTop = y + 1;
    while (stemTop < h && width[stemTop] <= waist + 1) ++stemTop;
    const int dot = y, stem = h - stemTop;
    return stem > 0 && dot <= 2 * dotWidth && 10 * dot <= 4 * stem && OfTheSmallLettersHeight(line, stem);
  }
  return false;
}

// True when the ink of img (page coordinates less x0, y0) in the box u,
// parted at column cut, is the "fi" that serif faces draw as one glyph:
// the "f"'s hook runs on into the ball that stands in place of the "i"'s
// dot. Right of cut the ink is a dot above a stem of the line's small
// letters' height (DotAboveAStem); left of it stands a stroke at least
// 1.3 times as tall as the small letters whose top lies within a quarter
// of their height above the dot's and which reaches the stem's foot (the
// "f", which in an oblique face hangs below it), and in the dot's rows its
// ink meets the dot's across cut (the hook). The "fl" and the "ff" have no
// paper between their second stem and its top; an "f" or a "t" that stands
// apart from a dotted "i" does not reach its dot, and the arm of a "k"
// meets its stem below the stem's top. fBox and iBox receive the two
// letters' boxes.
bool FiLigature(CImage* img, const CLineInfo& line, const CRect& u, int cut, int x0, int y0, CRect& fBox,
                CRect& iBox) {
  if (!img || line.nSmallLetters < 2 || cut <= u.left + 1 || cut >= u.right - 1) return false;
  const double x = static_cast<double>(line.probSmallLettersHeight) / line.nSmallLetters;
  if (u.Height() < 1.3 * x) return false;
  auto ink = [&](int px, int py) { return img->GetAtXY(px - x0, py - y0) != 0; };
  auto rows = [&](int from, int to, int& top, int& bottom) {
    top = -1;
    for (int y = u.top; y < u.bottom; ++y)
      for (int px = from; px < to; ++px)
        if (ink(px, y)) {
          if (top < 0) top = y;
          bottom = y + 1;
          break;
        }
    return top >= 0;
  };
  int rt = 0, rb = 0, lt = 0, lb = 0;
  if (!rows(cut, u.right, rt, rb) || !rows(u.left, cut, lt, lb)) return false;
  const CRect right(cut, rt, u.right, rb);
  if (!DotAboveAStem(img, line, right, x0, y0)) return false;
  int dotBottom = rt;
  for (bool any = true; any && dotBottom < rb; dotBottom += any ? 1 : 0) {
    any = false;
    for (int px = cut; px < u.right && !any; ++px) any = ink(px, dotBottom);
  }
  if (lb - lt < 1.3 * x || lt > dotBottom || lb < rb - 0.15 * x || rt - lt > 0.25 * x) return false;
  bool hook = false;
  for (int y = rt; y < dotBottom && !hook; ++y)
    hook = ink(cut, y) && (ink(cut - 1, y) || ink(cut - 1, y - 1) || ink(cut - 1, y + 1));
  if (!hook) return false;
  fBox = CRect(u.left, lt, cut, lb);
  iBox = right;
  return true;
}

// The column where the stem of the "i" of a "fi" drawn as one glyph
// starts in the box r: the start of the rightmost of at least two runs of
// ink in the row halfway up the line's small letters; 0 where there is
// none.
int StemOfTheI(CImage* img, const CLineInfo& line, const CRect& r, int x0, int y0) {
  if (!img || line.nSmallLetters < 2) return 0;
  const double x = static_cast<double>(line.probSmallLettersHeight) / line.nSmallLetters;
  const int y = static_cast<int>(std::lround(line.GetBase(r.CenterPoint().x) - 0.5 * x));
  if (y < r.top || y >= r.bottom) return 0;
  int runs = 0, last = 0;
  for (int px = r.left; px < r.right; ++px)
    if (img->GetAtXY(px - x0, y - y0) && (px == r.left || !img->GetAtXY(px - 1 - x0, y - y0))) {
      ++runs;
      last = px;
    }
  return runs >= 2 ? last : 0;
}

// The column in the middle of the tallest piece of paper the ink of the box
// r of img (page coordinates less x0, y0) encloses, where that piece stands
// at least half the box's height; 0 where it encloses none so tall. Paper
// joins across and down only, ink also diagonally, as the blobs are found.
int MiddleOfATallHole(CImage* img, const CRect& r, int x0, int y0) {
  const int w = r.Width(), h = r.Height();
  if (!img || w < 3 || h < 3) return 0;
  std::vector<unsigned char> seen(static_cast<size_t>(w) * h, 0);
  const auto ink = [&](int x, int y) { return img->GetAtXY(r.left + x - x0, r.top + y - y0) != 0; };
  std::vector<int> stack;
  int best = 0, bestColumn = 0;
  for (int s = 0; s < w * h; ++s) {
    if (seen[static_cast<size_t>(s)] || ink(s % w, s / w)) continue;
    bool border = false;
    int top = h, bottom = -1, left = w, right = -1;
    seen[static_cast<size_t>(s)] = 1;
    stack.push_back(s);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % w, y = i / w;
      border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
        const int j = n[1] * w + n[0];
        if (seen[static_cast<size_t>(j)] || ink(n[0], n[1])) continue;
        seen[static_cast<size_t>(j)] = 1;
        stack.push_back(j);
      }
    }
    if (!border && 2 * (bottom - top + 1) >= h && bottom - top + 1 > best) {
      best = bottom - top + 1;
      bestColumn = r.left + (left + right + 1) / 2;
    }
  }
  return bestColumn;
}

// True when the box r of img (page coordinates less x0, y0) shows a "T":
// its top rows, at least one and at most a third of its height, hold ink
// across at least nine tenths of its width (the bar; above them the first
// row or two, a twelfth of the height at most, may hold seven tenths only:
// thickened or blurred print rounds the bar's corners), and every row below
// them holds ink in the middle two fifths of its columns (the stem), at
// most a tenth of them ink outside those columns too (a speck of the next
// letter's ink within the box), and none of its last sixth (the foot of an
// "I" with serifs).
bool TheShapeOfAT(CImage* img, const CRect& r, int x0, int y0) {
  const int w = r.Width(), h = r.Height();
  if (!img || w < 5 || h < 8) return false;
  auto ink = [&](int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += img->GetAtXY(x - x0, y - y0);
    return n;
  };
  int y = r.top;
  while (y - r.top < std::max(1, h / 12) && 10 * ink(y, r.left, r.right) < 9 * w &&
         10 * ink(y, r.left, r.right) >= 7 * w)
    ++y;
  const int full = y;
  while (y < r.bottom && 10 * ink(y, r.left, r.right) >= 9 * w) ++y;
  const int bar = y - r.top;
  if (y == full || 3 * bar > h) return false;
  const int from = r.left + 3 * w / 10, to = r.right - 3 * w / 10;
  const int foot = r.bottom - std::max(1, h / 6);
  int outside = 0;
  for (; y < r.bottom; ++y) {
    if (ink(y, from, to) == 0) return false;
    if (ink(y, r.left, from) + ink(y, to, r.right) == 0) continue;
    if (y >= foot) return false;
    ++outside;
  }
  return 10 * outside <= h - bar;
}

// True when the stroke in the box r of img (page coordinates less x0, y0)
// is a "t" whose bar grew into its stem, no "l": it rises to a point (its
// top rows, at least three and an eighth of its height, hold less ink than
// a row of its stem, the median of the rows of its lower half above the
// foot), and below the point, above the middle of its height, a row holds
// ink across at least one and a half times the stem's width and reaches at
// least two columns right of the stem (the bar; the flag of a "1" reaches
// only left). The heavy serif "t", thickened, reads "'" so, while the "l"
// of that print, which reads "'" too, is as wide as its stem from its
// first rows on (of some 5,000 "l" and as many "I" of 112 faces at 25 to
// 97 pixels drawn alone, clean and in the four scan-like kinds, none
// passes, of the "1" nine, all of oblique sans-serif faces; of the "t" a
// third).
bool TheTipAndBarOfAT(CImage* img, const CRect& r, int x0, int y0) {
  const int w = r.Width(), h = r.Height();
  if (!img || w < 3 || h < 12) return false;
  std::vector<int> count(h, 0), last(h, r.left - 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (img->GetAtXY(x - x0, y - y0)) {
        ++count[y - r.top];
        last[y - r.top] = x;
      }
  std::vector<int> stem(count.begin() + h / 2, count.end() - std::max(1, h / 6)),
      right(last.begin() + h / 2, last.end() - std::max(1, h / 6));
  if (stem.empty()) return false;
  std::nth_element(stem.begin(), stem.begin() + stem.size() / 2, stem.end());
  std::nth_element(right.begin(), right.begin() + right.size() / 2, right.end());
  const int width = stem[stem.size() / 2], edge = right[right.size() / 2];
  if (width < 2) return false;
  int tip = 0;
  while (tip < h / 2 && count[tip] < width) ++tip;
  if (tip < 3 || 8 * tip < h) return false;
  for (int y = tip; y < h / 2; ++y)
    if (2 * count[y] >= 3 * width && last[y] >= edge + 2) return true;
  return false;
}

// True when the box r of img (page coordinates less x0, y0) holds no ink
// in its lowest rows (the last 3/20 of them, at least one) right of seven
// tenths of its columns: the foot of a "v" meets its arms left of that,
// while the right stem of a "u" reaches the base line there (0.76 of the
// width and more in the faces measured, oblique ones among them; a "v" 0.72
// and less).
bool NoStemOnTheRightAtTheFoot(CImage* img, const CRect& r, int x0, int y0) {
  const int w = r.Width(), h = r.Height();
  if (!img || w < 5 || h < 5) return false;
  const int from = r.left + (7 * w + 9) / 10;
  for (int y = r.bottom - std::max(1, (3 * h) / 20); y < r.bottom; ++y)
    for (int x = from; x < r.right; ++x)
      if (img->GetAtXY(x - x0, y - y0)) return false;
  return true;
}

// True when the ink of the box r of img (page coordinates less x0, y0) is
// an "e" whose bar broke off, which the tree reads "c": the stroke that
// starts at the top on the right (the right of the eye, or the ball of a
// "c") with paper beneath it on the right down to six tenths of the
// height (the mouth), where that stroke reaches down to half the height
// (the ball of a "c" ends above it: 0.46 of the height at most in the
// held-out faces, the eye of an "e" 0.5 and more in the faces whose bar
// sits low), or where it reaches at least a quarter of the height and its
// lowest row is its widest, wider than most of its rows (the end of the
// bar, which leaves the eye flat at its foot; a ball rounds off). Where the
// thin top of the letter broke too, so that the stroke is a piece apart
// from the ink of the letter's left side, the stroke is the eye's right
// side once it reaches 0.45 of the height: the ball a "c" loses that way
// reaches 0.42 of it at most (some 17,000 thinned, noisy, thickened and
// rotated "c" of 112 faces at 25 to 97 pixels drawn alone), while the
// right side of an oblique eye often ends between 0.45 and 0.5.
bool EyeWithoutItsBar(CImage* img, const CRect& r, int x0, int y0) {
  if (!img || r.Width() < 5 || r.Height() < 9) return false;
  int left = r.right, right = r.left - 1, top = r.bottom, bottom = r.top - 1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (img->GetAtXY(x - x0, y - y0)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  const int w = right - left + 1, h = bottom - top + 1;
  // A bowl, not a stroke (the slanted half of a letter of an oblique face).
  if (h < 9 || w < 5 || 2 * w < h) return false;
  const int from = left + (6 * w) / 10;
  // The width of the rightmost run of ink of row y that ends right of from.
  auto rightRun = [&](int y) {
    int x = right;
    while (x >= from && !img->GetAtXY(x - x0, y - y0)) --x;
    if (x < from) return 0;
    int n = 0;
    for (; x >= left && img->GetAtXY(x - x0, y - y0); --x) ++n;
    return n;
  };
  // True when the ink of the rightmost run of row y right of from joins,
  // through touching pixels within the ink's box, the ink of its leftmost
  // column.
  auto reachesTheLeftSide = [&](int y) {
    int x = right;
    while (x >= from && !img->GetAtXY(x - x0, y - y0)) --x;
    if (x < from) return false;
    std::vector<char> seen(static_cast<size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen[static_cast<size_t>(y - top) * w + (x - left)] = 1;
    while (!todo.empty()) {
      const auto [px, py] = todo.back();
      todo.pop_back();
      if (px == left) return true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = px + dx, ny = py + dy;
          if (nx < left || nx > right || ny < top || ny > bottom) continue;
          char& s = seen[static_cast<size_t>(ny - top) * w + (nx - left)];
          if (s || !img->GetAtXY(nx - x0, ny - y0)) continue;
          s = 1;
          todo.emplace_back(nx, ny);
        }
    }
    return false;
  };
  int start = -1;
  for (int y = top; y <= top + std::max(1, h / 4) && start < 0; ++y)
    if (rightRun(y) > 0) start = y;
  if (start < 0) return false;
  int end = start;
  while (end < bottom && rightRun(end + 1) > 0) ++end;
  for (int y = end + 1; y <= top + (6 * h) / 10; ++y)
    if (rightRun(y) > 0) return false;
  const int reach = end - top + 1;
  if (5 * reach > 3 * h) return false;
  if (2 * reach >= h) return true;
  if (20 * reach >= 9 * h && !reachesTheLeftSide(start)) return true;
  if (4 * (end - top) < h || end - start < 3) return false;
  std::vector<int> widths;
  for (int y = start + 1; y < end; ++y) widths.push_back(rightRun(y));
  const int foot = rightRun(end);
  if (foot < *std::max_element(widths.begin(), widths.end())) return false;
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  // Below 16 rows a stroke is a pixel or two wide, and a pixel more at the
  // foot of a ball is no flat end: the foot then reaches two further.
  return foot >= widths[widths.size() / 2] + (h >= 16 ? 1 : 2);
}

// The rows of a thin stem that continue the ink of the box r of img (page
// coordinates less x0, y0) above its top (up) or below its bottom within
// the columns [from, to): rows of at most three pixels of ink, each
// touching the ink of the row before it, the first the ink of the box's
// own edge row in those columns. The picture the tree reads leaves such
// sparse rows out of a character's box, so that a thinned "d" or "h" whose
// ascender is a stroke of two pixels reads "a" or "n", and a "y" whose
// descender is one reads "v". 0 where any of those rows holds ink in the
// box's other columns (a neighbour's, a mark's).
int ThinStemBeyond(CImage* img, const CRect& r, int from, int to, bool up, int x0, int y0) {
  if (!img || from >= to) return 0;
  auto span = [&](int y, int& lo, int& hi) {
    int n = 0;
    lo = to;
    hi = from - 1;
    for (int x = from; x < to; ++x)
      if (img->GetAtXY(x - x0, y - y0)) {
        ++n;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    return n;
  };
  int lo = 0, hi = 0;
  if (span(up ? r.top : r.bottom - 1, lo, hi) == 0) return 0;
  int rows = 0;
  const int step = up ? -1 : 1;
  for (int y = up ? r.top - 1 : r.bottom; rows < r.Height(); y += step) {
    int l = 0, h = 0;
    const int n = span(y, l, h);
    if (n == 0 || l > hi + 1 || h < lo - 1) break;
    if (n > 3) return 0;
    for (int x = r.left; x < r.right; ++x)
      if ((x < from || x >= to) && img->GetAtXY(x - x0, y - y0)) return 0;
    lo = l;
    hi = h;
    ++rows;
  }
  return rows;
}

// The small letter a rejected character of a letter's width stands for
// when it hangs below the base line and the tree named it "g" or "A" (the
// two-storey "g", which the tree sends to the branch of the "A": no
// capital descends), or "y" or "Y"; 0 for any other name.
char DescendingLetter(const CString& name) {
  if (name == "g" || name == "_A") return 'g';
  if (name == "y" || name == "_Y") return 'y';
  return 0;
}

// True when c is no taller and no wider than 0.3 of the line's mean letter
// height, about square (its width 0.6 to 1.6 times its height), stands on
// the base line (within 1.5 rows, or 0.15 of its height) and was too small
// for the tree or named a full stop by it (the pieces of a broken letter
// are named letters or other marks).
bool IsFullStop(const CLineInfo& line, const COCRInfo& c) {
  const int w = c.Rect.Width(), h = c.Rect.Height();
  if (h < 2 || h > 0.3 * line.avgCharHeight || w > 0.3 * line.avgCharHeight || w < 0.6 * h || w > 1.6 * h) return false;
  if (std::abs(c.Rect.bottom - line.GetBase(c.Rect.CenterPoint().x)) > std::max(1.5, 0.15 * h)) return false;
  return c.Alternative.IsEmpty() || c.Alternative == "." || c.Alternative == "sd";
}

// True when arch, of the line's small letters' height and standing on its
// base line, touches the right side of stem, a stroke read "l", "I", "1" or
// "/" that reaches above the small letters from the same foot, and the tree
// reads arch as a "?" or rejects it naming it "#": the arch and the leg of
// an "h" whose hairline from the stem broke (the oblique serif "h" at small
// sizes). Both marks are as tall as the capitals; one of the small
// letters' height against an ascender's stem is a piece of its letter.
bool ArchBesideItsStem(const CLineInfo& line, const COCRInfo& stem, const COCRInfo& arch) {
  if (stem.IsBad() || stem.Recognized.GetLength() != 1 || !StartsWithOneOf(stem.Recognized, "lI1/")) return false;
  const bool named = arch.IsBad() ? arch.Alternative == "sh" : arch.Recognized == "?";
  if (!named || arch.Rect.left - stem.Rect.right > 1 || arch.Rect.left <= stem.Rect.left) return false;
  const int h = arch.Rect.Height();
  if (!OfTheSmallLettersHeight(line, h) || arch.Rect.Width() > h) return false;
  const double slack = std::max(1.5, 0.15 * h);
  return std::abs(arch.Rect.bottom - stem.Rect.bottom) <= slack &&
         std::abs(arch.Rect.bottom - line.GetBase(arch.Rect.CenterPoint().x)) <= slack &&
         stem.Rect.Height() >= 1.3 * h && stem.Rect.top < arch.Rect.top;
}

// The near-miss mask of a character's text for its word
// (COCRInfo::NearMissTaken).
CString TakenMask(const COCRInfo& c) {
  return CString(c.NearMissTaken.IsEmpty() ? '0' : '1', c.Recognized.GetLength());
}

}  // namespace

void COCR::PostRecognition() {
  SplitInLines();
  m_rejectedByLine.clear();
  for (const COCRInfo& c : m_characters)
    if (c.Line != 0 && c.IsBad()) ++m_rejectedByLine[c.Line];
  m_blobsByLine.clear();
  for (const COCRInfo& c : m_characters)
    if (c.Line != 0) ++m_blobsByLine[c.Line];
  KeepDescendersWhole();
  JoinTheArmsEndsOfCutStems();
  DropLoopsBelowTheirLetters();
  RemoveEmptyLines();
  ReadFiLigatures();
  ReadStrokesJoinedAtTheirSerifs();
  MergeInLines();
  TakeInTheRestOfCutLetters();
  // The heights the lines learned while the characters were placed count
  // the pieces of broken letters (the arm of an "r", the ball of a "c"),
  // which pull the small letters' height down until the small letters
  // themselves read as capitals by height; the joined letters tell it. So
  // they tell the base line, which a piece that stood first on the line
  // (the upper ring of a "%") drew off it.
  for (CLineInfo& line : m_lines) {
    line.RelearnLetterHeights(m_characters);
    line.RelearnBaseLine(m_characters);
  }
  JoinWords();
  const size_t earlier = m_lineResults.size();
  SortWords();
  ReadBrokenLinesAgain(earlier);
  if (!m_readingAgain) GroupPiecesOfBrokenWords(earlier);
}

namespace {

const char kRejectionMarks[] = "*~$^@";

// The mean stroke width, against the line's height, under which a line's
// print is thin (ReadBrokenLinesAgain).
const double kThinStroke = 0.085;
// The mean stroke width, against the line's height, from which a line's
// print is heavy, and the margin under which a letter of such a line may be
// two letters that the heavy strokes made touch (ReadBrokenLinesAgain).
const double kHeavyStroke = 0.14;
const double kUnsureLetter = 0.5;

// The rejection marks a text holds (CheckChar's marks of the characters
// nothing read).
int RejectionMarks(const CString& t) {
  int n = 0;
  for (int i = 0; i < t.GetLength(); ++i)
    if (std::strchr(kRejectionMarks, t.GetAt(i)) != nullptr) ++n;
  return n;
}

// Whether the word's character i is a rejected character's near miss.
bool NearMissAt(const COCRInfo& w, int i) {
  return w.NearMissTaken.GetLength() == w.Recognized.GetLength() && w.NearMissTaken.GetAt(i) == '1';
}

// The word's text with each character that only a near miss read written
// as the rejected mark: the blob stage rejected it, and for a second
// reading it is a rejection as any mark left.
CString AsRejected(const COCRInfo& w) {
  CString t = w.Recognized;
  for (int i = 0; i < t.GetLength(); ++i)
    if (NearMissAt(w, i)) t.SetAt(i, COCRInfo::REJECTED);
  return t;
}

int RejectionMarks(const CLineResults& line) {
  int n = 0;
  for (const COCRInfo& w : line.words) n += RejectionMarks(AsRejected(w));
  return n;
}

bool IsAlphabetic(unsigned char c) { return std::isalpha(c) != 0 || (IsLetter(c) && c >= 0x80); }

// The same character for the word check: capitals and small letters alike,
// and "l" and "I", which the line's heights decide.
bool SameCharacter(unsigned char a, unsigned char b) {
  auto fold = [](unsigned char c) { return c == 'I' ? 'l' : static_cast<unsigned char>(std::tolower(c)); };
  return fold(a) == fold(b);
}

// True when the second reading's word again may fill the marks of the
// first reading's word first: first holds a rejection mark, both are as
// long, again reads a letter wherever first holds a mark and the same
// character wherever first reads one. A character only a near miss read
// is kept as it is: where the second reading reads another, two uncertain
// readings disagree ("C" of a thinned serif face read "G" grown).
bool FillsTheMarks(const CString& first, const CString& again) {
  if (RejectionMarks(first) == 0 || first.GetLength() != again.GetLength()) return false;
  for (int i = 0; i < first.GetLength(); ++i) {
    const auto f = static_cast<unsigned char>(first.GetAt(i)), g = static_cast<unsigned char>(again.GetAt(i));
    if (std::strchr(kRejectionMarks, f) != nullptr ? !IsAlphabetic(g) : !SameCharacter(f, g)) return false;
  }
  return true;
}

// True when the word could stand in print: letters (an apostrophe between
// or before them: "e'en", "'tis"), a number (with its "st", "nd", "rd" or
// "th"), letters each with its stop ("D.C."), or one sign alone ("&",
// "/", "="), within brackets or quotes and before stops, commas and the
// other marks that close a word; and a capital only first or in a word of
// capitals. A word read from the pieces of broken letters holds brackets,
// stops or strokes between its letters ("S)mata", "l,i))es") or capitals
// after its first letter in a word of small letters ("HelcI"), which print
// never sets there.
bool CouldBeAWordOfPrint(const CString& word) {
  std::string w(word.GetString());
  size_t first = 0;
  while (first < w.size() && (w[first] == '(' || w[first] == '"')) ++first;
  size_t end = w.size();
  while (end > first + 1 && std::strchr(".,;:!?)\"", w[end - 1]) != nullptr) --end;
  const std::string core = w.substr(first, end - first);
  if (core.empty()) return false;
  // The umlaut vowels of the Mac OS Roman set are letters; the sharp s is
  // not taken for one here: the tree prints it for pieces and letters it
  // misreads too ("ll", "ff", a "B": "hi§s", "di§", "§ook").
  auto letter = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) != 0 || u == 0x8A || u == 0x80 || u == 0x9F || u == 0x86 || u == 0x9A || u == 0x85;
  };
  // The capitals among the umlaut letters of the Mac OS Roman set.
  auto capital = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isupper(u) != 0 || u == 0x80 || u == 0x85 || u == 0x86;
  };
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (core.size() == 1 && std::strchr("&%=/!?;:-", core[0]) != nullptr) return true;
  if (digit(core[0])) {
    size_t i = 0;
    while (i < core.size() && digit(core[i])) ++i;
    const std::string rest = core.substr(i);
    return rest.empty() || rest == "st" || rest == "nd" || rest == "rd" || rest == "th";
  }
  // Letters each with its stop ("D.C.", "D.S.", "e.g."), of either case:
  // the line's heights decide the case of a letter standing alone.
  bool lettersWithStops = core.size() >= 2;
  for (size_t i = 0; i < core.size() && lettersWithStops; ++i)
    lettersWithStops = i % 2 == 0 ? letter(core[i]) : core[i] == '.';
  if (lettersWithStops) return true;
  // Letters, with at most one apostrophe that a letter follows.
  int apostrophes = 0;
  for (size_t i = 0; i < core.size(); ++i) {
    if (letter(core[i])) continue;
    if (core[i] != '\'' || i + 1 == core.size() || !letter(core[i + 1]) || ++apostrophes > 1) return false;
  }
  // A capital stands first, or every letter is one.
  int letters = 0, capitals = 0;
  bool capitalAfterTheFirst = false;
  for (const char c : core) {
    if (!letter(c)) continue;
    if (capital(c) && letters > 0) capitalAfterTheFirst = true;
    capitals += capital(c) ? 1 : 0;
    ++letters;
  }
  return !capitalAfterTheFirst || capitals == letters;
}

// True when the word cannot stand in print even with a letter in place of
// each of its rejection marks: more is broken in it than what the blob
// stage rejected. A word that holds two small "i" side by side is broken
// too, but for a small Roman number ("ii", "viii"): print hardly sets them
// so, and the bare stems of letters whose thin strokes broke off read so
// ("Tlieiiie" for "Theme", "weiii" for "wait"), so such a word is
// regrouped and read again grown. A grouping or a grown word that takes a
// word's place is judged by CouldBeAWordOfPrint, where such a pair may
// stand: a grouping "einaiitiimneine" of "ein autumn eine" still reads
// nearer than the pieces it replaces.
bool BrokenWord(const CString& word) {
  CString t = word;
  for (int i = 0; i < t.GetLength(); ++i)
    if (std::strchr(kRejectionMarks, t.GetAt(i)) != nullptr) t.SetAt(i, 'a');
  if (!CouldBeAWordOfPrint(t)) return true;
  const std::string w(word.GetString());
  return w.find("ii") != std::string::npos && w.find_first_not_of("ivxlcdm.,;:!?()\"") != std::string::npos;
}

// True when the word is broken even with its letters all small: pieces of
// broken letters (a mark, bracket, stop or stroke between letters) stand in
// it. Whole words run together, where a line's word spaces were not found,
// break only the rule on capitals ("motothinkforAnnaunder").
bool BrokenByPieces(const CString& word) {
  CString t = word;
  for (int i = 0; i < t.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(t.GetAt(i));
    // The capital umlaut vowels of the Mac OS Roman set and their small forms.
    const unsigned char small = c == 0x80 ? 0x8A : c == 0x85 ? 0x9A : c == 0x86 ? 0x9F
                                : std::isupper(c) != 0 ? static_cast<unsigned char>(std::tolower(c)) : c;
    t.SetAt(i, static_cast<char>(small));
  }
  return BrokenWord(t);
}

// True when the character is a piece such as the broken letters of thin
// print read as: one the blob stage rejected, or a mark, bracket, stop or
// stroke.
bool PieceOfALetter(const COCRInfo& c) {
  return c.IsBad() ||
         (c.Recognized.GetLength() == 1 && std::strchr("*~$^@.,;:'`\"()/\\|_-!1lI", c.Recognized.GetAt(0)) != nullptr);
}

// True when the box r lies wholly within the box outer.
bool Contains(const CRect& outer, const CRect& r) {
  return r.left >= outer.left && r.right <= outer.right && r.top >= outer.top && r.bottom <= outer.bottom;
}

// True when the boxes span nearly the same columns: their common columns
// at least four fifths of the columns either covers.
bool SameColumns(const CRect& a, const CRect& b) {
  const int common = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int either = std::max(a.right, b.right) - std::min(a.left, b.left);
  return either > 0 && 5 * common >= 4 * either;
}

// Calls run(line, start, length) for every run of ink (set bits) in the box
// r of img: along each row (line the row, start the column), or down each
// column where down is true (line the column, start the row); lines and
// starts count from the box's corner.
template <class Run>
void ForEachInkRun(const CImage& img, const CRect& r, bool down, Run run) {
  const int lines = down ? r.Width() : r.Height(), length = down ? r.Height() : r.Width();
  auto ink = [&](int line, int at) {
    return down ? img.GetAtXY(r.left + line, r.top + at) : img.GetAtXY(r.left + at, r.top + line);
  };
  for (int line = 0; line < lines; ++line)
    for (int at = 0; at < length;) {
      if (!ink(line, at)) {
        ++at;
        continue;
      }
      int end = at;
      while (end < length && ink(line, end)) ++end;
      run(line, at, end - at);
      at = end;
    }
}

// The mean stroke width of the ink in the box r of img (ink = set bit):
// for each ink pixel the shorter of its horizontal and vertical runs of
// ink, averaged over the ink; 0 when the box holds none.
double MeanStrokeWidth(const CImage& img, const CRect& r) {
  const int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return 0.0;
  std::vector<int> across(static_cast<size_t>(w) * h, 0);
  ForEachInkRun(img, r, false, [&](int y, int x, int n) {
    for (int k = x; k < x + n; ++k) across[static_cast<size_t>(y) * w + k] = n;
  });
  long total = 0, ink = 0;
  ForEachInkRun(img, r, true, [&](int x, int y, int n) {
    for (int k = y; k < y + n; ++k) total += std::min(n, across[static_cast<size_t>(k) * w + x]);
    ink += n;
  });
  return ink > 0 ? static_cast<double>(total) / ink : 0.0;
}

}  // namespace

namespace {

// A second reading of a line: the grown (or thinned) image it was read
// from, its blobs and the engine that read them, and how many characters
// its blob stage rejected.
struct GrownReading {
  std::unique_ptr<CImage> image;
  CDocArea area;
  COCR ocr;
  int rejected = 0;
};

}  // namespace

void COCR::RecognizeAreaBlobs(CDocArea& area) {
  for (CDocLine* line : area.GetLines()) {
    InitLine();
    for (const CBlob& b : *line->blobs) {
      if (CImage* img = b.GetImage()) InvertImg(img->GetImage());
      COCRInfo info;
      info.countBlack = b.inkCount;
      info.Umlaut = b.umlaut;
      Recognize(b.GetImage(), CRect(b.position.x, b.position.y, b.position.x + b.width, b.position.y + b.height), info,
                true);
    }
  }
}

namespace {

// How much less surely than the surest of the letters it holds a grown
// character may read and still stand for them (KeepLettersGrowingMerged).
constexpr double kMergedMargin = 0.5;

// True when c is a bare stroke ("i", "l", "1", "I"): the stem of a broken
// letter reads so as often as a letter does.
bool BareStroke(const COCRInfo& c) {
  return c.Recognized == "i" || c.Recognized == "l" || c.Recognized == "1" || c.Recognized == "I";
}

}  // namespace

void COCR::KeepLettersGrowingMerged(const COCR& finer, int finerLine) {
  // Growing closes broken hairlines, but it also joins letters that stood
  // apart ("ri" grown into one blob read "W", "ita" into "6", "ru" into
  // "m"). A grown character whose box holds two or more characters of a
  // reading of the line grown less (finer), each wholly inside it, stands
  // for those characters where they are sound small letters and the grown
  // one reads clearly less surely than the surest of them, or where its
  // word could not stand in print and would with them. The pieces of one
  // broken letter also read as small letters: the bare stems of an "m" or
  // an "n" ("n" and "i", read surely where the grown "m" reads as surely),
  // so a stroke of the small letters' height is no such letter, nor are two
  // strokes side by side; and a word of print is never made one no print
  // sets. The word that holds the grown character takes the letters in its
  // place, in the line's result and among the engine's words.
  if (m_lineResults.size() != 1 || m_lineResults.front().words.empty()) return;
  CLineResults& read = m_lineResults.front();
  const int nLine = read.words.front().Line;
  const CLineInfo* finerLineInfo = nullptr;
  for (const CLineInfo& l : finer.m_lines)
    if (!finerLineInfo && l.nLine == finerLine) finerLineInfo = &l;
  const int small = finerLineInfo ? finerLineInfo->littleLetterHeight : 0;
  auto middleIn = [](const CRect& c, const CRect& r) {
    return 2 * r.left <= c.left + c.right && c.left + c.right < 2 * r.right;
  };
  for (auto g = m_characters.begin(); g != m_characters.end();) {
    if (g->Line != nLine) {
      ++g;
      continue;
    }
    std::vector<const COCRInfo*> parts;
    bool letters = true;
    int strokes = 0;
    double surest = -1e9;
    for (const COCRInfo& f : finer.m_characters) {
      if (f.Line != finerLine) continue;
      const CRect& r = f.Rect;
      if (r.left >= g->Rect.left && r.right <= g->Rect.right && r.top >= g->Rect.top && r.bottom <= g->Rect.bottom) {
        parts.push_back(&f);
        const bool stem = BareStroke(f) && small > 0 && 4 * r.Height() <= 5 * small + 4;
        letters = letters && SoundLetter(f) && std::islower(static_cast<unsigned char>(f.Recognized.GetAt(0))) != 0 &&
                  !stem;
        strokes += BareStroke(f) ? 1 : 0;
        surest = std::max(surest, f.Margin);
      } else if (middleIn(r, g->Rect)) {
        // A character the grown one holds only in part: no merge of whole
        // letters.
        letters = false;
      }
    }
    if (parts.size() < 2 || !letters || strokes >= 2) {
      ++g;
      continue;
    }
    COCRInfo* word = nullptr;
    for (COCRInfo& w : read.words)
      if (middleIn(g->Rect, w.Rect)) word = &w;
    // The word's text as its characters read, and with the letters in the
    // grown character's place; a word whose text its characters do not make
    // (specks dropped, strokes read as letters) is left as it reads.
    CString before, after;
    if (word)
      for (const COCRInfo& c : m_characters) {
        if (c.Line != nLine || !middleIn(c.Rect, word->Rect)) continue;
        before += c.Recognized;
        if (&c != &*g) {
          after += c.Recognized;
        } else {
          for (const COCRInfo* f : parts) after += f->Recognized;
        }
      }
    const bool surer = !g->IsBad() && g->Margin >= surest - kMergedMargin;
    const bool print = CouldBeAWordOfPrint(after), wasPrint = CouldBeAWordOfPrint(before);
    if (!word || before != word->Recognized || (wasPrint && !print) || (surer && (wasPrint || !print))) {
      ++g;
      continue;
    }
    for (COCRInfo& kept : m_words)
      if (kept.Line == nLine && kept.Rect == word->Rect && kept.Recognized == word->Recognized) {
        kept.Recognized = after;
        kept.NearMissTaken = CString();
      }
    word->Recognized = after;
    word->NearMissTaken = CString();
    for (const COCRInfo* f : parts) {
      COCRInfo c = *f;
      c.Line = nLine;
      c.sLine = g->sLine;
      m_characters.insert(g, c);
    }
    g = m_characters.erase(g);
  }
}


void COCR::ReadBrokenLinesAgain(size_t first) {
  // Where the hairlines of a thin print broke, a letter comes as pieces
  // that stand as far apart as letters do, and the blob stage rejects many
  // of them; no rule on the gaps between pieces tells them from letters.
  // Grown by a pixel, the strokes close again. The growing also makes
  // letters touch that stood apart, so the second reading is kept only
  // where it reads surer by the engine's own measures: the whole line
  // where the first reading's blob stage rejected a quarter of its
  // characters and the second rejects fewer, else word by word.
  if (m_readingAgain || !m_image || first >= m_lineResults.size()) return;
  // Where the line stage made two lines of one line of print (thin print
  // whose pieces stand above and below each other), the box of either
  // holds ink of the other, which a second reading of either alone would
  // read twice. So the lines whose boxes hold each other's characters (and
  // those the joint box then reaches) are read again as one line over the
  // joint box, their entries joined under the first one's number; the
  // joint reading replaces them only where it is taken whole, by the rules
  // of a line's own second reading, and they are left as they read
  // otherwise.
  auto lineBox = [this](int nLine, CRect& box) {
    bool any = false;
    for (const COCRInfo& c : m_characters) {
      if (c.Line != nLine) continue;
      box = any ? (box | c.Rect) : c.Rect;
      any = true;
    }
    return any;
  };
  auto meets = [](const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  std::vector<int> tried;
  for (auto it = std::next(m_lineResults.begin(), static_cast<std::ptrdiff_t>(first)); it != m_lineResults.end();
       ++it) {
    if (it->words.empty()) continue;
    const int nLine = it->words.front().Line;
    if (std::find(tried.begin(), tried.end(), nLine) != tried.end()) continue;
    CRect box(0, 0, 0, 0);
    if (!lineBox(nLine, box)) continue;
    // The other lines of the area that share the box, grown by each line
    // they join until no further line shares it.
    std::vector<int> others;
    for (bool grew = true; grew;) {
      grew = false;
      for (auto other = std::next(m_lineResults.begin(), static_cast<std::ptrdiff_t>(first));
           other != m_lineResults.end(); ++other) {
        if (other == it || other->words.empty()) continue;
        const int otherLine = other->words.front().Line;
        if (std::find(others.begin(), others.end(), otherLine) != others.end()) continue;
        const bool shares = std::any_of(m_characters.begin(), m_characters.end(), [&](const COCRInfo& c) {
          return c.Line == otherLine && meets(c.Rect, box);
        });
        CRect otherBox(0, 0, 0, 0);
        if (!shares || !lineBox(otherLine, otherBox)) continue;
        others.push_back(otherLine);
        box |= otherBox;
        grew = true;
      }
    }
    if (others.empty()) {
      ReadBrokenLineAgain(it, false);
      continue;
    }
    tried.push_back(nLine);
    tried.insert(tried.end(), others.begin(), others.end());
    const auto at = std::distance(m_lineResults.begin(), it);
    const std::list<COCRInfo> characters = m_characters, words = m_words;
    const std::list<CLineResults> results = m_lineResults;
    const std::map<int, int> rejectedByLine = m_rejectedByLine, blobsByLine = m_blobsByLine;
    auto joins = [&](int line) { return std::find(others.begin(), others.end(), line) != others.end(); };
    const int sLine = it->words.front().sLine;
    auto relabel = [&](std::list<COCRInfo>& entries) {
      for (COCRInfo& c : entries)
        if (joins(c.Line)) {
          c.Line = nLine;
          c.sLine = sLine;
        }
    };
    relabel(m_characters);
    relabel(m_words);
    for (auto other = m_lineResults.begin(); other != m_lineResults.end();) {
      if (other == it || other->words.empty() || !joins(other->words.front().Line)) {
        ++other;
        continue;
      }
      relabel(other->words);
      it->words.splice(it->words.end(), other->words);
      it->rect |= other->rect;
      other = m_lineResults.erase(other);
    }
    it->words.sort([](const COCRInfo& a, const COCRInfo& b) { return a.Rect.left < b.Rect.left; });
    for (int line : others) {
      m_rejectedByLine[nLine] += m_rejectedByLine[line];
      m_blobsByLine[nLine] += m_blobsByLine[line];
      m_rejectedByLine.erase(line);
      m_blobsByLine.erase(line);
    }
    if (ReadBrokenLineAgain(it, true)) {
      m_lines.remove_if([&](const CLineInfo& l) { return joins(l.nLine); });
      continue;
    }
    m_characters = characters;
    m_words = words;
    m_lineResults = results;
    m_rejectedByLine = rejectedByLine;
    m_blobsByLine = blobsByLine;
    it = std::next(m_lineResults.begin(), at);
  }
}

bool COCR::ReadBrokenLineAgain(std::list<CLineResults>::iterator it, bool joined) {
  CLineResults& result = *it;
  const int nLine = result.words.front().Line;
  const auto found = m_rejectedByLine.find(nLine);
  const int rejected = found == m_rejectedByLine.end() ? 0 : found->second;
  int count = 0;
  CRect box(0, 0, 0, 0);
  for (const COCRInfo& c : m_characters) {
    if (c.Line != nLine) continue;
    if (count++ == 0)
      box = c.Rect;
    else
      box |= c.Rect;
  }
  // Read again only a line whose rejections the line stage did not all
  // mend (a character only a near miss read is still the blob stage's
  // rejection: the near miss is a guess).
  const int marks = RejectionMarks(result);
  if (count == 0) return false;
  // A line of thin print is read again even where the line stage left
  // no mark: the pieces of its broken letters often read as letters of
  // their own ("a" as "l", "o" as ")"). Its strokes are thin for its size
  // where their mean width is under 0.085 of the line's height. Clean
  // lines measure from about 0.07 (a light italic face) to 0.15, bold
  // ones to 0.25, and thinned print 0.06 to 0.12 (0.12 to 0.20 bold): the
  // width alone does not tell a light face from thinned print, so the
  // grown reading is taken only where it reads surer (below). A line
  // whose blob stage rejected nothing is taken as read.
  const CRect inArea(box.left - m_offsetX, box.top - m_offsetY, box.right - m_offsetX, box.bottom - m_offsetY);
  const bool thin = rejected > 0 && MeanStrokeWidth(*m_image, inArea) < kThinStroke * box.Height();
  // A line that holds a word no print sets is read again too: its letters
  // broke into pieces that read as letters and marks of their own, in
  // print thin or not (below, word by word).
  const bool broken = std::any_of(result.words.begin(), result.words.end(),
                                  [](const COCRInfo& w) { return BrokenWord(w.Recognized); });
  // A line of heavy print is read again thinned (below) where the blob
  // stage read one of its letters unsurely or a letter's box reaches into
  // a neighbour's columns: the heavy strokes of neighbouring letters
  // touch, and the tree reads the pair as one letter ("ri" as "d", "wir"
  // as "6"), often beside a letter that overhangs it (the hook of an
  // "f"). Its strokes are heavy where their mean width is 0.14 of the
  // line's height or more (bold clean print reaches that too; the thinned
  // words are taken only where they read as print and surer).
  bool heavy = false;
  {
    std::vector<const COCRInfo*> own;
    for (const COCRInfo& c : m_characters)
      if (c.Line == nLine) own.push_back(&c);
    for (size_t k = 0; k < own.size() && !heavy; ++k) {
      const COCRInfo& c = *own[k];
      if (c.IsBad() || !HasLetter(c.Recognized)) continue;
      heavy = c.Margin < kUnsureLetter || (k > 0 && own[k - 1]->Rect.right > c.Rect.left + 1) ||
              (k + 1 < own.size() && own[k + 1]->Rect.left < c.Rect.right - 1);
    }
    heavy = heavy && MeanStrokeWidth(*m_image, inArea) >= kHeavyStroke * box.Height();
  }
  if (marks == 0 && !thin && !broken && !heavy) return false;
  // The line's box on the area image, every stroke grown by `by` pixels
  // (ink where a pixel no more than `by` steps across and down from it is
  // ink), or thinned by -by pixels where by is negative (ink where every
  // pixel no more than that many steps from it is ink), read again from
  // its blobs on as the callers read an area. The box gains a pixel on
  // every side for each step and one for the paper around them.
  auto readGrown = [&](int by) -> std::unique_ptr<GrownReading> {
    const bool thinned = by < 0;
    if (thinned) by = -by;
    const int pad = by + 1;
    const int x0 = std::max(box.left - m_offsetX - pad, 0), y0 = std::max(box.top - m_offsetY - pad, 0);
    const int x1 = std::min(box.right - m_offsetX + pad, m_image->GetWidth());
    const int y1 = std::min(box.bottom - m_offsetY + pad, m_image->GetHeight());
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return nullptr;
    auto* grown = new CImage(w, h);
    grown->Erase(0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Grown, one ink pixel near it makes ink; thinned, one paper pixel
        // near it makes paper.
        bool ink = thinned;
        for (int dy = -by; dy <= by && ink == thinned; ++dy) {
          const int across = by - std::abs(dy);
          for (int dx = -across; dx <= across && ink == thinned; ++dx)
            ink = m_image->GetAtXY(x0 + x + dx, y0 + y + dy) != 0;
        }
        if (ink) grown->SetAtXY(x, y, 1);
      }
    auto g = std::make_unique<GrownReading>();
    g->image = std::make_unique<CImage>(grown->GetImage());
    g->area.SetRectangles({CRect(0, 0, w, h)});
    g->area.SetImage(grown);
    g->area.OCR();
    g->ocr.m_readingAgain = true;
    g->ocr.SetImage(g->image.get(), m_offsetX + x0, m_offsetY + y0);
    g->ocr.RecognizeAreaBlobs(g->area);
    g->ocr.PostAreaRecognition(CRect(m_offsetX + x0, m_offsetY + y0, m_offsetX + x1, m_offsetY + y1));
    g->ocr.PostRecognition();
    if (g->ocr.m_lineResults.empty() || g->ocr.m_lines.empty() || g->ocr.m_lineResults.front().words.empty())
      return nullptr;
    for (const auto& r : g->ocr.m_rejectedByLine) g->rejected += r.second;
    return g;
  };
  // Where heavy strokes made letters touch, the tree reads them as one
  // letter or rejects them, and the word reads wrong, often as no print
  // ("tranqQlo", "*ait", "fdend"); thinned by a pixel, the strokes that
  // touch part again. Thinning also parts the strokes of one letter (an
  // "m" into "ln", a one-storey "a" into its bowl and stem "ct"), so the
  // thinned reading's word over a word's columns (of nearly the same
  // columns, the only one) is taken only where it could stand in print,
  // reaches no other word of the line, keeps at least half the characters
  // and reads its letters no less surely (WordMargin): for a word that
  // holds a rejection mark or could not stand in print; and, in a line of
  // heavy print, for a word of print where the thinned word reads more
  // letters and digits, and every character of the word that the thinned
  // reading parts into several (their middles in its columns) read
  // unsurely and each of its parts surely. Two letters that touched part
  // into sure letters; the pieces of one letter the tree read surely
  // whole, or read unsurely themselves.
  // The one word of another reading of the line (from) over the columns
  // of word, with the number of its line there; null where none or more
  // than one stands there.
  auto matchOf = [](COCR& from, const COCRInfo& word, int& matchLine) -> const COCRInfo* {
    const COCRInfo* match = nullptr;
    int matches = 0;
    for (const CLineResults& r : from.m_lineResults)
      for (const COCRInfo& g : r.words)
        if (SameColumns(word.Rect, g.Rect)) {
          match = &g;
          matchLine = r.words.front().Line;
          ++matches;
        }
    return matches == 1 ? match : nullptr;
  };
  // Whether the other reading's word match reaches into the columns of a
  // word of this line other than word.
  auto reachesAnother = [&](const COCRInfo& word, const COCRInfo& match) {
    return std::any_of(result.words.begin(), result.words.end(), [&](const COCRInfo& o) {
      return &o != &word && o.Rect.left < match.Rect.right && match.Rect.left < o.Rect.right;
    });
  };
  // Word takes the other reading's word match, in the line's result and
  // in the engine's words alike.
  auto takeWord = [&](COCRInfo& word, const COCRInfo& match) {
    for (COCRInfo& kept : m_words)
      if (kept.Line == nLine && kept.Rect == word.Rect && kept.Recognized == word.Recognized) {
        kept.Recognized = match.Recognized;
        kept.NearMissTaken = match.NearMissTaken;
      }
    word.Recognized = match.Recognized;
    word.NearMissTaken = match.NearMissTaken;
  };
  auto takeThinnedWords = [&]() {
    std::unique_ptr<GrownReading> thinned;
    bool read = false;
    auto over = [](const COCRInfo& c, int left, int right) {
      return 2 * left <= c.Rect.left + c.Rect.right && c.Rect.left + c.Rect.right < 2 * right;
    };
    auto lettersAndDigits = [](const CString& t) {
      int n = 0;
      for (int i = 0; i < t.GetLength(); ++i) n += std::isalnum(static_cast<unsigned char>(t.GetAt(i))) != 0 ? 1 : 0;
      return n;
    };
    for (COCRInfo& word : result.words) {
      const bool faulty = RejectionMarks(word.Recognized) > 0 || BrokenWord(word.Recognized);
      if (!faulty && !heavy) continue;
      if (!read) {
        thinned = readGrown(-1);
        read = true;
      }
      if (!thinned) return;
      COCR& by = thinned->ocr;
      int matchLine = 0;
      const COCRInfo* match = matchOf(by, word, matchLine);
      if (!match || match->Recognized == word.Recognized || !CouldBeAWordOfPrint(match->Recognized) ||
          2 * match->Recognized.GetLength() < word.Recognized.GetLength())
        continue;
      if (reachesAnother(word, *match) || by.WordMargin(matchLine, match->Rect) < WordMargin(nLine, word.Rect))
        continue;
      if (!faulty) {
        if (lettersAndDigits(match->Recognized) <= lettersAndDigits(word.Recognized)) continue;
        bool parted = false, touched = true;
        for (const COCRInfo& c : m_characters) {
          if (!touched) break;
          if (c.Line != nLine || !over(c, word.Rect.left, word.Rect.right)) continue;
          std::vector<const COCRInfo*> parts;
          for (const COCRInfo& t : by.m_characters)
            if (t.Line == matchLine && over(t, c.Rect.left, c.Rect.right)) parts.push_back(&t);
          if (parts.size() < 2) continue;
          parted = true;
          COCRInfo out;
          double margin = -1.0;
          RecognizeAgain(c.Rect, out, margin);
          touched = margin < kUnsureLetter;
          for (const COCRInfo* t : parts) {
            if (!touched) break;
            by.RecognizeAgain(t->Rect, out, margin);
            touched = !t->IsBad() && margin >= kUnsureLetter;
          }
        }
        if (!parted || !touched) continue;
      }
      takeWord(word, *match);
    }
  };
  // A heavy line with no other cause to read it again reads only its
  // thinned words.
  if (marks == 0 && !thin && !broken) {
    if (!joined) takeThinnedWords();
    return false;
  }
  // Whether a thin line's grown reading g reads it surer than the reading
  // of its line numbered firstLine in first (firstRead its result, its
  // blob stage rejecting firstRejected): g's blob stage rejected fewer,
  // g makes one line, holds no more marks, no more characters and no more
  // words (growing only joins ink: a grown line that parts more has cut
  // apart what the first reading had whole), and its characters read
  // surer on the whole (LineMargin).
  auto surerThan = [](COCR& first, int firstLine, const CLineResults& firstRead, int firstRejected,
                      GrownReading& g) {
    if (g.ocr.m_lineResults.size() != 1 || g.rejected >= firstRejected) return false;
    const CLineResults& read = g.ocr.m_lineResults.front();
    if (RejectionMarks(read) > RejectionMarks(firstRead)) return false;
    const int againLine = read.words.front().Line;
    const auto own = std::count_if(first.m_characters.begin(), first.m_characters.end(),
                                   [firstLine](const COCRInfo& c) { return c.Line == firstLine; });
    const auto grownCount = std::count_if(g.ocr.m_characters.begin(), g.ocr.m_characters.end(),
                                          [againLine](const COCRInfo& c) { return c.Line == againLine; });
    bool surer = grownCount <= own && read.words.size() <= firstRead.words.size() &&
                 g.ocr.LineMargin(againLine) > first.LineMargin(firstLine);
    // Where the line stage joined no pieces of the line, its words stand
    // on whole blobs, and a word the grown reading reads otherwise must
    // read no less surely there: in a light face the grown strokes merge
    // letters that read surely all the same ("zum" read "mm").
    const auto blobs = first.m_blobsByLine.find(firstLine);
    if (surer && blobs != first.m_blobsByLine.end() && blobs->second <= own) {
      for (const COCRInfo& word : firstRead.words) {
        const COCRInfo* match = nullptr;
        int matches = 0;
        for (const COCRInfo& w : read.words)
          if (SameColumns(word.Rect, w.Rect)) {
            match = &w;
            ++matches;
          }
        if (matches == 1 && match->Recognized != word.Recognized &&
            g.ocr.WordMargin(againLine, match->Rect) < first.WordMargin(firstLine, word.Rect))
          surer = false;
      }
    }
    return surer;
  };
  auto readsAsPrint = [&](const CLineResults& firstRead, GrownReading& g) {
    if (g.ocr.m_lineResults.size() != 1 || firstRead.words.empty()) return false;
    size_t broken = 0;
    bool byPieces = false;
    for (const COCRInfo& w : firstRead.words)
      if (BrokenWord(w.Recognized)) {
        ++broken;
        byPieces = byPieces || BrokenByPieces(w.Recognized);
      }
    if (!byPieces || 2 * broken < firstRead.words.size()) return false;
    const CLineResults& grownRead = g.ocr.m_lineResults.front();
    const int againLine = grownRead.words.front().Line;
    for (const COCRInfo& w : grownRead.words)
      if (BrokenWord(w.Recognized) || !(g.ocr.WordMargin(againLine, w.Rect) > 0.0)) return false;
    const auto own = std::count_if(m_characters.begin(), m_characters.end(),
                                   [nLine](const COCRInfo& c) { return c.Line == nLine; });
    const auto grownCount = std::count_if(g.ocr.m_characters.begin(), g.ocr.m_characters.end(),
                                          [againLine](const COCRInfo& c) { return c.Line == againLine; });
    if (grownCount > own) return false;
    // A character stands over a word's columns where its middle does.
    auto over = [](const COCRInfo& c, int left, int right) {
      return 2 * left <= c.Rect.left + c.Rect.right && c.Rect.left + c.Rect.right < 2 * right;
    };
    for (const COCRInfo& w : firstRead.words) {
      int kept = 0, grown = 0;
      for (const COCRInfo& c : m_characters)
        if (c.Line == nLine && over(c, w.Rect.left, w.Rect.right) && !PieceOfALetter(c)) ++kept;
      for (const COCRInfo& c : g.ocr.m_characters)
        if (c.Line == againLine && over(c, w.Rect.left - 1, w.Rect.right + 1)) ++grown;
      if (grown < kept) return false;
    }
    return true;
  };
  std::unique_ptr<GrownReading> once = readGrown(1);
  if (!once) return false;
  COCR& again = once->ocr;
  const int againRejected = once->rejected;
  const CLineResults& read = again.m_lineResults.front();
  const int sLine = result.words.front().sLine;
  // The line's entries give way to the new ones where the first of them
  // stood.
  auto replace = [nLine](std::list<COCRInfo>& into, std::list<COCRInfo>& by) {
    std::list<COCRInfo> out;
    bool placed = false;
    for (COCRInfo& c : into) {
      if (c.Line != nLine) {
        out.push_back(c);
      } else if (!placed) {
        out.splice(out.end(), by);
        placed = true;
      }
    }
    if (!placed) out.splice(out.end(), by);
    into.swap(out);
  };
  // The second reading's entries of its line, under the line's number
  // and rank.
  auto taken = [&](const std::list<COCRInfo>& from, int againLine) {
    std::list<COCRInfo> out;
    for (COCRInfo c : from) {
      if (c.Line != againLine) continue;
      c.Line = nLine;
      c.sLine = sLine;
      out.push_back(c);
    }
    return out;
  };
  GrownReading* chosen = thin && surerThan(*this, nLine, result, rejected, *once) ? once.get() : nullptr;
  // Where a gap of a hairline is wider than a pixel on each side, the
  // once-grown strokes still break: a thin line whose once-grown reading
  // was not taken or still rejects characters is read grown by two
  // pixels. Grown that far, letters that stood close merge as well, and a
  // merged pair may read as one letter the tree accepts, which takes a
  // rejection away as a joined letter does. So the twice-grown reading is
  // taken by the same measures against the reading it would replace and
  // only where it also rejects at least two fewer than that one, fewer
  // than the once-grown reading, and parts exactly as many words.
  std::unique_ptr<GrownReading> twice;
  if (thin && (!chosen || againRejected > 0)) {
    twice = readGrown(2);
    const CLineResults& replaced = chosen ? read : result;
    const int replacedRejected = chosen ? againRejected : rejected;
    if (twice && twice->rejected + 2 <= replacedRejected && twice->rejected < againRejected &&
        twice->ocr.m_lineResults.front().words.size() == replaced.words.size() &&
        (chosen ? surerThan(again, read.words.front().Line, read, againRejected, *twice)
                : surerThan(*this, nLine, result, rejected, *twice)))
      chosen = twice.get();
  }
  if (!chosen && marks > 0 && 4 * rejected >= count && again.m_lineResults.size() == 1 &&
      againRejected < rejected && RejectionMarks(read) < marks && read.words.size() >= result.words.size())
    chosen = once.get();
  // Where most of the first reading's words are broken, the word step
  // (below) finds no grown word over their columns when the grown reading
  // parts the line otherwise (")llcl)TTeml)o Te)lorme)lo" grown "niclv
  // tanpo Tenor meno"). The once-grown reading replaces the whole
  // line where it reads as print and the first reading does not: at least
  // half of the first reading's words are broken, one of them by pieces
  // (BrokenByPieces); the grown reading makes one line, every word of it
  // could stand in print and reads surely (a positive WordMargin), and it
  // holds no more characters (growing only joins ink: a grown line of
  // more characters cut apart what the first reading had whole).
  // Growing also merges letters that stood close ("Trumpet" read
  // "Tmmpet"): every character of a first reading's word that is no piece
  // (PieceOfALetter) must still stand in the grown reading over the
  // word's columns. The twice-grown reading is not taken so: grown by two
  // pixels the letters of common print merge.
  if (!chosen && readsAsPrint(result, *once)) chosen = once.get();
  if (chosen) {
    // The chosen reading takes the line's place: its characters, words,
    // metrics and result. Chosen as it read, ungrouped, its broken words
    // are then read as their pieces group best (GroupPiecesOfBrokenWords),
    // each group from its pieces' own ink on the grown image.
    COCR& by = chosen->ocr;
    by.GroupPiecesOfBrokenWords(0);
    if (chosen == twice.get()) by.KeepLettersGrowingMerged(again, read.words.front().Line);
    by.KeepLettersGrowingMerged(*this, nLine);
    // Where the line was read grown both once and twice, the two readings
    // are weighed word by word as well: grown twice, letters that stood
    // close merge and a letter's strokes part otherwise than grown once
    // ("wait" grown twice read "?vait"); grown once, hairlines whose gap
    // is wider than a pixel on each side still break ("morning" read
    // "momi~ing"). A word of the chosen reading that could not stand in
    // print takes the other reading's word over the same columns where
    // that one could and keeps at least half as many characters (no run
    // of letters merged into one).
    if (twice) {
      COCR& other = chosen == twice.get() ? again : twice->ocr;
      for (COCRInfo& w : by.m_lineResults.front().words) {
        if (CouldBeAWordOfPrint(w.Recognized)) continue;
        int otherLine = 0;
        const COCRInfo* match = matchOf(other, w, otherLine);
        if (!match || !CouldBeAWordOfPrint(match->Recognized) ||
            2 * match->Recognized.GetLength() < w.Recognized.GetLength())
          continue;
        w.Recognized = match->Recognized;
        w.NearMissTaken = match->NearMissTaken;
      }
    }
    const CLineResults& chosenRead = by.m_lineResults.front();
    const int againLine = chosenRead.words.front().Line;
    std::list<COCRInfo> characters = taken(by.m_characters, againLine);
    std::list<COCRInfo> words = taken(chosenRead.words, againLine);
    replace(m_characters, characters);
    result.words = words;
    result.rect = chosenRead.rect;
    replace(m_words, words);
    CLineInfo* line = FindLine(nLine);
    const CLineInfo* learned = by.getLine(againLine);
    if (line && learned) {
      *line = *learned;
      line->nLine = nLine;
    }
    return true;
  }
  if (joined) return false;
  // Word by word: the marks of a word take the letters the second
  // reading's word over the same columns reads in their place, where it
  // agrees with the word on every other character; the word keeps its
  // own characters everywhere else (their case decided by its line).
  // A broken word (one no print sets, even with letters in place of its
  // marks) takes the grown reading's word whole where that word could
  // stand in print, the grown reading parts the columns the same (its
  // word spans the same columns and reaches no other word of the line),
  // keeps at least half the characters (growing merged no run of whole
  // letters into one) and reads its letters no less surely
  // (WordMargin).
  auto takeGrownWord = [&](COCR& from, COCRInfo& word) {
    int matchLine = 0;
    const COCRInfo* match = matchOf(from, word, matchLine);
    if (!match) return;
    if (reachesAnother(word, *match) || !CouldBeAWordOfPrint(match->Recognized) ||
        2 * match->Recognized.GetLength() < word.Recognized.GetLength() ||
        from.WordMargin(matchLine, match->Rect) < WordMargin(nLine, word.Rect))
      return;
    takeWord(word, *match);
  };
  // A grown reading not taken whole lends its words to the first
  // reading's broken words, its own broken words grouped first as the
  // chosen one's are.
  again.GroupPiecesOfBrokenWords(0);
  again.KeepLettersGrowingMerged(*this, nLine);
  bool brokenLeft = false;
  for (COCRInfo& word : result.words) {
    const bool brokenWord = BrokenWord(word.Recognized);
    if (RejectionMarks(word.Recognized) == 0 && !brokenWord) continue;
    int matchLine = 0;
    const COCRInfo* match = matchOf(again, word, matchLine);
    if (brokenWord && !(match && FillsTheMarks(word.Recognized, match->Recognized))) {
      takeGrownWord(again, word);
      brokenLeft = brokenLeft || BrokenWord(word.Recognized);
      continue;
    }
    if (!match || !FillsTheMarks(word.Recognized, match->Recognized)) continue;
    CString filled = word.Recognized;
    for (int i = 0; i < filled.GetLength(); ++i)
      if (std::strchr(kRejectionMarks, filled.GetAt(i)) != nullptr) filled.SetAt(i, match->Recognized.GetAt(i));
    for (COCRInfo& kept : m_words)
      if (kept.Line == nLine && kept.Rect == word.Rect && kept.Recognized == word.Recognized) kept.Recognized = filled;
    word.Recognized = filled;
  }
  // A broken word the once-grown reading left broken takes the word of
  // the line grown by two pixels by the same rules, where a hairline's
  // gap is wider than a pixel on each side.
  if (brokenLeft) {
    if (!twice) twice = readGrown(2);
    if (twice) twice->ocr.GroupPiecesOfBrokenWords(0);
    if (twice) {
      twice->ocr.KeepLettersGrowingMerged(again, read.words.front().Line);
      twice->ocr.KeepLettersGrowingMerged(*this, nLine);
    }
    if (twice)
      for (COCRInfo& word : result.words)
        if (BrokenWord(word.Recognized)) takeGrownWord(twice->ocr, word);
  }
  // A broken word both word steps left broken, where the once-grown
  // reading parts its columns otherwise ("C()3ic erm" grown "Conceno",
  // "Co13 c(?-to" grown "Co'lcerto") or reads it less surely by its
  // margin, takes the grown words of its stretch by the rules of the
  // whole line above. The stretch is the run of words of either reading
  // that a word of the other reaches, from the broken word on; at least
  // half of the first reading's words in it are broken, one of them by
  // pieces; every grown word in it could stand in print and reads surely;
  // it holds no more characters grown; and every character of a first
  // word in it that is no piece stands in the grown reading over that
  // word's columns.
  if (again.m_lineResults.size() == 1) {
    const int againLine = read.words.front().Line;
    auto overlaps = [](const CRect& r, int left, int right) { return r.left < right && left < r.right; };
    auto over = [](const COCRInfo& c, int left, int right) {
      return 2 * left <= c.Rect.left + c.Rect.right && c.Rect.left + c.Rect.right < 2 * right;
    };
    for (auto w = result.words.begin(); w != result.words.end();) {
      if (!BrokenWord(w->Recognized)) {
        ++w;
        continue;
      }
      int left = w->Rect.left, right = w->Rect.right;
      auto widen = [&](const std::list<COCRInfo>& words) {
        bool grew = false;
        for (const COCRInfo& o : words)
          if (overlaps(o.Rect, left, right) && (o.Rect.left < left || o.Rect.right > right)) {
            left = std::min(left, o.Rect.left);
            right = std::max(right, o.Rect.right);
            grew = true;
          }
        return grew;
      };
      while (widen(read.words) || widen(result.words)) {
      }
      std::vector<std::list<COCRInfo>::iterator> firsts;
      for (auto f = result.words.begin(); f != result.words.end(); ++f)
        if (overlaps(f->Rect, left, right)) firsts.push_back(f);
      std::list<COCRInfo> grown;
      bool sound = true;
      for (const COCRInfo& g : read.words)
        if (overlaps(g.Rect, left, right)) {
          grown.push_back(g);
          sound = sound && CouldBeAWordOfPrint(g.Recognized) && again.WordMargin(againLine, g.Rect) > 0.0;
        }
      size_t broken = 0;
      bool byPieces = false;
      for (auto f : firsts)
        if (BrokenWord(f->Recognized)) {
          ++broken;
          byPieces = byPieces || BrokenByPieces(f->Recognized);
        }
      sound = sound && !grown.empty() && byPieces && 2 * broken >= firsts.size();
      // Growing only joins ink: a grown stretch of more characters cut
      // apart what the first reading had whole.
      int ownThere = 0, grownThere = 0;
      for (const COCRInfo& c : m_characters)
        if (c.Line == nLine && over(c, left, right)) ++ownThere;
      for (const COCRInfo& c : again.m_characters)
        if (c.Line == againLine && over(c, left, right)) ++grownThere;
      sound = sound && grownThere <= ownThere;
      for (auto f : firsts) {
        if (!sound) break;
        int kept = 0, got = 0;
        for (const COCRInfo& c : m_characters)
          if (c.Line == nLine && over(c, f->Rect.left, f->Rect.right) && !PieceOfALetter(c)) ++kept;
        for (const COCRInfo& c : again.m_characters)
          if (c.Line == againLine && over(c, f->Rect.left - 1, f->Rect.right + 1)) ++got;
        sound = got >= kept;
      }
      const auto next = std::next(firsts.back());
      if (sound) {
        for (COCRInfo& g : grown) {
          g.Line = nLine;
          g.sLine = sLine;
        }
        // The stretch's words give way to the grown ones, in the line's
        // result and among the engine's words, where the first stood.
        bool placed = false;
        for (auto f : firsts)
          for (auto k = m_words.begin(); k != m_words.end(); ++k)
            if (k->Line == nLine && k->Rect == f->Rect && k->Recognized == f->Recognized) {
              if (!placed) m_words.insert(k, grown.begin(), grown.end());
              placed = true;
              m_words.erase(k);
              break;
            }
        result.words.insert(firsts.front(), grown.begin(), grown.end());
        for (auto f : firsts) result.words.erase(f);
      }
      w = next;
    }
  }
  takeThinnedWords();
  return false;
}

namespace {

// The most pieces of a broken word that one letter is read from, and the
// most pieces a word may hold to be regrouped
// (GroupPiecesOfBrokenWords).
const int kPiecesOfALetter = 3;
const size_t kPiecesOfAWord = 40;

// True when the character may be a part of a letter broken into pieces:
// a piece such as those of thin print (PieceOfALetter), a bare stem read
// "i", a digit among letters, or a letter the blob stage read unsurely. A
// letter it read surely stays a letter of its own.
bool JoinableInALetter(const COCRInfo& c) {
  if (PieceOfALetter(c) || c.Recognized == "i") return true;
  if (c.Recognized.GetLength() != 1) return false;
  const auto t = static_cast<unsigned char>(c.Recognized.GetAt(0));
  return std::isdigit(t) != 0 || c.Margin < kUnsureLetter;
}

// True when bowl and stem, two pieces of a broken word side by side, are
// the parts of a one-storey "a" whose hairlines thin print lost: the left
// half of its bowl, read "e", "c" or "(" and no wider than 0.6 of the small
// letters' height `small` (a whole "e" or "c" is wider), of that height
// (within a fifth of it); and right of it, at most a quarter of `small`
// away, a bare stem read as a stroke ("i", "l", "/", "1"), at most half
// as wide as it is tall and of that height (from four fifths of it to a
// quarter more, where the stem's hook and foot reach: no ascender, no
// dot of an "i"), their tops and feet level within a quarter of `small`.
bool BowlAndStemOfAnA(const COCRInfo& bowl, const COCRInfo& stem, int small) {
  if (small < 6) return false;
  const CRect& b = bowl.Rect;
  const CRect& s = stem.Rect;
  const bool half = (bowl.Recognized == "e" || bowl.Recognized == "c" || bowl.Recognized == "(") &&
                    5 * b.Width() <= 3 * small && 5 * std::abs(b.Height() - small) <= small;
  const bool bare = (stem.Recognized == "i" || stem.Recognized == "l" || stem.Recognized == "/" ||
                     stem.Recognized == "1") &&
                    2 * s.Width() <= s.Height() && 4 * s.Height() <= 5 * small + 4 && 5 * s.Height() >= 4 * small;
  const int gap = s.left - b.right;
  return half && bare && gap >= -2 && 4 * gap <= small && 4 * std::abs(s.top - b.top) <= small &&
         4 * std::abs(s.bottom - b.bottom) <= small;
}

}  // namespace

void COCR::GroupPiecesOfBrokenWords(size_t first) {
  // Where the thin strokes of a small serif face are gone, a letter's bare
  // stems and bowls stand as far apart as letters do: the blob stage reads
  // each as a stroke, a bracket or a digit or rejects it, and no rule on
  // the gaps tells which pieces make one letter ("Ntii33i33c" for
  // "Stimme"). The tree tells it where it reads their union as a letter,
  // so a word that holds a mark or could not stand in print, of at least
  // three pieces and half of them narrow (no wider than 0.6 of their
  // height), is read as the pieces group best: each run of up to three
  // neighbouring pieces that may be parts of a letter (JoinableInALetter)
  // whose union the tree accepts as one letter (a small one but first in
  // the word; in a grown reading, read from the pieces' own ink alone,
  // RecognizeOwnInk), every other piece as it stands where it reads a
  // letter or an apostrophe (or a bracket or stop at the word's ends; a
  // rejected speck as nothing). The best grouping counts each piece at the
  // margin of the reading it falls in (held to -1 .. 1, as WordMargin
  // does), fewer letters first where that ties. The word takes it only
  // where it then stands in print and its pieces read no less surely on
  // the whole than its characters read now (WordMargin).
  if (!m_image || first >= m_lineResults.size()) return;
  struct Reading {
    CString text;
    double margin = -1.0;
    bool letter = false;
    CRect box;
  };
  for (auto it = std::next(m_lineResults.begin(), static_cast<std::ptrdiff_t>(first)); it != m_lineResults.end(); ++it) {
    CLineResults& result = *it;
    if (result.words.empty()) continue;
    const int nLine = result.words.front().Line;
    for (COCRInfo& word : result.words) {
      if (RejectionMarks(word.Recognized) == 0 && !BrokenWord(word.Recognized)) continue;
      std::vector<std::list<COCRInfo>::iterator> pieces;
      for (auto c = m_characters.begin(); c != m_characters.end(); ++c) {
        const int middle = c->Rect.left + c->Rect.right;
        if (c->Line == nLine && 2 * word.Rect.left <= middle && middle < 2 * word.Rect.right) pieces.push_back(c);
      }
      const size_t n = pieces.size();
      if (n < 3 || n > kPiecesOfAWord) continue;
      size_t narrow = 0;
      for (auto c : pieces) narrow += 5 * c->Rect.Width() <= 3 * c->Rect.Height() ? 1 : 0;
      if (2 * narrow < n) continue;
      const CLineInfo* line = FindLine(nLine);
      const int small = line ? line->littleLetterHeight : 0;
      // reading[i][k - 1]: pieces i to i + k - 1 read as one character.
      std::vector<std::vector<Reading>> reading(n, std::vector<Reading>(kPiecesOfALetter));
      for (size_t i = 0; i < n; ++i) {
        CRect u = pieces[i]->Rect;
        for (int k = 1; k <= kPiecesOfALetter && i + k <= n; ++k) {
          const COCRInfo& last = *pieces[i + k - 1];
          if (k > 1) {
            const bool a = k == 2 && BowlAndStemOfAnA(*pieces[i], last, small);
            if (!a && (!JoinableInALetter(*pieces[i]) || !JoinableInALetter(last))) break;
            u |= last.Rect;
            if (u.Width() > 2 * u.Height()) break;
          }
          Reading& r = reading[i][static_cast<size_t>(k - 1)];
          COCRInfo out;
          double margin = -1.0;
          if (k == 1 || !m_readingAgain) {
            RecognizeAgain(u, out, margin);
          } else {
            std::vector<CRect> own;
            for (int p = 0; p < k; ++p) own.push_back(pieces[i + static_cast<size_t>(p)]->Rect);
            RecognizeOwnInk(own, u, out, margin);
          }
          r.margin = std::max(-1.0, std::min(1.0, margin));
          r.box = u;
          if (k == 1) {
            // A piece alone stands as it reads where that is a letter or an
            // apostrophe, a bracket that opens the word or a mark that
            // closes it; a rejected speck under 0.45 of the word's height
            // reads as nothing, as the words leave such specks out
            // (JoinWords).
            r.text = pieces[i]->Recognized;
            const auto t = static_cast<unsigned char>(r.text.GetLength() == 1 ? r.text.GetAt(0) : 0);
            r.letter = r.text.GetLength() == 1 &&
                       (IsAlphabetic(t) || t == '\'' || (i == 0 && t == '(') ||
                        (i + 1 == n && std::strchr(".,;:!?)", t) != nullptr));
            if (pieces[i]->IsBad() && 20 * pieces[i]->Rect.Height() < 9 * word.Rect.Height()) {
              r.text = CString();
              r.letter = true;
            }
          } else {
            r.text = out.Recognized;
            const auto t = static_cast<unsigned char>(r.text.GetLength() == 1 ? r.text.GetAt(0) : 0);
            r.letter = !out.IsBad() && r.text.GetLength() == 1 && IsAlphabetic(t) && (i == 0 || std::islower(t) != 0);
            if (!r.letter && k == 2 && BowlAndStemOfAnA(*pieces[i], last, small)) {
              // The tree reads no letter in the half bowl and the stem of
              // an "a" whose hairlines are gone; the pair is that "a", as
              // surely as its two pieces read on their own.
              double sum = 0.0;
              const COCRInfo* pair[] = {&*pieces[i], &last};
              for (const COCRInfo* c : pair) {
                COCRInfo alone;
                double m = -1.0;
                RecognizeAgain(c->Rect, alone, m);
                sum += std::max(-1.0, std::min(1.0, m));
              }
              r.text = "a";
              r.margin = sum / 2;
              r.letter = true;
            }
          }
        }
      }
      // best[j]: the best grouping of the pieces before j, its last group
      // of size[j] pieces; a tie goes to fewer letters.
      const double kNone = -1e9, kPerLetter = 0.01;
      std::vector<double> best(n + 1, kNone);
      std::vector<int> size(n + 1, 0);
      best[0] = 0.0;
      for (size_t j = 1; j <= n; ++j)
        for (int k = 1; k <= kPiecesOfALetter && static_cast<size_t>(k) <= j; ++k) {
          const Reading& r = reading[j - k][static_cast<size_t>(k - 1)];
          if (!r.letter || best[j - k] == kNone) continue;
          const double score = best[j - k] + k * r.margin - kPerLetter;
          if (score > best[j]) {
            best[j] = score;
            size[j] = k;
          }
        }
      if (best[n] == kNone) continue;
      // The groups from the last back, each with the first of its pieces.
      std::vector<std::pair<const Reading*, size_t>> groups;
      double sum = 0.0;
      for (size_t j = n; j > 0; j -= static_cast<size_t>(size[j])) {
        const Reading& r = reading[j - size[j]][static_cast<size_t>(size[j] - 1)];
        groups.emplace_back(&r, j - size[j]);
        sum += size[j] * r.margin;
      }
      std::reverse(groups.begin(), groups.end());
      CString text;
      for (const auto& g : groups) text += g.first->text;
      if (text == word.Recognized || !CouldBeAWordOfPrint(text) ||
          sum / static_cast<double>(n) < WordMargin(nLine, word.Rect))
        continue;
      // The groups take the pieces' place among the line's characters, and
      // the word their text, in the line's result and the engine's words. A
      // piece that stands alone stays as it was (a near miss it took kept
      // in the word's mask; a speck read as nothing among the characters).
      std::list<COCRInfo> letters;
      CString taken;
      for (const auto& g : groups) {
        const COCRInfo& piece = *pieces[g.second];
        if (g.first->box == piece.Rect && g.first->text == piece.Recognized) {
          letters.push_back(piece);
          taken += TakenMask(piece);
          continue;
        }
        if (g.first->text.GetLength() == 0) {
          letters.push_back(piece);
          continue;
        }
        COCRInfo c = piece;
        c.Rect = g.first->box;
        c.Recognized = g.first->text;
        c.Alternative = "";
        c.NearMiss = "";
        c.NearMissTaken = "";
        c.Group = 1;
        c.Margin = g.first->margin;
        letters.push_back(c);
        taken += "0";
      }
      if (taken.GetLength() != text.GetLength() || taken.Find('1') < 0) taken = CString();
      const auto at = std::next(pieces.back());
      for (auto c : pieces) m_characters.erase(c);
      m_characters.splice(at, letters);
      for (COCRInfo& kept : m_words)
        if (kept.Line == nLine && kept.Rect == word.Rect && kept.Recognized == word.Recognized) {
          kept.Recognized = text;
          kept.NearMissTaken = taken;
        }
      word.Recognized = text;
      word.NearMissTaken = taken;
    }
  }
}

void COCR::RemoveOnEdges() {
  if (m_area.Height() < 1) return;
  for (COCRInfo& c : m_characters) {
    if (c.Recognized.FindOneOf("I1lL-_.'") < 0) continue;
    if (!(c.Rect.bottom > m_area.top && c.Rect.top < m_area.bottom)) continue;
    if (c.Rect.bottom < m_area.bottom - 3 && c.Rect.top > m_area.top + 3) continue;
    c.Recognized = CString(COCRInfo::REJECTED);
    c.Group = -1;
  }
}

void COCR::KeepRejectedLineStarts() {
  // A rejected character starts no line, so one that stands before the
  // first character of its line was left out of every line and lost (the
  // first letter of a line, "roh" for "froh"). One that the tree nearly
  // read (it has a near miss), that stands on the base line of the line's
  // first character, reaches above the line's mean character (by a fifth:
  // an ascender or a capital, as a line's first letter often is), and
  // stands apart from that first character by at least a column and at
  // most that height, is the line's; a piece that touches the first
  // character, hangs below it or is smaller may be a piece of it or a
  // speck.
  // So is the "fi" that serif faces draw as one glyph, which the tree
  // rejects with no near miss and whose "f" hangs below the base line in
  // an oblique face, where its ink shows the glyph (FiLigature, as
  // ReadFiLigatures reads it): the "fi" of "field" that starts a line.
  std::map<int, const COCRInfo*> heads;
  for (const COCRInfo& c : m_characters)
    if (c.Line != 0 && heads.find(c.Line) == heads.end()) heads[c.Line] = &c;
  for (COCRInfo& c : m_characters) {
    if (c.Line != 0 || c.IsPositive() || c.Rect.Height() == 0) continue;
    for (const CLineInfo& L : m_lines) {
      const auto head = heads.find(L.nLine);
      if (head == heads.end() || L.avgCharHeight <= 0) continue;
      const CRect& h = head->second->Rect;
      const int gap = h.left - c.Rect.right;
      if (gap < 1 || gap > L.avgCharHeight || c.Rect.Height() < 1.2 * L.avgCharHeight ||
          !c.theSameLine(h, L.avgCharHeight, *head->second))
        continue;
      const double slack = std::max(1.5, 0.15 * c.Rect.Height());
      const bool nearlyRead = !c.NearMiss.IsEmpty() && std::abs(c.Rect.bottom - h.bottom) <= slack;
      CRect fBox, iBox;
      const int cut = nearlyRead ? 0 : StemOfTheI(m_image, L, c.Rect, m_offsetX, m_offsetY);
      if (!nearlyRead && (cut == 0 || !FiLigature(m_image, L, c.Rect, cut, m_offsetX, m_offsetY, fBox, iBox) ||
                          !ReadsAsAnI(iBox)))
        continue;
      c.Line = L.nLine;
      m_lineStarts.push_back(c.Rect);
      break;
    }
  }
}

void COCR::SplitInLines() {
  m_lineStarts.clear();
  int next = 1;
  for (auto at = m_characters.begin(); at != m_characters.end(); ++at) {
    COCRInfo& c = *at;
    CLineInfo* best = nullptr;
    int bestDistance = 1000;
    CLineInfo* apostrophe = nullptr;
    int apostropheDistance = 1000;
    for (CLineInfo& L : m_lines) {
      int d = c.Rect.left - L.rcLine.right;
      if (c.theSameLine(L.rcLine, L.avgCharHeight, L.last)) {
        if (L.group == -1 && c.IsPositive() && L.last.Rect.Height() > 3 * c.Rect.Height()) continue;
        if (d >= bestDistance) continue;
        if (best && best->last.IsBad()) {
          if (L.last.IsBad()) continue;
          if (L.last.Recognized == "l" && L.rcLine.Height() > 2 * c.Rect.Height()) continue;
        }
        if (best && Overlap(c.Rect, best->rcLine) > 2 * Overlap(c.Rect, L.rcLine)) continue;
        best = &L;
        bestDistance = d;
      } else if (c.posAphostrophe(L.rcLine) && d < apostropheDistance) {
        apostrophe = &L;
        apostropheDistance = d;
      }
    }
    // An apostrophe above the rows of the line's last letter, but neither
    // the dot over the stem that follows it (the tall dot of a Gothic "i"
    // read "'") nor a piece of an apostrophe the line already took.
    if (!best && !apostrophe) {
      for (CLineInfo& L : m_lines) {
        const int d = c.Rect.left - L.rcLine.right;
        if (d >= apostropheDistance || !ApostropheAbove(c, L.rcLine)) continue;
        if (L.last.Recognized == "'" && c.Rect.left - L.last.Rect.right <= 1) continue;
        // The characters come left to right: the stem starts within the
        // mark's columns, a few characters before it or after it.
        auto under = [&c](const COCRInfo& n) {
          const int shared = std::min(c.Rect.right, n.Rect.right) - std::max(c.Rect.left, n.Rect.left);
          return n.Rect.top > c.Rect.bottom && 2 * shared >= std::min(c.Rect.Width(), n.Rect.Width());
        };
        bool overStem = false;
        for (auto n = std::next(at); n != m_characters.end() && n->Rect.left < c.Rect.right && !overStem; ++n)
          overStem = under(*n);
        for (auto n = at; n != m_characters.begin() && std::distance(n, at) < 3 && !overStem;)
          overStem = under(*--n);
        if (overStem) continue;
        apostrophe = &L;
        apostropheDistance = d;
      }
    }
    // The first mark of a ":" or ";" that starts a line holds the line's
    // rows until its first letter, and the other mark, above or below it,
    // lies outside them: it is that line's (the line stage joins the two).
    if (!best && !apostrophe)
      for (CLineInfo& L : m_lines)
        if (OtherMarkOfASign(L, c)) {
          best = &L;
          break;
        }
    if (best) {
      best->Update(c);
    } else if (apostrophe) {
      apostrophe->Update(c);
    } else if (c.IsPositive()) {
      CLineInfo line(c);
      line.nLine = next++;
      c.Line = line.nLine;
      m_lines.push_back(line);
    } else {
      c.Line = 0;
    }
  }
  KeepRejectedLineStarts();
  SortLines();
  std::list<COCRInfo> sorted;
  int k = 101;
  for (const CLineInfo& L : m_lines) {
    for (auto it = m_characters.begin(); it != m_characters.end();) {
      auto here = it++;
      if (here->Line == L.nLine) {
        here->sLine = k;
        sorted.splice(sorted.end(), m_characters, here);
      }
    }
    ++k;
  }
  m_characters.swap(sorted);
}

std::vector<std::list<COCRInfo>::iterator> COCR::PiecesOf(const CutBlob& cut) {
  std::vector<std::list<COCRInfo>::iterator> pieces;
  for (auto it = m_characters.begin(); it != m_characters.end(); ++it)
    if (Contains(cut.whole.Rect, it->Rect)) pieces.push_back(it);
  return pieces;
}

void COCR::KeepDescendersWhole() {
  // A two-storey "g" whose ear touches it, or a "y" of a thin face, is one
  // blob the tree rejects, naming it "g" (or "A") or "y"; the line's check
  // reads such a blob by its descender (CheckChar). The cut may read its
  // columns as letters of their own ("1", "F" and the ear; "3" and "/"),
  // letters that stand on the base line while their ink hangs below it:
  // no letter of that reading is what the ink shows. Such a blob is put
  // back whole, where it is of a letter's width and hangs below the base
  // line, and every piece read as a letter is one that stands on the base
  // line and hangs below it all the same. The base
  // line is learned again without the pieces, which drew it down to their
  // feet: letters that stand on it teach it.
  // The line's metrics as SplitInLines learns them, from its characters in
  // their order, the pieces skipped; false when no accepted character is
  // left to start it.
  auto learn = [this](int nLine, const std::vector<const COCRInfo*>& skip, CLineInfo& out) {
    bool started = false;
    for (const COCRInfo& c : m_characters) {
      if (c.Line != nLine || std::find(skip.begin(), skip.end(), &c) != skip.end()) continue;
      COCRInfo copy = c;
      if (!started) {
        if (!copy.IsPositive()) continue;
        CLineInfo fresh(copy);
        fresh.nLine = nLine;
        out = fresh;
        started = true;
      } else {
        out.Update(copy);
      }
    }
    return started;
  };
  // The whole takes its pieces' place, in front of `at`, and each line the
  // pieces stood in learns its metrics again without them.
  auto putBack = [this, &learn](const COCRInfo& kept, std::list<COCRInfo>::iterator at,
                                const std::vector<std::list<COCRInfo>::iterator>& pieces) {
    m_characters.insert(at, kept);
    std::vector<int> lines;
    for (const auto& p : pieces) {
      if (std::find(lines.begin(), lines.end(), p->Line) == lines.end()) lines.push_back(p->Line);
      m_characters.erase(p);
    }
    for (const int n : lines) {
      CLineInfo* line = FindLine(n);
      CLineInfo relearned;
      if (line && learn(n, {}, relearned)) *line = relearned;
    }
  };
  for (const CutBlob& cut : m_cuts) {
    const COCRInfo& whole = cut.whole;
    // The Gothic "T", which the tree rejects whole while naming it "T", is
    // cut apart too, its bar cut into pieces ("-" beside an "L"); a piece
    // of the bar, above the rows of the line, may start a line of its own.
    // One that shows the bar over the stem (as the line's check reads it)
    // is put back whole, as the "T", in the line of its tallest piece.
    if (whole.Alternative == "_T") {
      std::vector<std::list<COCRInfo>::iterator> pieces;
      auto tallest = m_characters.end();
      for (auto it = m_characters.begin(); it != m_characters.end(); ++it) {
        if (!Contains(whole.Rect, it->Rect)) continue;
        pieces.push_back(it);
        if (tallest == m_characters.end() || it->Rect.Height() > tallest->Rect.Height()) tallest = it;
      }
      if (pieces.empty() || pieces.size() != cut.pieces || tallest->Line == 0) continue;
      std::vector<const COCRInfo*> skip;
      for (const auto& p : pieces) skip.push_back(&*p);
      CLineInfo base;
      if (!learn(tallest->Line, skip, base) || base.IsUnderLine(whole) ||
          !TheShapeOfAT(m_image, whole.Rect, m_offsetX, m_offsetY))
        continue;
      COCRInfo kept = whole;
      kept.Recognized = "T";
      kept.Alternative = "";
      kept.Group = 1;
      kept.Line = tallest->Line;
      kept.sLine = tallest->sLine;
      putBack(kept, tallest, pieces);
      continue;
    }
    // The Gothic "h", which the tree rejects whole while naming it "n", is
    // cut apart as well (below).
    const bool namedN = whole.Alternative == "n";
    // A round digit the tree rejects whole while naming it "&", its near
    // miss the digit (the Gothic "6"), is cut into its bowl, read as a
    // letter, and the rest of its round side, read ")". A bracket reaches
    // below the base line; one cut off a whole that stands on the line is
    // the round side of a character. Such a whole, cut into one letter and
    // that ")", is put back as its near miss.
    if (whole.Alternative == "sn" && cut.nearMiss.GetLength() == 1 &&
        std::isdigit(static_cast<unsigned char>(cut.nearMiss.GetAt(0)))) {
      std::vector<std::list<COCRInfo>::iterator> pieces = PiecesOf(cut);
      if (pieces.size() != 2 || cut.pieces != 2 || pieces[0]->Line == 0 || pieces[1]->Line != pieces[0]->Line) continue;
      int letters = 0, brackets = 0;
      for (const auto& p : pieces) {
        if (p->IsBad() || p->Recognized.GetLength() != 1) continue;
        letters += IsAlphabetic(static_cast<unsigned char>(p->Recognized.GetAt(0))) ? 1 : 0;
        brackets += p->Recognized == ")" ? 1 : 0;
      }
      std::vector<const COCRInfo*> skip{&*pieces[0], &*pieces[1]};
      CLineInfo base;
      if (letters != 1 || brackets != 1 || !learn(pieces[0]->Line, skip, base) || base.IsUnderLine(whole)) continue;
      COCRInfo kept = whole;
      kept.Line = pieces[0]->Line;
      kept.sLine = pieces[0]->sLine;
      kept.Recognized = cut.nearMiss;
      kept.Alternative = "";
      kept.Group = 1;
      putBack(kept, pieces[0], pieces);
      continue;
    }
    // A whole the tree named a character that rises above the small
    // letters (a digit, "&", a capital or an ascending letter) while its
    // near miss is a small letter is named that letter where the whole is
    // of the small letters' height (below): no such character is that
    // short (the thickened oblique "n" named "&"). An "h" is the "n" with
    // an ascender: a whole the tree named "h" that is no taller than the
    // small letters is the "n" where its near miss names no small letter
    // (the noisy oblique "n" cut into "3", "v", "l" and a rejected piece).
    const bool namedH = whole.Alternative == "h";
    // Either is read by the whole's bowl where its ink encloses one and its
    // near miss is a round letter (LetterByItsBowl).
    const char named = SmallLetterNamed(whole.Alternative, cut.nearMiss);
    const char small = LetterByItsBowl(named != 0 ? named : namedH ? 'n' : 0, cut.nearMiss, m_image,
                                       whole.Rect.left - m_offsetX, whole.Rect.top - m_offsetY, whole.Rect.Width(),
                                       whole.Rect.Height());
    const bool namedSmall = small != 0;
    if (DescendingLetter(whole.Alternative) == 0 && !namedN && !namedSmall) continue;
    std::vector<std::list<COCRInfo>::iterator> pieces = PiecesOf(cut);
    if (pieces.empty() || pieces.size() != cut.pieces || pieces.front()->Line == 0) continue;
    const int nLine = pieces.front()->Line;
    bool oneLine = true;
    for (const auto& p : pieces) oneLine = oneLine && p->Line == nLine;
    if (!oneLine) continue;
    std::vector<const COCRInfo*> skip;
    for (const auto& p : pieces) skip.push_back(&*p);
    CLineInfo base;
    if (namedSmall && learn(nLine, skip, base) && !base.IsUnderLine(whole) &&
        OfTheSmallLettersHeight(base, whole.Rect.Height()) && whole.Rect.Width() <= 1.5 * whole.Rect.Height()) {
      // A whole of the small letters' height that the tree rejected while
      // naming a small letter, cut into pieces one of which is read as a
      // digit or a mark spanning the whole's rows: no digit or mark but a
      // letter's stem is as tall as the small letters and no taller (the
      // noisy oblique "n" cut into "3", "Y", "l" and a rejected piece).
      // Nor is a letter that rises above the small letters (the large
      // oblique serif "n", turned a little off the line, cut into "r", "l"
      // and a rejected piece of its foot). It is the letter the tree named
      // (an "h" so short, the "n").
      bool stem = false;
      for (const auto& p : pieces) {
        const auto t = p->Recognized.IsEmpty() ? 0 : static_cast<unsigned char>(p->Recognized.GetAt(0));
        const bool risingLetter = p->Recognized.GetLength() == 1 && std::strchr(kRisingLetters, t) != nullptr;
        stem = stem || (!p->IsBad() && t != 0 && (!IsAlphabetic(t) || risingLetter) &&
                        10 * p->Rect.Height() >= 9 * whole.Rect.Height());
      }
      if (stem) {
        COCRInfo kept = whole;
        kept.Line = nLine;
        kept.sLine = pieces.front()->sLine;
        kept.Recognized = CString(small, 1);
        kept.Alternative = "";
        kept.Group = 1;
        putBack(kept, pieces.front(), pieces);
        continue;
      }
    }
    if (namedH) continue;
    if (namedN) {
      // The whole named "n" that reaches the capitals' height, as the
      // line's check reads the "h" (CheckChar), cut into letters one of
      // which reads as a capital no taller than the small letters.
      const int hw = whole.Rect.Height(), ww = whole.Rect.Width();
      if (!learn(nLine, skip, base) || base.IsUnderLine(whole) || !base.IsBigLetter(whole) || 5 * ww > 4 * hw)
        continue;
      bool letters = true, shortCapital = false;
      for (const auto& p : pieces) {
        letters = letters && !p->IsBad() && p->Recognized.GetLength() == 1 &&
                  std::isalpha(static_cast<unsigned char>(p->Recognized.GetAt(0)));
        shortCapital = shortCapital || (letters && std::isupper(static_cast<unsigned char>(p->Recognized.GetAt(0))) &&
                                        !base.IsBigLetter(*p));
      }
      if (!letters || !shortCapital) continue;
      COCRInfo kept = whole;
      kept.Line = nLine;
      kept.sLine = pieces.front()->sLine;
      putBack(kept, pieces.front(), pieces);
      continue;
    }
    if (!learn(nLine, skip, base) || !base.IsUnderLine(whole)) continue;
    const int w = whole.Rect.Width();
    if (w <= 0.55 * base.avgCharWidth || w >= 1.5 * base.avgCharWidth) continue;
    // Every piece read as a letter is one that stands on the base line and
    // hangs below it all the same; a piece that stands on it may be a
    // letter of its own beside the descending one.
    // Or the cut reads the descending letter itself once and rejects every
    // other piece: it took off a rejected piece of that letter (the ear of
    // a bold "g" that touches it).
    const char descending = DescendingLetter(whole.Alternative);
    size_t letters = 0, itself = 0;
    bool misread = true, othersRejected = true;
    for (const auto& p : pieces) {
      if (p->IsBad()) continue;
      const bool named = p->Recognized.GetLength() == 1 && p->Recognized.GetAt(0) == descending;
      itself += named;
      othersRejected = othersRejected && named;
      if (p->Recognized.IsEmpty() || !IsLetter(static_cast<unsigned char>(p->Recognized.GetAt(0)))) continue;
      ++letters;
      misread = misread && p->Recognized.GetLength() == 1 &&
                std::strchr(kMayHangBelow, p->Recognized.GetAt(0)) == nullptr && base.IsUnderLine(*p);
    }
    const bool oneWithItsPiece = itself == 1 && othersRejected && pieces.size() >= 2;
    if (!oneWithItsPiece && (letters == 0 || !misread)) continue;
    COCRInfo kept = whole;
    kept.Line = nLine;
    kept.sLine = pieces.front()->sLine;
    // The letter the cut read and the tree named is what the ink shows: the
    // whole is that letter, read, as the pieces' neighbours see it.
    if (oneWithItsPiece) {
      kept.Recognized = CString(descending, 1);
      kept.Alternative = "";
      kept.Group = 1;
    }
    putBack(kept, pieces.front(), pieces);
  }
}

void COCR::JoinTheArmsEndsOfCutStems() {
  // Two heavy letters that touch are one blob the tree rejects; the cut
  // looks for paper reaching in from the top or the bottom, and where the
  // first letter's arm reaches over to the next (the heavy "r" beside an
  // "e" or a "c"), it cuts under the arm: the stem with the start of the
  // arm reads "'", which the line's check reads as the "r" where it is of
  // the small letters' height and stands on the base line (CheckChar), and
  // the end of the arm, cut off beside it, reads "." or "'". A speck that
  // starts in the stem's top quarter and ends more than a quarter of its
  // height above the base line is no full stop, nor a piece of the next
  // letter, which the cut reads whole beside it: the arm's end joins the
  // stem it was cut from, with no column between them.
  for (const CutBlob& cut : m_cuts) {
    std::vector<std::list<COCRInfo>::iterator> pieces = PiecesOf(cut);
    if (pieces.size() != cut.pieces || pieces.size() < 3 || pieces.front()->Line == 0) continue;
    const CLineInfo* line = FindLine(pieces.front()->Line);
    if (!line) continue;
    for (size_t k = 0; k + 2 < pieces.size(); ++k) {
      COCRInfo& stem = *pieces[k];
      const COCRInfo& end = *pieces[k + 1];
      const COCRInfo& next = *pieces[k + 2];
      const int h = stem.Rect.Height();
      const double base = line->GetBase(stem.Rect.CenterPoint().x);
      if (stem.IsBad() || stem.Recognized != "'" || stem.Line != line->nLine || !OfTheSmallLettersHeight(*line, h) ||
          std::abs(stem.Rect.bottom - base) > 0.15 * h)
        continue;
      if (end.IsBad() || (end.Recognized != "." && end.Recognized != "'") || end.Line != stem.Line ||
          end.Rect.left != stem.Rect.right || 4 * (base - end.Rect.bottom) <= h || end.Rect.top < stem.Rect.top ||
          end.Rect.top > stem.Rect.top + h / 4)
        continue;
      if (next.IsBad() || next.Recognized.GetLength() != 1 ||
          !std::isalpha(static_cast<unsigned char>(next.Recognized.GetAt(0))))
        continue;
      stem.Rect |= end.Rect;
      stem.countBlack += end.countBlack;
      m_characters.erase(pieces[k + 1]);
      break;
    }
  }
}

void COCR::TakeInTheRestOfCutLetters() {
  // The tree rejects a letter whose serif or spur is heavier than it knows
  // (the bold serif "u", the Gothic "G") while naming it, and the cut takes
  // the serif or spur apart from the rest; the joins read the rest as the
  // letter the tree named, and the serif ("-") or spur (rejected) is left
  // beside it as a character of its own ("z-um", "G~race"). Where the cut
  // blob's pieces hold one letter, the one the tree named the whole, that
  // spans at least two thirds of the whole's columns, and nothing else but
  // rejected pieces and marks of a piece ("-", "'", ".", ",", "_"), the
  // letter takes them in.
  for (const CutBlob& cut : m_cuts) {
    const COCRInfo& whole = cut.whole;
    const CString& a = whole.Alternative;
    const char name = a.GetLength() == 1 ? a.GetAt(0) : a.GetLength() == 2 && a.GetAt(0) == '_' ? a.GetAt(1) : 0;
    if (!std::isalpha(static_cast<unsigned char>(name))) continue;
    std::vector<std::list<COCRInfo>::iterator> rest;
    auto letter = m_characters.end();
    bool others = true;
    for (auto it = m_characters.begin(); it != m_characters.end() && others; ++it) {
      if (!Contains(whole.Rect, it->Rect)) continue;
      const bool isLetter = !it->IsBad() && it->Recognized.GetLength() == 1 &&
                            std::isalpha(static_cast<unsigned char>(it->Recognized.GetAt(0)));
      if (isLetter && letter == m_characters.end()) {
        letter = it;
      } else if (it->IsBad() || (it->Recognized.GetLength() == 1 && StartsWithOneOf(it->Recognized, "-'.,_"))) {
        rest.push_back(it);
      } else {
        others = false;
      }
    }
    if (!others || rest.empty() || letter == m_characters.end() || letter->Line == 0) continue;
    if (std::tolower(static_cast<unsigned char>(letter->Recognized.GetAt(0))) != std::tolower(static_cast<unsigned char>(name)) ||
        3 * letter->Rect.Width() < 2 * whole.Rect.Width())
      continue;
    bool oneLine = true;
    for (const auto& p : rest) oneLine = oneLine && p->Line == letter->Line;
    if (!oneLine) continue;
    for (const auto& p : rest) {
      letter->Rect |= p->Rect;
      letter->countBlack += p->countBlack;
      m_characters.erase(p);
    }
  }
}

void COCR::ReadStrokesJoinedAtTheirSerifs() {
  // Heavy or thickened print joins the serifs of two capital "I"s side by
  // side ("II.") into one blob the tree reads "H". An "H" encloses no paper
  // (its stems stand open above and below the bar), while the two strokes
  // whose feet and heads touch enclose a tall piece between them: such a
  // blob, cut in the middle of that paper, is read as its two strokes where
  // each half reads as a stroke on its own.
  for (auto it = m_characters.begin(); it != m_characters.end(); ++it) {
    COCRInfo& c = *it;
    if (c.Line == 0 || c.IsBad() || c.Recognized != "H") continue;
    const int cut = MiddleOfATallHole(m_image, c.Rect, m_offsetX, m_offsetY);
    if (cut <= c.Rect.left || cut >= c.Rect.right) continue;
    CRect left = c.Rect, right = c.Rect;
    left.right = cut;
    right.left = cut;
    if (!ReadsAsAnI(left) || !ReadsAsAnI(right)) continue;
    const auto readAs = [this](COCRInfo& stroke, const CRect& box) {
      stroke.Rect = box;
      stroke.Recognized = "I";
      stroke.Alternative = "";
      stroke.NearMiss = "";
      stroke.Group = 1;
      stroke.countBlack = CountBlackPixels(m_image, box, box.left - m_offsetX, box.top - m_offsetY);
    };
    COCRInfo second = c;
    readAs(c, left);
    readAs(second, right);
    it = m_characters.insert(std::next(it), second);
  }
}

bool COCR::ReadsAsAnI(const CRect& box) {
  COCRInfo again;
  return RecognizeAgain(box, again) > 0 && again.IsPositive() && again.Recognized.GetLength() == 1 &&
         StartsWithOneOf(again.Recognized, "ilI1j");
}

void COCR::ReadFiLigatures() {
  // Serif faces draw "fi" as one glyph whose "f" runs on into the "i"'s
  // dot. The tree, which learned the letters one by one, rejects it or
  // reads it as a letter it is not (an "n" or "h" as tall as the
  // ascenders, an "H", a "u", an "r", a sharp s); where the blob stage cut
  // it at the "i", it rejects the "f" that lost the end of its hook or
  // reads it as a stroke ("I", "t", "J", "r"), and the "i" as a stroke or
  // an apostrophe (a stem whose dot stayed with the "f"); where the cut
  // went through the slanted "f" of an oblique face, it reads a piece of
  // the glyph but rejects another ("J" beside a rejected rest). Such a
  // character, such a piece before a stem, or such pieces together are
  // read as the "f" and the "i" where the shape shows the glyph
  // (FiLigature) and the tree reads the part right of the cut as an "i" or
  // a stroke: the arm and leg of an oblique "k" or the last arm of a "W",
  // which the shape alone may pass, it reads otherwise. An oblique "V",
  // read "v", is not taken: its arms pass the shape too.
  const auto readAs = [this](COCRInfo& letter, const CRect& box, const char* text) {
    letter.Rect = box;
    letter.Recognized = text;
    letter.Alternative = "";
    letter.NearMiss = "";
    letter.Group = 1;
    letter.countBlack = CountBlackPixels(m_image, box, box.left - m_offsetX, box.top - m_offsetY);
  };
  // A piece of the glyph as the blob stage left it: rejected, or one
  // letter or digit that is neither of the glyph's letters.
  const auto pieceOfTheGlyph = [](const COCRInfo& x) {
    return x.IsBad() || (x.Recognized.GetLength() == 1 &&
                         std::isalnum(static_cast<unsigned char>(x.Recognized.GetAt(0))) != 0 &&
                         !StartsWithOneOf(x.Recognized, "fi"));
  };
  for (auto it = m_characters.begin(); it != m_characters.end(); ++it) {
    COCRInfo& c = *it;
    const CLineInfo* line = c.Line != 0 ? FindLine(c.Line) : nullptr;
    if (!line) continue;
    CRect fBox, iBox;
    const auto next = std::next(it);
    const bool touching = next != m_characters.end() && next->Line == c.Line &&
                          next->Rect.left - c.Rect.right <= 0 && next->Rect.left > c.Rect.left;
    if (touching && next->IsPositive() && StartsWithOneOf(next->Recognized, "ilI1'") &&
        next->Recognized.GetLength() == 1 &&
        (c.IsBad() || (c.Recognized.GetLength() == 1 && StartsWithOneOf(c.Recognized, "lI1tJr")))) {
      CRect u = c.Rect;
      u |= next->Rect;
      if (FiLigature(m_image, *line, u, next->Rect.left, m_offsetX, m_offsetY, fBox, iBox) && ReadsAsAnI(iBox)) {
        // Each letter takes its part of the union: the "i" its dot, which
        // the blob stage may have left with the "f".
        readAs(c, fBox, "f");
        readAs(*next, iBox, "i");
        continue;
      }
    }
    // The glyph cut at another column: two pieces side by side (and a third
    // that starts within their columns), one of them rejected.
    if (touching && pieceOfTheGlyph(c) && pieceOfTheGlyph(*next)) {
      CRect u = c.Rect;
      u |= next->Rect;
      bool rejected = c.IsBad() || next->IsBad();
      auto last = next;
      const auto third = std::next(next);
      if (third != m_characters.end() && third->Line == c.Line && third->Rect.left < u.right &&
          pieceOfTheGlyph(*third)) {
        u |= third->Rect;
        rejected = rejected || third->IsBad();
        last = third;
      }
      const int cut = rejected ? StemOfTheI(m_image, *line, u, m_offsetX, m_offsetY) : 0;
      if (cut != 0 && FiLigature(m_image, *line, u, cut, m_offsetX, m_offsetY, fBox, iBox) && ReadsAsAnI(iBox)) {
        readAs(c, fBox, "f");
        readAs(*next, iBox, "i");
        if (last != next) m_characters.erase(last);
        continue;
      }
    }
    // The whole glyph: rejected, or read as a letter of two stems or of a
    // stem and a bowl ("n", "m", "h", "u", "H", "r", the sharp s of the Mac
    // OS Roman set; the capitals whose shape is their small letter's come
    // read small).
    if (!c.IsBad() && !(c.Recognized.GetLength() == 1 && StartsWithOneOf(c.Recognized, "mnhuHr\xA7"))) continue;
    const int cut = StemOfTheI(m_image, *line, c.Rect, m_offsetX, m_offsetY);
    if (cut == 0 || !FiLigature(m_image, *line, c.Rect, cut, m_offsetX, m_offsetY, fBox, iBox) || !ReadsAsAnI(iBox))
      continue;
    // The glyph's character becomes the "f" over its box, a copy of it the
    // "i" over the rest.
    COCRInfo i = c;
    readAs(c, fBox, "f");
    readAs(i, iBox, "i");
    it = m_characters.insert(next, i);
  }
}

void COCR::DropLoopsBelowTheirLetters() {
  // The lower loop of a two-storey "g" (or the tail of a "y") whose thin
  // strokes broke lies below the base line, under the letter's upper part,
  // and fits no line's rows: it starts a line of its own, read as a letter
  // ("K") after the rest. A line made only of such pieces is no line. Each
  // of them is less than half as tall as the descending letter and shorter
  // than the mean letter of the line above, lies below that line's base
  // line, and shares columns and rows with a character of it that reaches
  // below the base.
  auto loop = [this](const COCRInfo& p) {
    const int h = p.Rect.Height();
    for (const COCRInfo& d : m_characters) {
      if (d.Line == p.Line || 2 * h > d.Rect.Height()) continue;
      if (!(d.Rect.left < p.Rect.right && p.Rect.left < d.Rect.right && p.Rect.top < d.Rect.bottom)) continue;
      const CLineInfo* above = FindLine(d.Line);
      if (!above || above->avgCharHeight <= 0 || h >= above->avgCharHeight || !above->IsUnderLine(d)) continue;
      if (p.Rect.top >= above->GetBase(p.Rect.CenterPoint().x) - 0.1 * above->avgCharHeight) return true;
    }
    return false;
  };
  for (auto L = m_lines.begin(); L != m_lines.end();) {
    const int n = L->nLine;
    bool pieces = false;
    for (const COCRInfo& p : m_characters) {
      if (p.Line != n) continue;
      pieces = loop(p);
      if (!pieces) break;
    }
    if (!pieces) {
      ++L;
      continue;
    }
    m_characters.remove_if([n](const COCRInfo& c) { return c.Line == n; });
    L = m_lines.erase(L);
  }
}

void COCR::SortLines() {
  m_lines.sort([](const CLineInfo& a, const CLineInfo& b) { return a.yp < b.yp; });
}

void COCR::RemoveEmptyLines() {
  for (auto it = m_characters.begin(); it != m_characters.end();) {
    auto end = std::find_if(it, m_characters.end(), [&](const COCRInfo& c) { return c.Line != it->Line; });
    bool letters = std::any_of(it, end, [](const COCRInfo& c) { return HasLetter(c.Recognized); });
    if (!letters)
      for (auto c = it; c != end; ++c) c->Group = -1;
    it = end;
  }
}

double COCR::RecognizeOwnInk(const std::vector<CRect>& pieces, const CRect& u, COCRInfo& out, double& margin) {
  // Grown by a pixel, the strokes of a slanted face reach further into the
  // corners of a union's box from the neighbouring letters, and read with
  // them the union takes the wrong letter surely; the group's image holds
  // only the ink within its pieces' own boxes.
  out = COCRInfo();
  margin = -1.0;
  if (!m_image || u.Width() <= 0 || u.Height() <= 0) return 0.0;
  CImage own(u.Width(), u.Height());
  own.Erase(0);
  for (const CRect& p : pieces)
    for (int y = std::max(p.top, u.top); y < std::min(p.bottom, u.bottom); ++y)
      for (int x = std::max(p.left, u.left); x < std::min(p.right, u.right); ++x)
        if (m_image->GetAtXY(x - m_offsetX, y - m_offsetY) != 0) own.SetAtXY(x - u.left, y - u.top, 1);
  int count = 0;
  const double score = Recognize(&own, u, out, false, false, count, 0, 0);
  margin = m_margin;
  return score;
}

double COCR::RecognizeAgain(const CRect& box, COCRInfo& out) {
  double margin = 0.0;
  return RecognizeAgain(box, out, margin);
}

double COCR::RecognizeAgain(const CRect& box, COCRInfo& out, double& margin) {
  int count = 0;
  out = COCRInfo();
  margin = -1.0;
  if (!m_image) return 0.0;
  const double score = Recognize(m_image, box, out, false, false, count, box.left - m_offsetX, box.top - m_offsetY);
  margin = m_margin;
  // A union of pieces read "c" that is the eye of an "e" whose bar broke off
  // is read as that "e", which neither piece reads.
  if (!out.IsBad() && out.Recognized == "c" && EyeWithoutItsBar(m_image, box, m_offsetX, m_offsetY))
    out.Recognized = "e";
  return score;
}

double COCR::LineMargin(int nLine) {
  double sum = 0.0;
  int n = 0;
  for (const COCRInfo& c : m_characters) {
    if (c.Line != nLine) continue;
    COCRInfo out;
    double margin = -1.0;
    RecognizeAgain(c.Rect, out, margin);
    sum += std::max(-1.0, std::min(1.0, margin));
    ++n;
  }
  return n > 0 ? sum / n : -1.0;
}

double COCR::WordMargin(int nLine, const CRect& rect) {
  double sum = 0.0;
  int n = 0;
  for (const COCRInfo& c : m_characters) {
    if (c.Line != nLine) continue;
    const CPoint m = c.Rect.CenterPoint();
    if (m.x < rect.left || m.x >= rect.right || m.y < rect.top || m.y >= rect.bottom) continue;
    COCRInfo out;
    double margin = -1.0;
    RecognizeAgain(c.Rect, out, margin);
    sum += std::max(-1.0, std::min(1.0, margin));
    ++n;
  }
  return n > 0 ? sum / n : -1.0;
}

double COCR::MergeParts(COCRInfo& c, COCRInfo& n) {
  if (c.IsSplit() && n.IsSplit()) return 0.0;
  CRect u = c.Rect;
  u |= n.Rect;
  COCRInfo merged;
  double score = RecognizeAgain(u, merged);
  if (score > 0) {
    c.Rect = u;
    c.Recognized = merged.Recognized;
    c.Alternative = "";
    c.Group = 1;
  }
  return score;
}

int COCR::LetterGap(std::list<COCRInfo>::const_iterator first) const {
  std::vector<int> gaps;
  for (auto it = first, next = std::next(first); next != m_characters.end() && next->Line == first->Line;
       it = next++)
    gaps.push_back(next->Rect.left - it->Rect.right);
  if (gaps.size() < 2) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

namespace {

// True when upper, slash and lower are the rings and the slash of a "%":
// the slash read "/", each ring read "o" (or "0"), of a fifth to three
// quarters of the slash's height (the rings of the light serif faces
// reach two thirds of it) and within its rows, the first with its
// middle above the slash's middle and left of it, the second below and
// right of it.
bool RingsBesideASlash(const COCRInfo& upper, const COCRInfo& slash, const COCRInfo& lower) {
  auto ring = [](const COCRInfo& x) {
    return !x.IsBad() && x.Recognized.GetLength() == 1 && StartsWithOneOf(x.Recognized, "oO0");
  };
  if (slash.IsBad() || slash.Recognized != "/" || !ring(upper) || !ring(lower)) return false;
  const CRect& s = slash.Rect;
  const int h = s.Height();
  const double slack = std::max(1.5, 0.15 * h);
  for (const CRect* r : {&upper.Rect, &lower.Rect})
    if (5 * r->Height() < h || 4 * r->Height() > 3 * h || r->top < s.top - slack || r->bottom > s.bottom + slack)
      return false;
  const CPoint m = s.CenterPoint(), a = upper.Rect.CenterPoint(), b = lower.Rect.CenterPoint();
  return a.y < m.y && a.x < m.x && b.y > m.y && b.x > m.x;
}

}  // namespace

namespace {

// Takes the first k characters of run in as one character, the first of
// them: it keeps their ink and becomes the union's box and reading. Answers
// how many it took in after the first, which the caller erases.
int TakeInAsOne(const std::vector<std::list<COCRInfo>::iterator>& run, size_t k, const CRect& box,
                const CString& reading) {
  COCRInfo& c = *run[0];
  for (size_t i = 1; i < k; ++i) c.countBlack += run[i]->countBlack;
  c.Rect = box;
  c.Recognized = reading;
  c.Alternative = "";
  c.Group = 1;
  return static_cast<int>(k) - 1;
}

}  // namespace

bool COCR::BracketedCharacter(std::list<COCRInfo>::const_iterator at) const {
  const int line = at->Line;
  auto open = at;
  if (open->Recognized != "(") {
    if (open == m_characters.begin() || !SoundLetter(*open)) return false;
    --open;
    if (open->Line != line || open->Recognized != "(") return false;
  }
  auto c = std::next(open);
  int inside = 0, tallest = 0;
  for (; c != m_characters.end() && c->Line == line && SoundLetter(*c) && inside < 3; ++c) {
    ++inside;
    tallest = std::max(tallest, c->Rect.Height());
  }
  return inside >= 1 && inside <= 2 && c != m_characters.end() && c->Line == line && c->Recognized == ")" &&
         open->Rect.Height() >= tallest && c->Rect.Height() >= tallest;
}

int COCR::JoinPieces(std::list<COCRInfo>::iterator first) {
  // The pieces of a character whose thin strokes broke lie side by side
  // with no column between them: the halves of an "o" read "(" and ")", the
  // stem and the arm of an "r" read "l" and "-", the stems and arches of an
  // "m" "l-)-)", or a piece is rejected. Characters that merely touch are
  // each read as a letter and are left apart; the union must read as one
  // letter or digit that none of the pieces read, or the pieces were
  // characters of their own ("e'").
  //
  // Pieces further apart (a hairline lost over up to kJoinGap columns), or
  // runs of more than one letter, are joined only when the union reads as
  // its letter more surely than every piece reads as itself: the tree
  // leaf's margin of the union beats each piece's. The half of a round
  // letter ("(" or ")" in the rows of the other half) is left out of that
  // comparison: the bracket's leaf reads the thin crescent more surely
  // than the "o" or "n" it belongs to, but no bracket lies within the rows
  // of the letter beside it.
  constexpr int kMostPieces = 5;
  std::vector<std::list<COCRInfo>::iterator> run{first};
  std::vector<int> widest{0};  // the widest gap between the first i + 1 pieces
  int right = first->Rect.right;
  for (auto it = std::next(first); it != m_characters.end() && static_cast<int>(run.size()) < kMostPieces; ++it) {
    const int gap = it->Rect.left - right;
    if (it->Line != first->Line || gap > kJoinGap) break;
    run.push_back(it);
    widest.push_back(std::max(widest.back(), gap));
    right = std::max(right, it->Rect.right);
  }
  // A rejected piece is small beside the tallest of the others (the arm of
  // an "r", the top of an "a"); a rejected character of full height stays
  // itself.
  auto piece = [](const COCRInfo& x, const COCRInfo& other) {
    if (StartsWithOneOf(x.Recognized, "()")) {
      // Half of a round letter spans the rows of its other half; a
      // bracket, or a letter read as one ("y" as ")"), reaches past them.
      const int slack = static_cast<int>(0.15 * other.Rect.Height());
      return std::abs(x.Rect.top - other.Rect.top) <= slack && std::abs(x.Rect.bottom - other.Rect.bottom) <= slack;
    }
    if (StartsWithOneOf(x.Recognized, kPieceMarks)) return true;
    // A dot above the base line is no full stop: the ball of an "r" or a
    // "c", or the top of an "a", broken off its stroke.
    if (x.Recognized == "." && 4 * (other.Rect.bottom - x.Rect.bottom) > other.Rect.Height()) return true;
    // A character less than half as tall as the tallest other piece is no
    // letter beside it but a piece of one, whatever the tree named it (the
    // rings of a "%" read "o", the broken-off arm of an "F" read "?"); a
    // full stop or a comma on the base line stays itself.
    if (x.Recognized == "." || x.Recognized == ",") return false;
    return x.Rect.Height() < 0.5 * other.Rect.Height();
  };
  // A letter or a digit in brackets ("(1)", "(2)") is no broken letter:
  // the brackets of an oblique face span the rows of the character between
  // them, as the halves of a round letter do, and their union with it may
  // read as a letter ("m", "a").
  if (BracketedCharacter(first)) return 0;
  // The longest run that reads as one letter wins: an "m" in five pieces
  // is not taken for an "r" of its first two.
  for (size_t k = run.size(); k >= 2; --k) {
    // The least surely one of the run's first k pieces reads as itself,
    // taken no higher than margin.
    auto weakerPart = [&](double margin) {
      for (size_t i = 0; i < k; ++i) {
        COCRInfo alone;
        double own = 0.0;
        RecognizeAgain(run[i]->Rect, alone, own);
        margin = std::min(margin, own);
      }
      return margin;
    };
    CRect u = run[0]->Rect;
    bool split = true;
    for (size_t i = 0; i < k; ++i) {
      u |= run[i]->Rect;
      split = split && run[i]->IsSplit();
    }
    // The pieces of a rejected blob that the engine cut apart on purpose.
    if (split) continue;
    // At most one of them read as a letter of its own, or only stems with
    // a piece between each two (the stems and arches of an "n" or an "m"
    // read "i'i" or "l-)-)"): letters side by side are characters.
    size_t letters = 0, notStems = 0, rejected = 0;
    bool neighbours = false, last = false, dot = false;
    std::vector<bool> halfOfRound(k, false);
    for (size_t i = 0; i < k; ++i) {
      const COCRInfo* other = nullptr;
      for (size_t j = 0; j < k; ++j)
        if (j != i && (!other || run[j]->Rect.Height() > other->Rect.Height())) other = &*run[j];
      const bool letter = !piece(*run[i], *other);
      // A bracket beside a letter reaches past it; the half of a round
      // letter is no taller than its other half.
      halfOfRound[i] = !letter && StartsWithOneOf(run[i]->Recognized, "()") &&
                       run[i]->Rect.Height() <= other->Rect.Height();
      dot = dot || (!letter && run[i]->Recognized == ".");
      neighbours = neighbours || (letter && last);
      last = letter;
      if (!letter) continue;
      ++letters;
      rejected += run[i]->IsBad();
      notStems += !StartsWithOneOf(run[i]->Recognized, "lIi1");
    }
    // A rejected piece of the full height beside a letter may be the other
    // half of that letter (the right half of a thinned "o" beside its "c",
    // the stem of an "a" beside its bowl) or a letter of its own (the "l"
    // of "silent" the tree rejects). It joins only by the margin, and only
    // where the union reads clearly as a small letter (below).
    const bool halfRejected = letters >= k && rejected > 0 && letters > rejected;
    // A plain stroke no taller than the line's small letters that stands
    // against a letter, at most a column apart, may be the first stem of an
    // "m" or an "n" whose hairline broke off it ("In" for a thinned "m"), or
    // the right stem of an "h" ("l1"). It joins that letter only by the
    // margin and only where the union reads clearly as a small letter, as a
    // rejected half does: an "i" that lost its dot beside its neighbour is
    // two letters. So does such a stroke the tree rejects while naming it
    // a stroke (the first stem of a small oblique "m", whose hairline
    // broke where the arch leaves it, beside the "n" of the rest), where it
    // touches the letter: no column between them.
    bool stemBeside = false;
    if (k == 2 && letters == 2 && rejected <= 1 && widest[1] <= (rejected ? 0 : kStemGap)) {
      const CLineInfo* line = FindLine(first->Line);
      for (size_t i = 0; i < k && line; ++i) {
        const COCRInfo& x = *run[i];
        const CString& read = x.IsBad() ? x.Alternative : x.Recognized;
        stemBeside = stemBeside || (read.GetLength() == 1 && StartsWithOneOf(read, "lIi1") &&
                                    OfTheSmallLettersHeight(*line, x.Rect.Height()));
      }
    }
    // The dots of a ":" or a ";" are two blobs one above the other, each
    // read as a stop, a comma or an apostrophe, and the word stage dropped
    // them as a word of no letter: they join where their union reads as the
    // sign with a margin of at least kHalfRejectedMargin (the ends of a
    // thinned "C", one above the other, read ":" more weakly). Any other
    // union of them is tried as the pieces of a letter below (the dot and
    // the stem of an "i"). One of the two may be a speck too small for the
    // tree, which it rejected naming nothing, no larger than the mark it
    // stands over or under: the dot of a ";" whose tail reads "," (a small
    // or turned ";", whose dot the blob stage reads as no stop).
    auto mark = [](const COCRInfo& x) {
      return x.Recognized.GetLength() == 1 && StartsWithOneOf(x.Recognized, ".,'");
    };
    auto speck = [](const COCRInfo& x, const COCRInfo& other) {
      return x.IsBad() && x.Alternative.IsEmpty() && x.Rect.Height() <= other.Rect.Height() &&
             x.Rect.Width() <= other.Rect.Width() + 1;
    };
    bool stackedDots = k == 2 && ((mark(*run[0]) && (mark(*run[1]) || speck(*run[1], *run[0]))) ||
                                  (speck(*run[0], *run[1]) && mark(*run[1])));
    if (stackedDots) stackedDots = StackedMarks(run[0]->Rect, run[1]->Rect);
    if (stackedDots) {
      COCRInfo merged;
      double margin = 0.0;
      if (RecognizeAgain(u, merged, margin) > 0 && margin >= kHalfRejectedMargin &&
          (merged.Recognized == ":" || merged.Recognized == ";")) {
        COCRInfo& c = *first;
        c.countBlack += run[1]->countBlack;
        c.Rect = u;
        c.Recognized = merged.Recognized;
        c.Alternative = "";
        c.Group = 1;
        return 1;
      }
    }
    // A "%" whose slash stands apart from its rings is three blobs, read
    // "o", "/" and "o", and the tree may read their union as another sign
    // or not at all (the heavy sans, the light serif faces). No other
    // character puts a small ring at the top left of a slash and another at
    // its foot on the right: such a run is the sign by its shape.
    if (k == 3 && RingsBesideASlash(*run[0], *run[1], *run[2])) {
      COCRInfo& c = *first;
      c.countBlack += run[1]->countBlack + run[2]->countBlack;
      c.Rect = u;
      c.Recognized = "%";
      c.Alternative = "";
      c.Group = 1;
      return 2;
    }
    // Two characters that stand at most half as far apart as the line's
    // characters, and two columns closer at least, may be the halves of a
    // bowl whose thin joints broke (EndsMeetAcrossTheGap): the bowl of a
    // "d" off its stem read "cl", an "o" read "c?". Such a pair joins only
    // by the margin, where its union reads clearly as a small letter that
    // neither part reads and more surely than each part reads as itself
    // (below). The parts of one letter lie within the rows of the taller
    // part; a letter that rises above the small letters beside one that
    // hangs below them ("yl", read "g") spans more rows than either.
    const int pairGap = k == 2 ? run[1]->Rect.left - run[0]->Rect.right : 0;
    const int tallerPart = k == 2 ? std::max(run[0]->Rect.Height(), run[1]->Rect.Height()) : 0;
    const bool brokenApart = k == 2 && letters == 2 && rejected == 0 && pairGap >= 1 && 2 * pairGap <= m_letterGap &&
                             pairGap + 2 <= m_letterGap && 10 * u.Height() <= 11 * tallerPart &&
                             EndsMeetAcrossTheGap(m_image, run[0]->Rect, run[1]->Rect, m_offsetX, m_offsetY);
    // Two characters at most two columns apart may be the parts of a bowl
    // that broke at both of its joints, where the print is thin for its
    // face: they join where, grown, they close that bowl (PartsCloseABowl)
    // and their union reads clearly as a small letter with a bowl that
    // neither part reads, more surely than each part reads as itself
    // (below). A stroke's growth of a pixel on each side bridges two
    // columns of paper at most. The second reading of a thin line reads
    // strokes grown already, whose letters stand closer: only the first
    // reading joins so.
    const bool bowlClosed = !m_readingAgain && k == 2 && letters == 2 && rejected == 0 && pairGap >= 1 && pairGap <= 2 &&
                            !halfRejected && !stemBeside && !brokenApart && 10 * u.Height() <= 11 * tallerPart &&
                            PartsCloseABowl(m_image, run[0]->Rect, run[1]->Rect, m_offsetX, m_offsetY);
    // Two characters of which at least one is no sound letter (both
    // rejected, or one read as a mark: the halves of an "o" read "c?", the
    // stem and the arch of an "h" read "/?", the pieces of a "b" read "L?")
    // may be the parts of one letter whose thin strokes broke by a pixel or
    // two, whatever its shape: they join where they are one blob once grown
    // by a pixel (OneOnceGrown) and their union reads clearly as a small
    // letter that neither part reads, more surely than each part reads as
    // itself (below). Two sound letters stay apart: close letters of a
    // small face touch as often once grown ("Dal", "Tutti"). The pair must
    // be the whole of what grows into one blob there: where a third
    // character beside it that is no sound letter grows into it too, the
    // pair is two pieces of a letter of more (an "m" read "??" beside a
    // rejected piece), or letters whose strokes touch once grown (the "ill"
    // of a turned oblique sans read "i//", whose "i/" reads "d"). The second
    // reading of a thin line joins so too: what still stands apart once its
    // strokes are grown broke wider, and a mark among the parts tells it as
    // well.
    bool grownOne = false;
    if (k == 2 && letters == 2 && !halfRejected && !stemBeside && !brokenApart && !bowlClosed &&
        !(SoundLetter(*run[0]) && SoundLetter(*run[1])) &&
        OneOnceGrown(m_image, run[0]->Rect, run[1]->Rect, m_offsetX, m_offsetY)) {
      grownOne = true;
      const auto after = std::next(run[1]);
      if (after != m_characters.end() && after->Line == first->Line && !SoundLetter(*after))
        grownOne = !OneOnceGrown(m_image, run[0]->Rect, after->Rect, m_offsetX, m_offsetY) &&
                   !OneOnceGrown(m_image, run[1]->Rect, after->Rect, m_offsetX, m_offsetY);
      if (grownOne && first != m_characters.begin()) {
        const auto before = std::prev(first);
        if (before->Line == first->Line && !SoundLetter(*before))
          grownOne = !OneOnceGrown(m_image, before->Rect, run[0]->Rect, m_offsetX, m_offsetY) &&
                     !OneOnceGrown(m_image, before->Rect, run[1]->Rect, m_offsetX, m_offsetY);
      }
    }
    // Two characters of which at least one is no sound letter, or two
    // sound letters that each read unsurely, may be the parts of a letter
    // whose hairline broke wider than a pixel's growth closes, as it does
    // across the thinned print of a small face (the arm of an "r" off its
    // stem, the halves of an "o", the stems of a "u" read "Ll"): they join
    // where they stand at most kApartSteps steps of paper apart and at
    // least kCloserSteps steps closer to each other than either stands to
    // the characters before and after them, and their union reads clearly
    // as a small letter that neither part reads, more surely than each part
    // reads as itself (below). Letters of a line stand about as far apart
    // as their neighbours do; the parts of one letter stand closer. Sound
    // letters that read surely stay apart however their union reads: the
    // close "al" and "ll" of a clean serif face read "d" and "n" joined.
    bool closerApart = false;
    if (k == 2 && letters == 2 && !halfRejected && !stemBeside && !brokenApart && !bowlClosed && !grownOne &&
        (!(SoundLetter(*run[0]) && SoundLetter(*run[1])) ||
         (run[0]->Margin < kUnsureLetter && run[1]->Margin < kUnsureLetter))) {
      const int steps = StepsApart(m_image, run[0]->Rect, run[1]->Rect, m_offsetX, m_offsetY, kApartSteps);
      closerApart = steps <= kApartSteps;
      const int room = steps + kCloserSteps - 1;
      const auto after = std::next(run[1]);
      if (closerApart && after != m_characters.end() && after->Line == first->Line)
        closerApart = StepsApart(m_image, run[0]->Rect, after->Rect, m_offsetX, m_offsetY, room) > room &&
                      StepsApart(m_image, run[1]->Rect, after->Rect, m_offsetX, m_offsetY, room) > room;
      if (closerApart && first != m_characters.begin()) {
        const auto before = std::prev(first);
        if (before->Line == first->Line)
          closerApart = StepsApart(m_image, before->Rect, run[0]->Rect, m_offsetX, m_offsetY, room) > room &&
                        StepsApart(m_image, before->Rect, run[1]->Rect, m_offsetX, m_offsetY, room) > room;
      }
    }
    // The oblique "h" or "k" of a thinned face whose hairline broke where
    // the arch or the arm leaves the stem stands as a stroke that rises
    // above the rest, read "l", "I", "L" or "/", and the rest beside it,
    // level with its foot and at least half as tall, read as a digit
    // ("1o/3(inn" for "Johann"). The pair stands closer than the line's
    // letters; it joins only where its union reads "h" or "k" (below).
    // A rest read as a stroke or a mark is left alone: beside a stroke it
    // is as often the stem of the next letter, and the two would make an
    // "h" of a "d" and an "r". Only the first reading joins so, as a sound
    // stroke beside a letter does.
    bool ascenderBeside = false;
    if (!m_readingAgain && k == 2 && letters == 2 && rejected == 0 && !halfRejected && !stemBeside && pairGap >= 0 &&
        pairGap + kCloserThanLetters <= m_letterGap) {
      const COCRInfo& stem = *run[0];
      const COCRInfo& rest = *run[1];
      const CString& s = stem.Recognized;
      const CString& r = rest.Recognized;
      const int h = stem.Rect.Height();
      ascenderBeside = s.GetLength() == 1 && StartsWithOneOf(s, "lIL/") && r.GetLength() == 1 &&
                       std::isdigit(static_cast<unsigned char>(r.GetAt(0))) != 0 &&
                       stem.Rect.Width() <= h && 2 * rest.Rect.Height() >= h && 5 * rest.Rect.Height() <= 4 * h &&
                       std::abs(stem.Rect.bottom - rest.Rect.bottom) <= std::max(2, h / 8);
    }
    if (letters >= k && !halfRejected && !stemBeside && !brokenApart && !bowlClosed && !grownOne && !closerApart &&
        !ascenderBeside)
      continue;
    // A dot beside a letter changes little of the union, which may read as
    // another letter all the same (the broken-off serif of an "S" read
    // "N"): such a run joins by the margin only.
    const bool byShape = !halfRejected && !(dot && letters > 0) && widest[k - 1] <= 1 &&
                         !(letters > 1 && (notStems > 0 || neighbours));
    if (!byShape) {
      // One letter's pieces lie mostly in the rows of its tallest piece;
      // an apostrophe beside a small letter ("o'er") lies above it.
      // At most two of the pieces read as letters of their own: three
      // letters side by side ("itt") are characters however surely their
      // union reads.
      if (letters > 2 || u.Width() > (stemBeside ? kStemJoinWidth : kJoinWidth) * u.Height()) continue;
      const COCRInfo* tallest = &*run[0];
      for (size_t i = 1; i < k; ++i)
        if (run[i]->Rect.Height() > tallest->Rect.Height()) tallest = &*run[i];
      bool shared = true;
      for (size_t i = 0; i < k && shared; ++i)
        shared = 2 * Overlap(run[i]->Rect, tallest->Rect) >= run[i]->Rect.Height();
      if (!shared) continue;
    }
    COCRInfo merged;
    double margin = 0.0;
    const double score = RecognizeAgain(u, merged, margin);
    if (score < 1.0 && k == 2 && halfRejected && merged.Alternative == "d" &&
        BowlBeforeStem(*run[0], *run[1], u)) {
      // The oblique one-storey "a" broken into its bowl, which the tree
      // rejects, and its stem: the tree sends the whole to the "d" (as it
      // does the unbroken letter) and rejects it too. Joined, it is that
      // "d", which the line's check reads as the "a" where it is no taller
      // than the line's small letters.
      COCRInfo& c = *first;
      c.countBlack += run[1]->countBlack;
      c.Rect = u;
      c.Recognized = "d";
      c.Alternative = "";
      c.Group = 1;
      return 1;
    }
    // The two bars of an "=" are two blobs, each read as a dash, one above
    // the other: joined, they read as the sign (a mark, whose score is
    // below a letter's).
    bool dashes = score > 0 && merged.Recognized == "=";
    for (size_t i = 0; i < k && dashes; ++i) dashes = run[i]->Recognized == "-" || run[i]->Recognized == "_";
    if (!dashes && (score < 1.0 || merged.Recognized.GetLength() != 1)) continue;
    const unsigned char m = static_cast<unsigned char>(merged.Recognized.GetAt(0));
    bool fresh = IsLetter(m) || dashes;
    for (size_t i = 0; i < k && fresh; ++i) {
      const CString& t = run[i]->Recognized;
      fresh = !(t.GetLength() > 0 && std::tolower(static_cast<unsigned char>(t.GetAt(0))) == std::tolower(m));
    }
    if (!fresh) continue;
    // Two letters that rise above the small letters, whose union reads as
    // an arched small letter ("Th", "th" and "II" read "m"), stay apart.
    if (k == 2 && TallPairOfAnArchedLetter(m_characters, run[0], run[1], merged.Recognized, run[0]->Rect.Height()))
      continue;
    // The counters of an "m" open at its foot: a union read so that
    // encloses paper is a letter against a round one (the arm of a heavy
    // "r", read "'", against the "e" beside it), no "m".
    if (m == 'm' && CountersNoMHas(m_image, u.left - m_offsetX, u.top - m_offsetY, u.Width(), u.Height()) ==
                        NotOfAnM::kBowl)
      continue;
    // A run that takes in a letter the tree read as one that hangs below
    // the base line, and that does hang below it (a "g" beside the
    // broken-off bowl of the "a" after it), joins only as a letter that
    // may hang below it too: read "W", the union would take the descender
    // for a letter the ink does not show.
    if (std::strchr(kMayHangBelow, static_cast<char>(m)) == nullptr) {
      const CLineInfo* line = FindLine(first->Line);
      bool descender = false;
      for (size_t i = 0; i < k && line && !descender; ++i) {
        const CString& t = run[i]->Recognized;
        descender = !run[i]->IsBad() && t.GetLength() == 1 && std::strchr(kMayHangBelow, t.GetAt(0)) != nullptr &&
                    line->IsUnderLine(*run[i]);
      }
      if (descender) continue;
    }
    // The union of such a pair reads its "h" or "k" unsurely where the
    // broken hairline leaves a gap: it is read again from the pair's ink
    // grown by a pixel (within the union's box), which closes the gap, and
    // joins where either reading is surer than the weaker part reads as
    // itself (the rest of an "h" reads "3" surely on its own).
    if (ascenderBeside && (m == 'h' || m == 'k')) {
      const int w = u.Width() + 2, hh = u.Height() + 2;
      CImage grown(w, hh);
      grown.Erase(0);
      for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
          bool ink = false;
          for (int dy = -1; dy <= 1 && !ink; ++dy)
            for (int dx = -1 + std::abs(dy); dx <= 1 - std::abs(dy) && !ink; ++dx) {
              const int px = u.left - 1 + x + dx - m_offsetX, py = u.top - 1 + y + dy - m_offsetY;
              if (px < u.left - m_offsetX || px >= u.right - m_offsetX || py < u.top - m_offsetY ||
                  py >= u.bottom - m_offsetY)
                continue;
              ink = m_image->GetAtXY(px, py) != 0;
            }
          if (ink) grown.SetAtXY(x, y, 1);
        }
      COCRInfo g;
      int count = 0;
      const double sc = Recognize(&grown, CRect(u.left - 1, u.top - 1, u.right + 1, u.bottom + 1), g, false, false,
                                  count, 0, 0);
      if (sc >= 1.0 && g.Recognized == merged.Recognized) margin = std::max(margin, m_margin);
      if (margin > weakerPart(margin)) return TakeInAsOne(run, k, u, merged.Recognized);
    }
    if (ascenderBeside && !brokenApart && !bowlClosed && !grownOne && !closerApart) continue;
    if ((halfRejected || stemBeside || brokenApart || bowlClosed || grownOne || closerApart) &&
        (!std::islower(m) || margin < kHalfRejectedMargin))
      continue;
    // The union of closed parts reads a letter with a bowl. Not an "a": in
    // a small face the eye of an "e" or the bowl of a "c" that a stem
    // beside it closes once grown reads "a" ("el", "et", "Cl").
    if (bowlClosed && std::strchr(kClosedBowls, static_cast<char>(m)) == nullptr) continue;
    // A rejected stroke of the small letters' height against a letter is
    // no letter of its own, and the letter it stands against reads surely
    // as what it is without its first stem (the "n" of an "m"): the union
    // joins by its own margin alone.
    const bool rejectedStem = stemBeside && rejected == 1;
    // A sound stroke against a sound letter, standing at least
    // kCloserThanLetters columns closer than the line's letters stand, is
    // the stem of a letter whose hairline broke beside the rest of it (the
    // noisy oblique "h" of "mother" read "l1", the "hills" read "liills"):
    // the rest may read surely as a letter of its own, so the union need
    // only read more surely than the weaker of the two. Only the first
    // reading joins so: the second reading of a thin line reads strokes
    // grown already, whose letters stand closer and overlap, so the gap
    // tells no broken letter there; and the pieces it leaves apart are
    // grouped as the word reads best ("Hug/1es" read "Hughes"), which a
    // join by the weaker margin would take away.
    if (!m_readingAgain && stemBeside && rejected == 0 && pairGap + kCloserThanLetters <= m_letterGap) {
      if (!(margin > weakerPart(margin))) continue;
      return TakeInAsOne(run, k, u, merged.Recognized);
    }
    bool surer = true;
    for (size_t i = 0; i < k && surer && !byShape; ++i) {
      if (halfOfRound[i] || (rejectedStem && !run[i]->IsBad())) continue;
      COCRInfo alone;
      double own = 0.0;
      RecognizeAgain(run[i]->Rect, alone, own);
      surer = margin > own;
    }
    if (!surer) continue;
    return TakeInAsOne(run, k, u, merged.Recognized);
  }
  return 0;
}

int COCR::JoinStrokesOfOneLetter(std::list<COCRInfo>::iterator first) {
  // The stems of a small "m", "n" or "u" whose hairlines the print lost
  // (specks of paper across an oblique arch) stand as two or three
  // strokes of the small letters' height, each read or named a plain
  // stroke. No letter of a word is such a stroke: an "i" carries its dot,
  // an "l" or a "1" rises above the small letters. They join where their
  // union reads surely as the small letter of stems and more surely than
  // each stroke the tree accepted reads as itself. The three stems of an
  // "m" are tried before two of them; where a fourth stroke follows, the
  // first two may be a letter of two stems of their own ("un"), and the
  // three join only where they read more surely as the "m" than the two
  // as their letter.
  std::vector<std::list<COCRInfo>::iterator> run{first};
  for (auto it = std::next(first); it != m_characters.end() && run.size() < 4 && it->Line == first->Line; ++it)
    run.push_back(it);
  const bool four = run.size() == 4 && StrokesOfOneLetter(run, 4);
  // The union of the first k strokes and its margin, where it reads as
  // the letter of k stems.
  auto letterOf = [&](size_t k, CRect& u, COCRInfo& merged, double& margin) {
    if (k > run.size() || !StrokesOfOneLetter(run, k)) return false;
    u = run[0]->Rect;
    for (size_t i = 1; i < k; ++i) u |= run[i]->Rect;
    if (RecognizeAgain(u, merged, margin) < 1.0 || margin < kHalfRejectedMargin || merged.Recognized.GetLength() != 1 ||
        std::strchr(k == 3 ? "m" : "nu", merged.Recognized.GetAt(0)) == nullptr)
      return false;
    // A stroke read "l", "I" or "1" as tall as the small letters is none
    // of them however surely the tree reads it; one read "i" may be an
    // "i" that lost its dot, and must read less surely than the union.
    for (size_t i = 0; i < k; ++i) {
      if (run[i]->IsBad() || run[i]->Recognized != "i") continue;
      COCRInfo alone;
      double own = 0.0;
      RecognizeAgain(run[i]->Rect, alone, own);
      if (!(margin > own)) return false;
    }
    return true;
  };
  CRect u3, u2;
  COCRInfo m3, m2;
  double g3 = 0.0, g2 = 0.0;
  const bool three = letterOf(3, u3, m3, g3);
  const bool two = letterOf(2, u2, m2, g2);
  size_t k = 0;
  if (three && !(four && two && g2 >= g3)) k = 3;
  else if (two) k = 2;
  if (k == 0) return 0;
  return TakeInAsOne(run, k, k == 3 ? u3 : u2, k == 3 ? m3.Recognized : m2.Recognized);
}

int COCR::JoinStemsCutOffTheirLetter(std::list<COCRInfo>::iterator first) {
  // Noise that cuts the hairline of a small "m" or "n" leaves one or two
  // of its stems standing alone, each read "l" or "1", beside the rest
  // read as a letter ("m" read "nl", "n" read "11"). A plain stroke that
  // rises no higher than the small letters is none of the letters it is
  // read as, so its own reading does not weigh against the union's; a
  // stroke with a dot or any ink above it is an "i" or stands under a
  // letter's top, and real pairs of letters ("rn", "cl", "li", "ll") are
  // two letters the tree accepted or take in a stroke taller than the
  // small letters.
  const CLineInfo* line = FindLine(first->Line);
  if (!line) return 0;
  std::vector<std::list<COCRInfo>::iterator> run{first};
  for (auto it = std::next(first); it != m_characters.end() && run.size() < 3 && it->Line == first->Line; ++it) {
    if (it->Rect.left - run.back()->Rect.right > kJoinGap) break;
    run.push_back(it);
  }
  // Ink over the stroke, up to 0.6 of the small letters' height above its
  // top, in its columns widened by a quarter of that height to the right
  // (where the dot of an oblique "i" stands): a dot the line stage dropped
  // as a speck, or the top of a taller letter.
  const double x = static_cast<double>(line->probSmallLettersHeight) / std::max(1, line->nSmallLetters);
  auto inkAbove = [&](const CRect& r) {
    if (!m_image) return true;
    const int top = r.top - static_cast<int>(0.6 * x), right = r.right + std::max(2, static_cast<int>(0.25 * x));
    for (int y = top; y < r.top - 1; ++y)
      for (int c = r.left - 2; c < right; ++c)
        if (m_image->GetAtXY(c - m_offsetX, y - m_offsetY)) return true;
    return false;
  };
  // Ink in the top quarter of the stroke's right column that runs on for
  // two columns beyond its box, in the same row: the arm of an "r" running
  // into the next letter, the stroke its stem cut from that letter. A stem
  // a break left standing alone leaves paper there (an oblique stem's tail
  // may touch the next letter at its foot, specks of its broken hairline
  // lie lower).
  auto armRunsOn = [&](const CRect& r) {
    if (!m_image) return true;
    auto ink = [&](int c, int y) { return m_image->GetAtXY(c - m_offsetX, y - m_offsetY) != 0; };
    for (int y = r.top; y < r.top + r.Height() / 4; ++y)
      if (ink(r.right - 1, y) && ink(r.right, y) && ink(r.right + 1, y)) return true;
    return false;
  };
  auto shortStroke = [&](const COCRInfo& s) {
    return !s.IsBad() && s.Recognized.GetLength() == 1 && StartsWithOneOf(s.Recognized, "l1I") &&
           10 * s.Rect.Width() <= 6 * s.Rect.Height() && OfTheSmallLettersHeight(*line, s.Rect.Height()) &&
           !line->IsUnderLine(s) && !DotAbove(*line, s) && !inkAbove(s.Rect) && !armRunsOn(s.Rect);
  };
  // The rest of such a letter is itself of stems: the "n" of an "m", the
  // stem and arch of an "n" read "r", the first stem of an oblique "u"
  // with its entry stroke read "t"; a round letter is none.
  auto restOfStems = [&](const COCRInfo& s) {
    return !s.IsBad() && s.Recognized.GetLength() == 1 && StartsWithOneOf(s.Recognized, "nrtu") &&
           OfTheSmallLettersHeight(*line, s.Rect.Height()) && !line->IsUnderLine(s);
  };
  for (size_t k = run.size(); k >= 2; --k) {
    // The stems and at most one letter: two letters beside a stroke ("e"
    // and the broken "u" after it) are letters of their own.
    size_t strokes = 0;
    bool pieces = true;
    CRect u = run[0]->Rect;
    for (size_t i = 0; i < k && pieces; ++i) {
      u |= run[i]->Rect;
      if (shortStroke(*run[i])) ++strokes;
      else pieces = restOfStems(*run[i]);
    }
    if (!pieces || strokes == 0 || strokes + 1 < k || u.Width() > kStemJoinWidth * u.Height()) continue;
    COCRInfo merged;
    double margin = 0.0;
    if (RecognizeAgain(u, merged, margin) < 1.0 || margin <= 0.0 || merged.Recognized.GetLength() != 1) continue;
    const unsigned char m = static_cast<unsigned char>(merged.Recognized.GetAt(0));
    if (std::strchr("mnu", static_cast<char>(m)) == nullptr || !OfTheSmallLettersHeight(*line, u.Height())) continue;
    bool fresh = true, surer = true;
    for (size_t i = 0; i < k && fresh && surer; ++i) {
      fresh = std::tolower(static_cast<unsigned char>(run[i]->Recognized.GetAt(0))) != m;
      if (!fresh || shortStroke(*run[i])) continue;
      COCRInfo alone;
      double own = 0.0;
      RecognizeAgain(run[i]->Rect, alone, own);
      surer = margin > own;
    }
    if (!fresh || !surer) continue;
    return TakeInAsOne(run, k, u, merged.Recognized);
  }
  return 0;
}

void COCR::MergeInLines() {
  if (m_lines.empty()) return;
  auto line = m_lines.begin();
  auto it = m_characters.begin();
  int gapsOf = -1;
  while (it != m_characters.end()) {
    COCRInfo& c = *it;
    if (c.Line != line->nLine && ++line == m_lines.end()) return;
    if (c.Line != gapsOf) {
      gapsOf = c.Line;
      m_letterGap = LetterGap(it);
    }
    auto next = std::next(it);
    if (next == m_characters.end() || next->Line != c.Line) {
      it = next;
      continue;
    }
    COCRInfo& n = *next;
    // A rejected line start stands apart from the line's first character:
    // no piece of it.
    if (c.IsBad() && std::find(m_lineStarts.begin(), m_lineStarts.end(), c.Rect) != m_lineStarts.end()) {
      it = next;
      continue;
    }
    int gap = n.Rect.left - c.Rect.right;
    // The right side of the eye of a thinned "e" whose bar and the thin top
    // of its bowl broke off stands apart at the top right of the rest,
    // which the tree reads "c", and reads as a mark or not at all: where
    // it lies within the right half of that "c", reaches its top and ends
    // above its middle, and their union reads "e" (or "c") and shows the
    // eye (EyeWithoutItsBar), the two are the "e". The tree's "e" alone
    // does not do: grown, a "c" and its ball broken off read "e" too.
    if (c.Recognized == "c" && !c.IsBad() && (n.IsBad() || !HasLetter(n.Recognized)) &&
        2 * n.Rect.left >= c.Rect.left + c.Rect.right && n.Rect.left < c.Rect.right &&
        n.Rect.top <= c.Rect.top + 1 && n.Rect.Height() < c.Rect.Height() &&
        n.Rect.right <= c.Rect.right + std::max(2, c.Rect.Width() / 5)) {
      CRect u = c.Rect;
      u |= n.Rect;
      COCRInfo eye;
      if (2 * (n.Rect.bottom - u.top) <= u.Height()) RecognizeAgain(u, eye);
      if (!eye.IsBad() && eye.Recognized == "e" && EyeWithoutItsBar(m_image, u, m_offsetX, m_offsetY)) {
        c.countBlack += n.countBlack;
        c.Rect = u;
        c.Recognized = "e";
        c.Alternative = "";
        m_characters.erase(next);
        continue;
      }
    }
    if (c.IsCorrected() && n.Rect.left < c.Rect.right && c.Rect.right - n.Rect.left >= n.Rect.Width() / 2) {
      m_characters.erase(next);
      continue;
    }
    if (n.IsCorrected() && n.Rect.left < c.Rect.right && c.Rect.right - n.Rect.left >= c.Rect.Width() / 2) {
      m_characters.erase(it);
      it = std::next(next);
      continue;
    }
    // A rejected speck or an apostrophe that stands before a letter, above
    // the line's small letters (its foot in their top quarter or higher,
    // its top above them) and no taller than half that letter, is a mark
    // of its own, no piece of that letter: the apostrophe of "o'er" and
    // "'tis", whose union with the "e" or "t" the tree reads "Y". It stays
    // as the line's check reads it.
    if ((c.IsBad() || c.Recognized == "'") && n.IsPositive() && line->nSmallLetters >= 2 &&
        2 * c.Rect.CenterPoint().x < 2 * n.Rect.left + 1 && 2 * c.Rect.Height() <= n.Rect.Height()) {
      const double x = static_cast<double>(line->probSmallLettersHeight) / line->nSmallLetters;
      const double top = line->GetBase(c.Rect.CenterPoint().x) - x;
      if (c.Rect.bottom <= top + 0.25 * x && c.Rect.top < top) {
        it = next;
        continue;
      }
    }
    if (ArchBesideItsStem(*line, c, n)) {
      c.countBlack += n.countBlack;
      c.Rect |= n.Rect;
      c.Recognized = "h";
      c.Alternative = "";
      c.Group = 1;
      m_characters.erase(next);
      continue;
    }
    if (const int joined = JoinStrokesOfOneLetter(it)) {
      m_characters.erase(next, std::next(next, joined));
      continue;
    }
    if (const int joined = JoinStemsCutOffTheirLetter(it)) {
      m_characters.erase(next, std::next(next, joined));
      continue;
    }
    bool tryMerge = false;
    if (c.IsBad() && gap <= 4 && !(n.IsPositive() && n.Rect.Width() >= 2 * c.Rect.Width())) {
      tryMerge = true;
    } else if (StartsWithOneOf(c.Recognized, "lI") && StartsWithOneOf(n.Recognized, "lI*") &&
               c.Rect.Height() > 0 && static_cast<double>(n.Rect.Height()) / c.Rect.Height() < 0.7 &&
               gap <= c.Rect.Width()) {
      tryMerge = true;
    } else if (StartsWithOneOf(c.Recognized, "lI") && StartsWithOneOf(n.Recognized, "lI") && !line->IsBigLetter(c) &&
               !line->IsBigLetter(n) && gap <= c.Rect.Width()) {
      tryMerge = true;
    }
    // A rejected character that a near miss of the tree reads may be a
    // letter of its own beside a letter the tree read outright ("l" and "o"
    // read "b" together): it joins that letter only where the union reads
    // more surely than the letter alone.
    if (tryMerge && c.IsBad() && !c.NearMiss.IsEmpty() && n.IsPositive()) {
      CRect u = c.Rect;
      u |= n.Rect;
      COCRInfo merged, single;
      double mu = 0.0, own = 0.0;
      RecognizeAgain(u, merged, mu);
      RecognizeAgain(n.Rect, single, own);
      if (!(mu > own)) tryMerge = false;
    }
    if (tryMerge) {
      const COCRInfo alone = c;
      double score = MergeParts(c, n);
      // A rejected character beside a letter, both rising above the small
      // letters, are two letters whatever arched letter their union reads:
      // the heavy "T" the tree rejects beside the "h" of "Thomas".
      if (score > 0 && TallPairOfAnArchedLetter(m_characters, it, next, c.Recognized, alone.Rect.Height())) {
        c = alone;
        score = 0.0;
      }
      if (score > 0) {
        // A union of two that reads as a mark, no letter, may be two
        // pieces of a letter of more (the broken-off bowl and top of an
        // "a" read ";" beside its stem): where the longer run joins as a
        // letter, the letter wins.
        if (!HasLetter(c.Recognized) && gap <= kJoinGap) {
          const COCRInfo pair = c;
          c = alone;
          if (const int joined = JoinPieces(it)) {
            m_characters.erase(next, std::next(next, joined));
            continue;
          }
          c = pair;
        }
        m_characters.erase(next);
        continue;
      }
    }
    // A rejected piece whose union with its neighbour alone reads nothing
    // may still be one of more pieces of a letter (the bowl, the top and
    // the stem of a thinned "a").
    if (gap <= kJoinGap) {
      if (const int joined = JoinPieces(it)) {
        m_characters.erase(next, std::next(next, joined));
        continue;
      }
    }
    it = next;
  }
}

void COCR::CheckChar(CLineInfo& line, COCRInfo& c) {
  const CRect& r = c.Rect;
  int h = r.Height();
  int cx = r.CenterPoint().x, cy = r.CenterPoint().y;
  bool nearBottom = std::abs(cy - line.rcLine.CenterPoint().y) > std::abs(cy - line.rcLine.bottom);
  if (c.Recognized == "-") {
    bool onBase;
    if (line.xk != 0)
      onBase = r.bottom > line.GetBase(cx) - h;
    else if (line.yp != 0)
      onBase = r.bottom > line.yp - 3 * h;
    else
      onBase = nearBottom && std::abs(r.bottom - line.rcLine.bottom) < h;
    if (onBase) c.Recognized = "_";
  }
  // A comma's tail reaches below the base line: a "," (a speck taller than
  // wide near the line's foot, or the tree's) of a full stop's size, no
  // taller than 0.3 of the line's mean letter and at least 0.6 of its height
  // wide, whose foot is no lower than the base line is the full stop (the
  // square stop of a Gothic face; the comma of that face at 10 points
  // reaches two rows below it). A taller stroke read so is a piece of a
  // letter.
  if (c.Recognized == "," && line.xk != 0 && h <= 0.3 * line.avgCharHeight && r.Width() >= 0.6 * h &&
      r.bottom <= line.GetBase(cx) + 0.5)
    c.Recognized = ".";
  if (c.Recognized == ".") {
    bool decided = true, onBase = true;
    if (line.xk != 0)
      onBase = r.bottom > line.GetBase(cx) - h;
    else if (line.xp != 0)
      onBase = r.bottom > line.yp - h;
    else if (nearBottom)
      onBase = std::abs(r.bottom - line.rcLine.bottom) < h;
    else
      decided = false;
    if (decided && !onBase) c.Recognized = CString(COCRInfo::REJECTED);
  }
  // The tree rejects the "i" of some oblique faces while naming it "j", the
  // letter of the same stem and dot: a "j" reaches below the base line, and
  // one named so that stands on the base line is the "i". So is one it
  // rejects while naming it "i" (the thinned oblique "i" at 24 points).
  if (c.IsBad() && (c.Alternative == "j" || c.Alternative == "i") && !line.IsUnderLine(c)) {
    c.Recognized = "i";
    c.Alternative = "";
    c.Group = 1;
    return;
  }
  // The "i" of a sans-serif face whose stem grew or leant (thickened,
  // rotated) the tree reads as the "j" itself; a "j" reaches below the base
  // line, and one that stands on it is the "i".
  if (c.Recognized == "j" && !line.IsUnderLine(c)) {
    c.Recognized = "i";
    return;
  }
  // The slanted "l" of an oblique face, which the tree reads "L" (below), it
  // also rejects while naming it "L": one narrower than five twelfths of its
  // height has no foot of an "L" and is the "l".
  if (c.IsBad() && c.Alternative == "_L" && 12 * r.Width() < 5 * h) {
    c.Recognized = "l";
    c.Alternative = "";
    c.Group = 1;
    return;
  }
  // The tree sends the "h" of a face whose arch leaves its stem low (the
  // Gothic "h") to the leaf of "n", which rejects it: the "n" has no
  // ascender, and one named so that reaches the capitals' height standing
  // on the base line, no wider than four fifths of its height (one letter,
  // not a stem touching an "n"), is the "h".
  if (c.IsBad() && c.Alternative == "n" && !line.IsUnderLine(c) && line.IsBigLetter(c) &&
      5 * r.Width() <= 4 * h) {
    c.Recognized = "h";
    c.Alternative = "";
    c.Group = 1;
    return;
  }
  // The Gothic "T", whose bar is much wider than its stem is thin, the
  // tree rejects while naming it "T": one that shows the bar over the stem
  // in the middle of its columns is the "T".
  if (c.IsBad() && c.Alternative == "_T" && !line.IsUnderLine(c) &&
      TheShapeOfAT(m_image, r, m_offsetX, m_offsetY)) {
    c.Recognized = "T";
    c.Alternative = "";
    c.Group = 1;
    return;
  }
  // A rejected character that no join took, read by the tree with one near
  // decision reversed where a leaf accepts it, is that reading (and is
  // checked as any character below); one that hangs below the base line
  // while the tree named it a descending letter stays that letter's. One at
  // least one and a half times as wide as the line's mean character and
  // wider than it is tall holds more than one letter (letters that touch)
  // or is no text (the grid of a chord diagram): it keeps its mark.
  const bool wide = r.Width() >= 1.5 * line.avgCharWidth && r.Width() > h;
  if (c.IsBad() && !c.NearMiss.IsEmpty() && !wide && !(line.IsUnderLine(c) && DescendingLetter(c.Alternative) != 0)) {
    c.Recognized = c.NearMiss;
    c.Alternative = "";
    c.Group = 1;
    c.NearMissTaken = "1";
  }
  if (c.IsBad()) {
    int w = r.Width();
    if (w <= 0.55 * line.avgCharWidth)
      c.Recognized = "~";
    else if (w >= 1.5 * line.avgCharWidth)
      c.Recognized = "*";
    else if (line.IsUnderLine(c) && DescendingLetter(c.Alternative) != 0) {
      c.Recognized = CString(DescendingLetter(c.Alternative), 1);
      c.Alternative = "";
      c.Group = 1;
    } else if (line.IsUnderLine(c)) {
      c.Recognized = "$";
    } else if (line.IsBigLetter(c)) {
      c.Recognized = "^";
    } else {
      c.Recognized = "@";
    }
    return;
  }
  if ((c.Recognized.FindOneOf("l9y5") >= 0 || c.Alternative.FindOneOf("l9y5") >= 0) &&
      h <= 0.8 * line.avgCharHeight && r.bottom > line.GetBase(cx) + 0.3 * h) {
    c.Recognized = ",";
    return;
  }
  // A character much shorter than the line's letters is a speck, but for
  // the marks that are short by their shape: the stops, dashes and
  // apostrophes, and the "=" whose two bars the line stage joined.
  if (0.4 * line.avgCharHeight > h && c.Recognized.FindOneOf("._-',=") < 0) {
    c.Recognized = CString(COCRInfo::REJECTED);
    return;
  }
  // A plain stroke of the small letters' height with the arm of an "r"
  // beside its top is that "r", whose thin join to the arm broke off: the
  // arm is not the dot of an "i" lost or apart, which stands clear above
  // its stem, nor a dash, which stands lower, at the small letters' middle.
  if ((c.Recognized == "l" || c.Recognized == "I" || c.Recognized == "i") && OfTheSmallLettersHeight(line, h) &&
      !line.IsUnderLine(c)) {
    if (COCRInfo* arm = ArmBesideTheTop(c)) {
      // The letter takes in its arm, which stays behind as a speck the
      // word leaves out.
      arm->Group = -1;
      c.Rect |= arm->Rect;
      c.countBlack += arm->countBlack;
      c.Recognized = "r";
      return;
    }
  }
  // A plain stroke no taller than the line's small letters is an "i" whose
  // dot was lost (too small to keep as a blob, or not joined to it): an
  // "l" or "I" reaches the ascenders or the capitals, which the line must
  // show clearly taller than its small letters.
  if ((c.Recognized == "l" || c.Recognized == "I") && OfTheSmallLettersHeight(line, h)) {
    c.Recognized = "i";
    return;
  }
  // A stroke with the dot of an "i" above it is the "i": the dot is a
  // speck in the stroke's columns just above it (the stem of a Gothic "i",
  // whose tall dot stands as high as the capitals and may start a line of
  // its own, read "l" where the line shows its ascenders little taller than
  // its small letters), or came with its stem as one character, which makes
  // the stroke as tall as an "l".
  if ((c.Recognized == "l" || c.Recognized == "I" || c.Recognized == "1") && !line.IsUnderLine(c) &&
      (DotAbove(line, c) || DotAboveAStem(m_image, line, r, m_offsetX, m_offsetY) ||
       DotGrownIntoAStem(m_image, line, r, m_offsetX, m_offsetY))) {
    c.Recognized = "i";
    return;
  }
  // An apostrophe stands above the small letters; a wedge of their full
  // height that stands on the base line is the stem and arm of an "r"
  // (the bold sans-serif "r", thickened, reads "'").
  if (c.Recognized == "'" && OfTheSmallLettersHeight(line, h) &&
      std::abs(r.bottom - line.GetBase(cx)) <= 0.15 * h) {
    c.Recognized = "r";
    return;
  }
  // Nor does it stand on the base line as tall as the capitals: such a
  // stroke is the "l" (the heavy serif "l", thickened, reads "'"); the word
  // stage reads its strokes as the word needs them. One that rises to a
  // point and shows a bar is the "t" of that print (TheTipAndBarOfAT).
  if (c.Recognized == "'" && line.nSmallLetters >= 2 && line.IsBigLetter(c) &&
      h >= 1.2 * line.probSmallLettersHeight / line.nSmallLetters &&
      std::abs(r.bottom - line.GetBase(cx)) <= 0.15 * h) {
    c.Recognized = TheTipAndBarOfAT(m_image, r, m_offsetX, m_offsetY) ? "t" : "l";
    return;
  }
  // A "d" no taller than the line's small letters has no ascender: it is
  // the one-storey "a" (a bowl with a stem on the right) that the tree
  // sends to the "d".
  if (c.Recognized == "d" && OfTheSmallLettersHeight(line, h)) {
    c.Recognized = "a";
    return;
  }
  // An "h" no taller than the line's small letters has no ascender: it is
  // the "n", whose arch the tree took for the shoulder of an "h" (the
  // noisy oblique "n" of "evening" and "know").
  if (c.Recognized == "h" && OfTheSmallLettersHeight(line, h)) {
    c.Recognized = "n";
    return;
  }
  // A thinned "d" or "h" whose ascender, or "y" whose descender, is a stroke
  // too sparse for the tree's picture reads "a", "n" or "v": the stem stands
  // beyond the box, on the right above an "a", on the left above an "n",
  // below a "v", for at least three tenths of its height.
  if ((c.Recognized == "a" || c.Recognized == "n" || c.Recognized == "v") && !c.IsBad()) {
    const char got = c.Recognized.GetAt(0);
    const int w = r.Width();
    const int from = got == 'a' ? r.left + w / 2 : r.left, to = got == 'n' ? r.left + w / 2 : r.right;
    if (10 * ThinStemBeyond(m_image, r, from, to, got != 'v', m_offsetX, m_offsetY) >= 3 * h) {
      c.Recognized = got == 'a' ? "d" : got == 'n' ? "h" : "y";
      return;
    }
  }
  // A thin "e" whose bar broke off the tree reads "c" is the "e" its eye shows
  // (EyeWithoutItsBar).
  if (c.Recognized == "c" && !c.IsBad() && EyeWithoutItsBar(m_image, r, m_offsetX, m_offsetY)) {
    c.Recognized = "e";
    return;
  }
  // The rounded "v" of an oblique serif face, a bowl whose right arm ends
  // at the top, the tree reads "u": a "u" whose right stem does not reach
  // the foot of its box is the "v".
  if (c.Recognized == "u" && NoStemOnTheRightAtTheFoot(m_image, r, m_offsetX, m_offsetY)) {
    c.Recognized = "v";
    return;
  }
  // An "f" no taller than the line's small letters has no ascender: it is
  // the "r", whose arm the tree took for the hook of an "f" (the Gothic "r"
  // of a grey or leaning line).
  if (c.Recognized == "f" && OfTheSmallLettersHeight(line, h)) {
    c.Recognized = "r";
    return;
  }
  // The foot of an "L" makes it at least half as wide as it is tall (0.50
  // to 0.69 in the held-out faces): one narrower than five twelfths of its
  // height is an "l" with a serif, or the slanted one of an oblique face
  // (0.32 to 0.37).
  if (c.Recognized == "L" && 12 * r.Width() < 5 * h) c.Recognized = "l";
  if (c.Recognized.FindOneOf("QWERTYUIOPASDFGHJKLZXCVBNMqtypdfghklb") >= 0) {
    int m = line.nBigLetters >= 2 ? line.probBigLettersHeight / line.nBigLetters : line.hugeLetterHeight;
    if (std::ceil(2.0 * m / 3.0) >= h &&
        0.99 * CountBlackPixels(m_image, r, r.left - m_offsetX, r.top - m_offsetY) > c.countBlack) {
      COCRInfo again;
      if (RecognizeAgain(r, again) > 0) c.Recognized = again.Recognized;
    }
  }
  if (c.Recognized.FindOneOf("qypjgf)(") < 0 && line.IsUnderLine(c)) {
    COCRInfo again;
    if (RecognizeAgain(r, again) > 0) c.Recognized = again.Recognized;
  }
  if (c.Recognized == "p" && line.nChar > 1 && !line.IsUnderLine(c)) c.Recognized = "P";
  if (c.Recognized.FindOneOf("cosuvxzw") >= 0 && line.IsBigLetter(c)) c.Recognized.MakeUpper();
}

bool COCR::StrokesOfOneLetter(const std::vector<std::list<COCRInfo>::iterator>& run, size_t k) const {
  const CLineInfo* line = nullptr;
  for (const CLineInfo& L : m_lines)
    if (L.nLine == run[0]->Line) line = &L;
  if (!line || k < 2) return false;
  for (size_t i = 0; i < k; ++i) {
    const COCRInfo& x = *run[i];
    const CString& read = x.IsBad() ? x.Alternative : x.Recognized;
    const bool stroke = (read.GetLength() == 1 && StartsWithOneOf(read, "lIi1j")) ||
                        (x.IsBad() && x.NearMiss.GetLength() == 1 && StartsWithOneOf(x.NearMiss, "lIi1"));
    if (!stroke || 10 * x.Rect.Width() > 6 * x.Rect.Height() || !OfTheSmallLettersHeight(*line, x.Rect.Height()) ||
        line->IsUnderLine(x) || DotAbove(*line, x))
      return false;
    if (i > 0 && run[i]->Rect.left - run[i - 1]->Rect.right > kJoinGap) return false;
  }
  return true;
}

bool COCR::DotAbove(const CLineInfo& line, const COCRInfo& stem) const {
  const CRect& r = stem.Rect;
  const int h = r.Height(), w = r.Width();
  // The line stage may have put a dot that stands as high as the capitals
  // in a line of its own: it is taken from any line, but no higher above
  // the stem's foot than a quarter more than the line's tallest letter.
  const double highest = r.bottom - 1.25 * std::max(line.hugeLetterHeight, h);
  for (const COCRInfo& x : m_characters) {
    if (&x == &stem) continue;
    const CRect& d = x.Rect;
    const int shared = std::min(d.right, r.right) - std::max(d.left, r.left);
    if (2 * shared < std::min(d.Width(), w) || d.bottom > r.top || r.top - d.bottom > 0.4 * h || d.top < highest)
      continue;
    if (10 * d.Height() <= 4 * h && d.Width() <= 2 * w && d.Height() <= 2 * d.Width() &&
        (x.IsBad() || x.Recognized == "." || x.Recognized == "'"))
      return true;
  }
  return false;
}

COCRInfo* COCR::ArmBesideTheTop(const COCRInfo& stem) {
  const CRect& r = stem.Rect;
  const int h = r.Height(), w = r.Width();
  for (COCRInfo& x : m_characters) {
    if (&x == &stem || x.Line != stem.Line ||
        !(x.IsBad() || x.Recognized == "." || x.Recognized == "-" || x.Recognized == "'"))
      continue;
    const CRect& d = x.Rect;
    if (2 * d.left < r.left + r.right || d.left > r.right + std::max(2, h / 5)) continue;
    if (std::abs(d.top - r.top) > h / 5 || d.bottom <= r.top + 1 || 2 * d.bottom > 2 * r.top + h) continue;
    if (10 * d.Height() <= 4 * h && 2 * d.Width() <= h + 1 && d.Width() >= 2 && w <= h / 3 + 1) return &x;
  }
  return nullptr;
}

CLineInfo* COCR::FindLine(int nLine) {
  for (CLineInfo& L : m_lines)
    if (L.nLine == nLine) return &L;
  return nullptr;
}

void COCR::JoinWords() {
  if (m_characters.empty() || m_lines.empty()) return;
  auto it = m_characters.begin();
  CLineInfo* line = FindLine(it->Line);
  if (!line) line = &m_lines.front();
  CheckChar(*line, *it);
  COCRInfo word = *it;
  word.NearMissTaken = TakenMask(*it);
  // The word's last character.
  COCRInfo last = *it;
  for (++it; it != m_characters.end(); ++it) {
    COCRInfo& c = *it;
    int h = c.Rect.Height();
    int cx = c.Rect.CenterPoint().x;
    // A speck too small for the tree, or one it named a full stop, that
    // stands on the base line is a full stop the blob stage rejected.
    if (c.IsBad() && IsFullStop(*line, c)) {
      c.Recognized = ".";
      c.Alternative = "";
      c.Group = 1;
    }
    if (c.IsBad()) {
      if (c.Alternative.FindOneOf("l19y5") >= 0 && c.Rect.right > word.Rect.right && h <= 0.8 * line->avgCharHeight &&
          c.Rect.bottom > line->GetBase(cx) + 0.3 * h) {
        word.Rect.right = c.Rect.right;
        word.Rect.top = std::min(word.Rect.top, c.Rect.top);
        word.Recognized += ",";
        word.NearMissTaken += "0";
      } else if (0.45 * word.Rect.Height() > h) {
        continue;
      }
    }
    if (c.Line != word.Line) {
      AddWord(*line, word);
      if (CLineInfo* found = FindLine(c.Line)) line = found;
      CheckChar(*line, c);
      word = c;
      word.NearMissTaken = TakenMask(c);
      last = c;
      continue;
    }
    const bool mark = c.Recognized == CString(COCRInfo::REJECTED);
    CheckChar(*line, c);
    // A full stop off the base line, or a speck too small for a letter,
    // that the line's check has just turned into the rejected mark is a
    // speck as the rejected ones above (the ball of a thinned "c" broken
    // off its bowl): one too small for a letter of the word is dropped.
    if (!mark && c.Recognized == CString(COCRInfo::REJECTED) && 0.45 * word.Rect.Height() > h) continue;
    int gap = std::max(c.Rect.left - word.Rect.right, 0);
    if (c.Recognized.GetLength() > 0 && c.Recognized.GetAt(0) == '.') gap = gap - c.Rect.Width() / 2 > 0 ? gap - c.Rect.Width() / 2 : 1;
    int len = word.Recognized.GetLength();
    if (len > 0 && word.Recognized.GetAt(len - 1) == 'f') gap += line->avgCharWidth / 5;
    // In a word of a number's characters, the gap between a "1" and the
    // digit after it is less the paper of the one's cell on that side:
    // where the "1" is a plain stroke, that gap is as wide as a word's
    // ("l O" for "10"). A round character that a letter follows close is
    // the letter "O" ("I Oboe"); a stroke after a digit may be a numeral
    // of its own ("14 I.").
    if (OfANumber(word.Recognized) && OfANumber(c.Recognized)) {
      int paper = PaperOfTheOnesCell(last, c);
      const auto after = std::next(it);
      if (paper > 0 && StartsWithOneOf(c.Recognized, "oO") && after != m_characters.end() && after->Line == c.Line &&
          after->Rect.left - c.Rect.right < gap && !OfANumber(after->Recognized) && HasLetter(after->Recognized))
        paper = 0;
      gap = std::max(gap - paper, 0);
    }
    double little = line->littleGapWidth, huge = line->hugeGapWidth;
    double tolerance = huge > 10 ? 0.1 * huge : 0.25 * huge;
    bool newWord;
    if (std::fabs(gap - little) < tolerance) {
      newWord = gap > huge;
    } else {
      bool capitals = true;
      for (int i = 0; i < len; ++i)
        if (word.Recognized.GetAt(i) < 'A' || word.Recognized.GetAt(i) > 'Z') capitals = false;
      if (capitals && 0.25 * c.Rect.Width() > gap)
        newWord = false;
      else
        newWord = gap > 2.5 * little || gap > huge;
    }
    // A full stop on the base line makes no word of its own, and the word
    // stage drops it as a word of no letter: one that stands within half
    // the height of the word before it, farther than the line's word gap
    // (the paper of a "1"'s cell before it, "1."), ends that word, where
    // the line's next character stands farther from it than that word and
    // not over it (the dot of a "!" whose stroke stands apart, a speck
    // before a letter).
    if (newWord && c.Recognized == "." && c.IsPositive() && HasLetter(word.Recognized) &&
        2 * gap <= word.Rect.Height()) {
      const auto after = std::next(it);
      newWord = after != m_characters.end() && after->Line == c.Line &&
                (after->Rect.left < c.Rect.right || after->Rect.left - c.Rect.right <= c.Rect.left - word.Rect.right);
    }
    if (!newWord) {
      // Rejected characters join too: their marks keep the word's length
      // for the dictionary, which replaces them.
      if (c.Rect.right <= word.Rect.right) continue;
      // An underscore after letters is the extender line the syllable is
      // held across: the reader anchors the syllable by its letters alone.
      if (c.Recognized == "_" && word.LettersRight == 0 && HasLetter(word.Recognized))
        word.LettersRight = word.Rect.right;
      word.Rect.right = c.Rect.right;
      word.Rect.top = std::min(word.Rect.top, c.Rect.top);
      word.Rect.bottom = std::max(word.Rect.bottom, c.Rect.bottom);
      word.Recognized += c.Recognized;
      word.NearMissTaken += TakenMask(c);
      word.Alternative += c.Alternative;
      word.Group = std::max(word.Group, c.Group);
      word.iItalic += c.iItalic;
      last = c;
    } else {
      AddWord(*line, word);
      word = c;
      word.NearMissTaken = TakenMask(c);
      last = c;
    }
  }
  AddWord(*line, word);
}

void COCR::AddWord(CLineInfo&, COCRInfo& w) {
  if (w.Group < 0) return;
  CString& t = w.Recognized;
  ObliqueStrokesAsLetters(t);
  RomanNumberStrokes(t);
  StrokesOfWordsAsLetters(t);
  CapitalStrokesInWords(t);
  if (t.GetLength() > 1 && t.FindOneOf("234567890") >= 0) {
    t.Replace('O', '0');
    t.Replace('l', '1');
    t.Replace('I', '1');
  }
  ZerosOfNumbers(t);
  if (t.Find('l') >= 0 && t.GetLength() >= 2 && t.FindOneOf("qwertyuiopkjhgfdsazxcvbnm") < 0 && t.Find("ll") < 0)
    t.Replace('l', 'I');
  if (w.NearMissTaken.GetLength() != t.GetLength() || w.NearMissTaken.Find('1') < 0) w.NearMissTaken = CString();
  if (HasLetter(t) || t.FindOneOf("%&?!/=();:-_") >= 0) m_words.push_back(w);
}

void COCR::SortWords() {
  m_words.sort([](const COCRInfo& a, const COCRInfo& b) {
    if (a.sLine != b.sLine) return a.sLine < b.sLine;
    return a.Rect.left < b.Rect.left;
  });
  bool first = true;
  int previous = 0;
  for (const COCRInfo& w : m_words) {
    if (first || w.Line != previous) {
      CLineResults line;
      line.rect = w.Rect;
      m_lineResults.push_back(line);
    }
    m_lineResults.back().words.push_back(w);
    previous = w.Line;
    first = false;
  }
}

const CLineInfo* COCR::getLine(int line) const {
  for (const CLineInfo& L : m_lines)
    if (L.nLine == line) return &L;
  return nullptr;
}

int COCR::GetYPos(int line) const {
  const CLineInfo* L = getLine(line);
  return L ? L->GetAnchorPoint().y : -1;
}

int COCR::CheckCharHeight(int line) const {
  const CLineInfo* L = getLine(line);
  return L ? L->GetLineHeight() : 0;
}

int COCR::GetYPos(const COCRInfo& c) const {
  const CLineInfo* L = getLine(c.Line);
  return L ? L->GetAnchorPoint().y : c.Rect.top;
}

int COCR::CheckCharHeight(const COCRInfo& c) const {
  const CLineInfo* L = getLine(c.Line);
  return L ? L->GetLineHeight() : c.Rect.Height();
}
