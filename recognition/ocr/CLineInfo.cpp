#include "recognition/ocr/CLineInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "recognition/ocr/CSpecialChars.h"
#include "recognition/ocr/MyRound.h"

const char CLineInfo::REJECTED = COCRInfo::REJECTED;

namespace {

const char kBigLetters[] = "ABEFGHKMNRTY";
// The small letters whose tops stand at the small letters' height and
// whose capitals differ from them in shape, so that the tree's reading
// tells the two apart; and those whose capitals are the same shape larger
// ("o" and "O"), which the tree may read as either: the line learns the
// small letters' height from the first, and from the second as well only
// while it holds fewer than two of the first.
const char kSmallLetters[] = "aemnru";
const char kSmallShapes[] = "cosvwxz";
const char kDescenders[] = "qypjgJQ";

bool HasSpecial(const CString& text) {
  for (char c : CSpecialChars::ssymbol)
    if (c && text.Find(c) >= 0) return true;
  return false;
}

// Two running means, small and large, fed one value at a time: a value
// joins the nearer cluster, or starts a new one at its end while the two old
// ones merge. Letter heights ignore values of 7 or less and truncate their
// means to integers; gaps keep doubles.
void Feed(double& L, int& nL, double& H, int& nH, double v, bool heights) {
  auto mean = [&](double sum, int count) {
    double m = 1.0 / count * sum;
    return heights ? std::trunc(m) : m;
  };
  if (heights && v <= 7) return;
  if (H == 0) {
    H = v;
    nH += 1;
    return;
  }
  if (L == 0 && (heights || v != H)) {
    if (v > H) {
      L = H;
      H = v;
    } else {
      L = v;
    }
    nL += 1;
  }
  double d = H - L;
  auto joinLarge = [&] {
    H = mean(v + H * nH, nH + 1);
    nH += 1;
  };
  auto joinSmall = [&] {
    L = nL == 0 ? v : mean(v + L * nL, nL + 1);
    nL += 1;
  };
  if (v > H) {
    if (d > v - H) {
      joinLarge();
    } else {
      L = nL == 0 ? H : mean(H * nH + L * nL, nH + nL);
      nL = nH + nL;
      H = v;
      nH = 1;
    }
  } else if (v < L) {
    if (d > L - v) {
      joinSmall();
    } else {
      H = mean(H * nH + L * nL, nL + nH);
      nH = nH + nL;
      L = v;
      nL = 1;
    }
  } else if (v - L >= H - v) {
    joinLarge();
  } else {
    joinSmall();
  }
}

}  // namespace

CLineInfo::CLineInfo()
    : nLine(0), littleGapWidth(0), littleGapCount(0), hugeGapWidth(0), hugeGapCount(0), rcLine(0, 0, 0, 0),
      avgCharWidth(0), avgCharHeight(0), littleLetterHeight(0), hugeLetterHeight(0), littleLetterCount(0),
      hugeLetterCount(0), nChar(0), probBigLettersHeight(0), nBigLetters(0), probSmallLettersHeight(0),
      nSmallLetters(0), probSpecialCharsHeight(0), nSpecialChars(0), group(-1), xp(0), yp(0), xk(0), yk(0),
      AnchorPoint(-1, -1), nSureSmall(0), sureSmallHeight(0), nShapeSmall(0), shapeSmallHeight(0) {}

CLineInfo::CLineInfo(COCRInfo& c) : CLineInfo() {
  last = c;
  group = c.Group;
  rcLine = c.Rect;
  yp = c.Rect.bottom;
  if (c.Recognized.FindOneOf("* .,-_'") < 0 && c.IsPositive()) {
    avgCharHeight = c.Rect.Height();
    avgCharWidth = c.Rect.Width();
    nChar = 1;
    AnchorPoint = c.Rect.TopLeft();
    if (c.Recognized.FindOneOf(kDescenders) < 0) {
      xp = c.Rect.CenterPoint().x;
      yp = c.Rect.bottom;
    }
  }
  if (c.Recognized.FindOneOf(kBigLetters) >= 0) {
    nBigLetters = 1;
    probBigLettersHeight = c.Rect.Height();
  } else {
    FeedSmallLetter(c);
  }
}

void CLineInfo::FeedSmallLetter(const COCRInfo& c) {
  if (c.Recognized.FindOneOf(kSmallLetters) >= 0) {
    nSureSmall += 1;
    sureSmallHeight += c.Rect.Height();
  } else if (c.Recognized.FindOneOf(kSmallShapes) >= 0) {
    nShapeSmall += 1;
    shapeSmallHeight += c.Rect.Height();
  }
  const bool sure = nSureSmall >= 2;
  nSmallLetters = sure ? nSureSmall : nSureSmall + nShapeSmall;
  probSmallLettersHeight = sure ? sureSmallHeight : sureSmallHeight + shapeSmallHeight;
}

CLineInfo::CLineInfo(CRect& r) : CLineInfo() {
  rcLine = r;
  yp = r.bottom;
}

void CLineInfo::FeedHeight(int v) {
  double L = littleLetterHeight, H = hugeLetterHeight;
  Feed(L, littleLetterCount, H, hugeLetterCount, v, true);
  littleLetterHeight = static_cast<int>(L);
  hugeLetterHeight = static_cast<int>(H);
}

void CLineInfo::FeedGap(double v) { Feed(littleGapWidth, littleGapCount, hugeGapWidth, hugeGapCount, v, false); }

void CLineInfo::RecognizeComa(COCRInfo& c) {
  int cy = c.Rect.CenterPoint().y, mid = rcLine.CenterPoint().y;
  int h = c.Rect.Height(), w = c.Rect.Width();
  bool shape = w > 0 && static_cast<double>(h) / w >= 1.5 && 0.8 * avgCharHeight >= h;
  if (std::abs(cy - mid) > std::abs(cy - rcLine.top)) {
    if (shape) {
      c.Recognized = "'";
      c.Group = 1;
    }
  } else if (std::abs(cy - mid) > std::abs(cy - rcLine.bottom)) {
    if (shape) {
      c.Recognized = ",";
      c.Group = 1;
    }
  }
}

void CLineInfo::Update(COCRInfo& c) {
  if (group < 0) group = c.Group;
  RecognizeComa(c);
  c.Line = nLine;
  if (c.IsBad()) {
    if (c.Rect.top < rcLine.top && rcLine.top < c.Rect.bottom) rcLine.right = c.Rect.right;
    return;
  }
  last = c;
  const CString& text = c.Recognized;
  FeedLetterHeights(c);
  FeedBaseLine(c);
  int gap = c.Rect.left - rcLine.right;
  if (gap > 0) FeedGap(gap < 20 ? gap : 20);
  if (c.Rect.right > rcLine.right) rcLine.right = c.Rect.right;
  if (text.FindOneOf("iIl* .,-_'") < 0 && c.Rect.Height() > 4) {
    int n = nChar;
    avgCharHeight = (n * avgCharHeight + c.Rect.Height()) / (n + 1);
    avgCharWidth = (n * avgCharWidth + c.Rect.Width()) / (n + 1);
    // The line's rows follow its letters as a slanted line rises or falls,
    // but not a character no taller than them that shares less than half
    // of them, or whose foot stands in their upper half: a piece of a
    // broken letter read as a letter of its own (the loop of a "g" below
    // the base line, the top of a "J" beside the ascenders, the upper ring
    // of a "%" read "6", the top of an "e" read "c") would take the rows
    // off the line, and the next letter (the rest of the "%", the foot of
    // the "e") would start a line of its own.
    const int shared = std::min(rcLine.bottom, c.Rect.bottom) - std::max(rcLine.top, c.Rect.top);
    const bool footBelowTheMiddle = 2 * c.Rect.bottom > rcLine.top + rcLine.bottom;
    if (c.Rect.Height() > rcLine.Height() || (2 * shared >= rcLine.Height() && footBelowTheMiddle)) {
      rcLine.top = c.Rect.top;
      rcLine.bottom = c.Rect.bottom;
    }
    nChar += 1;
  }
  if (AnchorPoint.x < 0 && text.FindOneOf(" .,-_") < 0) AnchorPoint = c.Rect.TopLeft();
}

void CLineInfo::FeedBaseLine(const COCRInfo& c) {
  const CString& text = c.Recognized;
  if (text.FindOneOf("* .,-_'") >= 0 || HasSpecial(text) || text.FindOneOf(kDescenders) >= 0) return;
  if (xp != xk) {
    xk = c.Rect.CenterPoint().x;
    yk = c.Rect.bottom;
  } else {
    xp = c.Rect.CenterPoint().x;
    yp = c.Rect.bottom;
  }
}

void CLineInfo::RelearnBaseLine(const std::list<COCRInfo>& chars) {
  // Where both characters that drew the base line are still the line's,
  // the line stays as it was learned.
  auto kept = [&](int x, int y) {
    if (x == 0) return true;
    for (const COCRInfo& c : chars)
      if (c.Line == nLine && !c.IsBad() && c.Rect.CenterPoint().x == x && c.Rect.bottom == y) return true;
    return false;
  };
  if (kept(xp, yp) && kept(xk, yk)) return;
  CLineInfo learned;
  for (const COCRInfo& c : chars)
    if (c.Line == nLine && !c.IsBad()) learned.FeedBaseLine(c);
  if (learned.xp == 0 && learned.xk == 0) return;
  xp = learned.xp;
  yp = learned.yp;
  xk = learned.xk;
  yk = learned.yk;
}

void CLineInfo::FeedLetterHeights(const COCRInfo& c) {
  const CString& text = c.Recognized;
  if (text.FindOneOf("* .,-_'") < 0 && !HasSpecial(text)) FeedHeight(c.Rect.Height());
  if (text.FindOneOf(kBigLetters) >= 0) {
    nBigLetters += 1;
    probBigLettersHeight += c.Rect.Height();
  } else {
    FeedSmallLetter(c);
  }
}

void CLineInfo::RelearnLetterHeights(const std::list<COCRInfo>& chars) {
  littleLetterHeight = hugeLetterHeight = littleLetterCount = hugeLetterCount = 0;
  nBigLetters = probBigLettersHeight = nSmallLetters = probSmallLettersHeight = 0;
  nSureSmall = sureSmallHeight = nShapeSmall = shapeSmallHeight = 0;
  for (const COCRInfo& c : chars)
    if (c.Line == nLine && !c.IsBad()) FeedLetterHeights(c);
}

CPoint CLineInfo::GetAnchorPoint() const { return AnchorPoint.x < 0 ? rcLine.TopLeft() : AnchorPoint; }

int CLineInfo::GetLineHeight() const {
  if (nBigLetters > 0) {
    int m = probBigLettersHeight / nBigLetters;
    if (m < 2 * hugeLetterHeight) return my_round(m);
  }
  if (hugeLetterCount > 0 && hugeLetterHeight > 1.2 * littleLetterHeight) return my_round(hugeLetterHeight);
  return my_round(avgCharHeight * 1.029 + 0.2);
}

double CLineInfo::GetBase(int x) const {
  if (x == -1 || xk == xp) return yp;
  return yp + static_cast<double>((yk - yp) * (x - xp)) / (xk - xp);
}

bool CLineInfo::IsUnderLine(const COCRInfo& c) const {
  if (xk != 0) return c.Rect.bottom >= GetBase(c.Rect.CenterPoint().x) + 5;
  if (xp != 0) return c.Rect.bottom >= yp + 5;
  return std::abs(c.Rect.bottom - rcLine.bottom) >= 0.1 * c.Rect.Height();
}

bool CLineInfo::IsBigLetter(const COCRInfo& c) const {
  int h = c.Rect.Height();
  if (nBigLetters >= 5) return h >= 0.9 * probBigLettersHeight / nBigLetters;
  // Where the line has read both capitals and small letters, their mean
  // heights decide: one piece of a broken letter read as a small letter of
  // its own (the ball of a "c" read "x") is a cluster of its own, and the
  // small letters then stand nearer the large cluster. Where it has read no
  // capital clearly taller than its small letters (a piece read "Y"), a
  // letter of about their height is no capital.
  if (nSmallLetters >= 2) {
    const double small = static_cast<double>(probSmallLettersHeight) / nSmallLetters;
    if (nBigLetters >= 1) {
      const double big = static_cast<double>(probBigLettersHeight) / nBigLetters;
      if (big > 1.2 * small) return std::abs(h - big) < std::abs(h - small);
    }
    if (h <= 1.1 * small) return false;
  }
  if (hugeLetterHeight - littleLetterHeight > 0.2 * littleLetterHeight)
    return std::abs(h - hugeLetterHeight) < std::abs(h - littleLetterHeight);
  return nBigLetters >= 1;
}

CString CLineResults::getLineText() const {
  CString text;
  for (const COCRInfo& w : words) {
    text += w.Recognized;
    text += ' ';
  }
  return text;
}

bool CLineResults::IsItalic() const {
  size_t italic = 0;
  for (const COCRInfo& w : words) italic += w.isItalic();
  return italic * 2 > words.size();
}

CRect CLineResults::getLineRect() const {
  if (words.empty()) return rect;
  CRect r = words.front().Rect;
  for (const COCRInfo& w : words) r |= w.Rect;
  return r;
}

namespace {

// The recognition library's text forms of a rectangle and a point.
std::string LineRectText(const CRect& r) {
  std::ostringstream t;
  t << '[' << r.left << ' ' << r.top << ' ' << r.Width() << ' ' << r.Height() << ']';
  return t.str();
}

std::string LinePointText(const CPoint& p) {
  std::ostringstream t;
  t << '[' << p.x << ' ' << p.y << ']';
  return t.str();
}

}  // namespace

void CLineInfo::toString(CString& out, int indent) const {
  std::ostringstream text;
  text << std::setprecision(17);
  auto line = [&](const char* label) -> std::ostream& {
    for (int i = 0; i < indent; ++i) text << '\t';
    return text << label;
  };
  line("nLine: ") << nLine << '\n';
  line("littleGapWidth: ") << littleGapWidth << '\n';
  line("littleGapCount: ") << littleGapCount << '\n';
  line("hugeGapWidth: ") << hugeGapWidth << '\n';
  line("hugeGapCount: ") << hugeGapCount << '\n';
  line("rcLine: ") << LineRectText(rcLine) << '\n';
  line("avgCharWidth: ") << avgCharWidth << '\n';
  line("avgCharHeight: ") << avgCharHeight << '\n';
  line("littleLetterHeight: ") << littleLetterHeight << '\n';
  line("hugeLetterHeight: ") << hugeLetterHeight << '\n';
  line("nChar: ") << nChar << '\n';
  line("probBigLettersHeight: ") << probBigLettersHeight << '\n';
  line("nBigLetters: ") << nBigLetters << '\n';
  line("probSmallLettersHeight: ") << probSmallLettersHeight << '\n';
  line("nSmallLetters: ") << nSmallLetters << '\n';
  line("probSpecialCharsHeight: ") << probSpecialCharsHeight << '\n';
  line("nSpecialChars: ") << nSpecialChars << '\n';
  line("group: ") << group << '\n';
  line("xp: ") << xp << '\n';
  line("yp: ") << yp << '\n';
  line("xk: ") << xk << '\n';
  line("yk: ") << yk << '\n';
  line("AnchorPoint: ") << LinePointText(AnchorPoint) << '\n';
  out += text.str().c_str();
}

void CLineResults::toString(CString& out, int indent) const {
  CString text;
  for (int i = 0; i < indent; ++i) text += "\t";
  text += "Rect: ";
  text += LineRectText(rect).c_str();
  text += "\n";
  bool first = true;
  for (const COCRInfo& w : words) {
    if (!first) text += "\n";
    first = false;
    w.toString(text, indent + 1);
  }
  out += text;
}
