#include "recognition/ocr/COCRInfo.h"

#include <string>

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
  const std::string tabs(indent > 0 ? indent : 0, '\t');
  auto line = [&](const char* label, const std::string& value) {
    out += (tabs + label + value + "\n").c_str();
  };
  // The box in the recognition library's rectangle form: "[x y width height]".
  line("Rect: ", "[" + std::to_string(Rect.left) + " " + std::to_string(Rect.top) + " " +
                     std::to_string(Rect.Width()) + " " + std::to_string(Rect.Height()) + "]");
  line("Recognized: ", static_cast<LPCSTR>(Recognized));
  line("Alternative: ", static_cast<LPCSTR>(Alternative));
  line("Group: ", std::to_string(Group));
  line("Line: ", std::to_string(Line));
  line("sLine: ", std::to_string(sLine));
  line("iItalic: ", std::to_string(iItalic));
  line("countBlack: ", std::to_string(countBlack));
  line("Umlaut: ", std::to_string(Umlaut));
  line("bInserted: ", bInserted ? "true" : "false");
}
