#include "recognition/ocr/COCRInfo.h"

#include <sstream>

const char COCRInfo::REJECTED = '*';

COCRInfo::COCRInfo()
    : Rect(0, 0, 0, 0), Recognized("*"), Group(-1), Line(0), sLine(0), iItalic(0), countBlack(0), Umlaut(-1),
      bInserted(false) {}

bool COCRInfo::operator==(const COCRInfo& o) const {
  return Group == o.Group && Line == o.Line && countBlack == o.countBlack && Rect.EqualRect(&o.Rect) &&
         Recognized == o.Recognized;
}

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
