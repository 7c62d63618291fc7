/*
 * Gives a recognised character or joined word its starting state, comparison, text dump and
 * placement tests. COCR::SplitInLines asks theSameLine of each known line and falls back to
 * posAphostrophe where that fails, so these thresholds decide which line a character joins.
 * Neither test changes the object.
 */
#include "recognition/ocr/COCRInfo.h"

#include <algorithm>

#include <sstream>

const char COCRInfo::REJECTED = '*';

// Starts out rejected, so a result COCR::RecognizeAgain resets stays bad when there is no image.
COCRInfo::COCRInfo()
    : Rect(0, 0, 0, 0), Recognized("*"), Group(-1), Margin(1.0), Line(0), sLine(0), iItalic(0), countBlack(0), Umlaut(-1),
      bInserted(false), LettersRight(0) {}

bool COCRInfo::operator==(const COCRInfo& o) const {
  return Group == o.Group && Line == o.Line && countBlack == o.countBlack && Rect.EqualRect(&o.Rect) &&
         Recognized == o.Recognized;
}

// Strictly more than half: two italic letters in a word of four are not enough.
bool COCRInfo::isItalic() const { return static_cast<double>(iItalic) > Recognized.GetLength() / 2.0; }

void COCRInfo::toString(CString& out, int indent) const {
  std::ostringstream text;
  auto line = [&](const char* label) -> std::ostream& {
    for (int i = 0; i < indent; ++i) text << '\t';
    return text << label;
  };
  // The box in the recognition library's rectangle form: "[x y width height]".
  line("Rect: ") << '[' << Rect.left << ' ' << Rect.top << ' ' << Rect.Width() << ' ' << Rect.Height() << "]\n";
  line("Recognized: ") << static_cast<LPCSTR>(Recognized) << '\n';
  line("Alternative: ") << static_cast<LPCSTR>(Alternative) << '\n';
  line("Group: ") << Group << '\n';
  line("Line: ") << Line << '\n';
  line("sLine: ") << sLine << '\n';
  line("iItalic: ") << iItalic << '\n';
  line("countBlack: ") << countBlack << '\n';
  line("Umlaut: ") << Umlaut << '\n';
  line("bInserted: ") << (bInserted ? "true" : "false") << '\n';
  out += text.str().c_str();
}

bool COCRInfo::theSameLine(const CRect& R, int avgH, const COCRInfo& last) const {
  if (R.right - Rect.right > 2 && Recognized.FindOneOf(",.") < 0 && last.IsBad()) return false;
  int h = Rect.Height();
  int t = static_cast<int>(0.35 * std::min(h, R.Height()));
  // Must come before the division by h.
  if (h == 0) return false;
  double q = static_cast<double>(avgH) / h;
  if ((q < 0.5 || q > 2.0) && Rect.left - R.right > 40 && Recognized.FindOneOf("-_,.") < 0 &&
      last.Recognized.FindOneOf("-_,.") < 0)
    return false;
  // Dashes and stops barely reach the letters' rows: a mark 4 rows tall goes from t = 1 to -2, so
  // it may lie two rows outside R.
  if (last.Recognized.FindOneOf("-_,.\"") >= 0 || Recognized.FindOneOf("-_,.\"") >= 0) t -= 3;
  return R.bottom >= Rect.top + t && R.top <= Rect.bottom - t;
}

bool COCRInfo::posAphostrophe(const CRect& R) const {
  int h = Rect.Height();
  if (!(Rect.right > R.right && Rect.top < R.top && R.top <= Rect.bottom && 0.75 * R.Height() > h)) return false;
  // Above 19 rows, the mark must also start less than twice its width after R.
  return h <= 19 || Rect.left - R.right < 2 * Rect.Width();
}
