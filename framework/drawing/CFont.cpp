#include "framework/drawing/CFont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/TextEncoding.h"

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

namespace {

// How many measured widths a thread keeps (see MeasureText).
const size_t kMeasuredWidthsKept = 8192;

void copyFace(LOGFONT& lf, LPCSTR face) {
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  if (face != nullptr) {
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  }
}

// The code points of a symbol font's glyph run: the bytes themselves.
std::u32string byteCodes(const char* text, int count) {
  std::u32string codes;
  codes.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    codes.push_back(char32_t(static_cast<unsigned char>(text[i])));
  }
  return codes;
}

// Byte offsets at which the characters of an 8-bit text end: UTF-8 sequences
// when the text reads as UTF-8, single bytes otherwise (the application's
// 8-bit encoding).
std::vector<int> characterEnds(const char* text, int count) {
  std::vector<int> ends;
  bool utf8 = plat::IsValidUtf8(text, size_t(count));
  for (int i = 0; i < count;) {
    int length = 1;
    if (utf8) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    i += length;
    ends.push_back(i < count ? i : count);
  }
  return ends;
}

}  // namespace

CFont::CFont() { std::memset(&m_logFont, 0, sizeof m_logFont); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                       BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  m_logFont.lfHeight = nHeight;
  m_logFont.lfWidth = nWidth;
  m_logFont.lfEscapement = nEscapement;
  m_logFont.lfOrientation = nOrientation;
  m_logFont.lfWeight = nWeight;
  m_logFont.lfItalic = bItalic;
  m_logFont.lfUnderline = bUnderline;
  m_logFont.lfStrikeOut = cStrikeOut;
  m_logFont.lfCharSet = nCharSet;
  m_logFont.lfOutPrecision = nOutPrecision;
  m_logFont.lfClipPrecision = nClipPrecision;
  m_logFont.lfQuality = nQuality;
  m_logFont.lfPitchAndFamily = nPitchAndFamily;
  copyFace(m_logFont, lpszFacename);
  return Attach(this);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
  if (lpLogFont == nullptr) {
    return FALSE;
  }
  m_logFont = *lpLogFont;
  m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  return Attach(this);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = nPointSize;
  lf.lfCharSet = DEFAULT_CHARSET;
  copyFace(lf, lpszFaceName);
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC*) {
  if (lpLogFont == nullptr) {
    return FALSE;
  }
  m_logFont = *lpLogFont;
  m_logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  // Tenths of a point at 100 pixels per inch: a negative character height.
  m_logFont.lfHeight = LONG(std::trunc(double(lpLogFont->lfHeight) / -7.2));
  return Attach(this);
}

BOOL CFont::CreateStockObject(int nIndex) {
  if (nIndex != ANSI_VAR_FONT && nIndex != DEFAULT_GUI_FONT) {
    return CGdiObject::CreateStockObject(nIndex);
  }
  std::memset(&m_logFont, 0, sizeof m_logFont);
  m_logFont.lfHeight = -10;
  copyFace(m_logFont, "Arial");
  return TRUE;
}

int CFont::GetObject(int nCount, LPVOID lpObject) {
  if (lpObject == nullptr) {
    return int(sizeof(LOGFONT));
  }
  if (nCount < int(sizeof(LOGFONT))) {
    return 0;
  }
  std::memcpy(lpObject, &m_logFont, sizeof(LOGFONT));
  return 1;
}

int CFont::GetLogFont(LOGFONT* pLogFont) {
  if (pLogFont != nullptr) {
    *pLogFont = m_logFont;
  }
  return 1;
}

float CFont::GetHorizontalScale() const {
  int third = std::abs(m_logFont.lfHeight / 3);
  if (m_logFont.lfWidth == 0 || third == 0) {
    return 1.0f;
  }
  return float(m_logFont.lfWidth) / float(third);
}

void CFont::Apply(plat::TextStyle& style, COLORREF crColor) const {
  std::optional<plat::FontFace> face = plat::FindFontFace(m_logFont.lfFaceName);
  style.family = face ? face->family : std::string();
  style.bold = m_logFont.lfWeight > FW_NORMAL || (face && face->bold);
  style.italic = m_logFont.lfItalic != 0 || (face && face->italic);
  style.underline = m_logFont.lfUnderline != 0;
  style.size = std::abs(double(m_logFont.lfHeight));
  style.color = plat::Color{GetRValue(crColor) / 255.0, GetGValue(crColor) / 255.0,
                            GetBValue(crColor) / 255.0, 1.0};
}

CString CFont::GenerateFontName(LPCSTR face, bool italic, bool bold) {
  CString name(face);
  if (bold && italic) {
    name += " Bold Italic";
  } else if (italic) {
    name += " Italic";
  } else if (bold) {
    name += " Bold";
  }
  return name;
}

plat::FontFace CFont::TrySelectFont(LPCSTR face, bool italic, bool bold, bool symbol) {
  CString styled = GenerateFontName(face, italic, bold);
  if (auto found = plat::FindFontFace(std::string(styled))) {
    return *found;
  }
  if (!symbol && face != nullptr) {
    if (auto found = plat::FindFontFace(face)) {
      return *found;
    }
  }
  // A symbol font has one face: asked for a style it lacks, it is drawn in
  // that face when the name is an installed family (never a synthesised
  // style: its glyphs are placed to the pixel).
  if (symbol && face != nullptr && (italic || bold)) {
    std::string family = plat::ResolveFontFamily(face);
    if (!family.empty()) {
      return plat::FontFace{family, false, false};
    }
  }
  if (auto geneva = plat::FindFontFace("Geneva")) {
    return *geneva;
  }
  return plat::FontFace{plat::DefaultFontFamily(), false, false};
}

plat::FontFace CFont::SelectedFace() const {
  return TrySelectFont(m_logFont.lfFaceName, m_logFont.lfItalic != 0,
                       m_logFont.lfWeight > FW_NORMAL, IsSymbolFont());
}

int CFont::MeasureText(HDC, const char* text, int count) const {
  if (text == nullptr || count <= 0) {
    return 0;
  }
  if (IsSymbolFont()) {
    double width = plat::MeasureGlyphRun(SelectedFace(), std::abs(double(m_logFont.lfHeight)),
                                         byteCodes(text, count));
    return int(std::fabs(width * GetHorizontalScale()));
  }
  // A drawing measures the same texts again at every paint (centred
  // syllables, right-aligned numbers), and shaping a text costs as much as
  // drawing it: the widths are kept by what decides them, the face, weight,
  // slant, underline and height with the text's bytes. The fonts do not
  // change once registered. Kept per thread, as the measuring context is,
  // and forgotten all at once when many have gathered.
  std::string key(m_logFont.lfFaceName, strnlen(m_logFont.lfFaceName, LF_FACESIZE));
  const long fields[] = {long(m_logFont.lfWeight), long(m_logFont.lfItalic), long(m_logFont.lfUnderline),
                         long(m_logFont.lfHeight)};
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(fields), sizeof fields);
  key.append(text, size_t(count));
  thread_local std::unordered_map<std::string, int> widths;
  if (auto known = widths.find(key); known != widths.end()) {
    return known->second;
  }
  std::string utf8;
  if (!plat::ToUtf8WithFallback(text, size_t(count), utf8)) {
    return 0;
  }
  plat::TextStyle style;
  Apply(style, 0);
  const int width = int(std::lround(plat::MeasureText(style, utf8)));
  if (widths.size() >= kMeasuredWidthsKept) {
    widths.clear();
  }
  widths.emplace(std::move(key), width);
  return width;
}

int CFont::CalculateNumLettersInWidth(HDC, const char* text, int count, int width) const {
  if (text == nullptr || count <= 0) {
    return 0;
  }
  if (IsSymbolFont()) {
    std::vector<double> advances;
    plat::MeasureGlyphRun(SelectedFace(), std::abs(double(m_logFont.lfHeight)),
                          byteCodes(text, count), &advances);
    double total = 0;
    for (int n = 0; n < int(advances.size()); ++n) {
      total += advances[size_t(n)];
      if (total > width) {
        return n;
      }
    }
    return count;
  }
  std::string utf8;
  if (!plat::ToUtf8WithFallback(text, size_t(count), utf8)) {
    return 0;
  }
  plat::TextStyle style;
  Apply(style, 0);
  std::vector<double> prefixes = plat::MeasureTextPrefixes(style, utf8);
  std::vector<int> ends = characterEnds(text, count);
  int fit = 0;
  for (size_t k = 1; k < prefixes.size() && k <= ends.size(); ++k) {
    if (prefixes[k] > width) {
      break;
    }
    fit = ends[k - 1];
  }
  return fit;
}

int EnumFontFamiliesExA(HDC, LPLOGFONT, FONTENUMPROCA lpProc, LPARAM lParam, DWORD) {
  if (lpProc == nullptr) {
    return 0;
  }
  int result = 0;
  for (const std::string& family : plat::InstalledFontFamilies()) {
    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    copyFace(lf, family.c_str());
    result = lpProc(&lf, nullptr, 0, lParam);
    if (result == 0) {
      break;
    }
  }
  return result;
}

int EnumFontFamiliesExW(HDC, void*, void*, LPARAM, DWORD) { return 0; }
