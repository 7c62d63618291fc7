// The text functions of the device context: drawing with Win32 alignment, in
// rectangles with DrawText formats, clipped, and measuring.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextEncoding.h"

namespace {

// lfOrientation counts tenths of a degree, so 900 becomes 900 * pi / 1800 = pi / 2, a quarter
// turn.
double orientation(const LOGFONT& lf) { return lf.lfOrientation * std::numbers::pi / 1800.0; }

// The length of a text: up to its terminator, never more than count bytes
// (all of it for a negative count).
int textLength(const char* text, int count) {
  if (text == nullptr) {
    return 0;
  }
  if (count < 0) {
    return int(std::strlen(text));
  }
  // strnlen stops at count bytes, so a buffer with no terminator is not read past its end.
  return int(strnlen(text, size_t(count)));
}

// The lines of a text broken to fit a width: at line breaks, and between
// words where a line would grow wider. A word wider than the width keeps a
// line of its own.
template <typename Measure>
std::vector<std::string> wrapLines(const std::string& text, int width, Measure measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that an empty text still gives one empty line, and a text ending in a break
  // gives an empty last line: "a\n" becomes "a" and "".
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
    std::string line;
    size_t pos = 0;
    while (pos <= paragraph.size()) {
      size_t space = paragraph.find(' ', pos);
      std::string word =
          paragraph.substr(pos, space == std::string::npos ? space : space - pos);
      // A second space in a row yields an empty word, which keeps the double space inside a line.
      // At the start of a line the empty word adds nothing, so leading spaces disappear.
      std::string candidate = line.empty() ? word : line + " " + word;
      // An empty line takes its word unmeasured. Without that, a word wider than width would push
      // an empty line ahead of itself.
      if (line.empty() || measure(candidate) <= width) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
      if (space == std::string::npos) {
        break;
      }
      pos = space + 1;
    }
    lines.push_back(line);
    if (end == std::string::npos) {
      break;
    }
    // A carriage return with its line feed is one break, so both bytes are skipped together;
    // otherwise each such pair would add an empty line.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace

// x and y are the baseline's starting point with the viewport origin already added by the callers.
// hscale applies to laid-out text only; a symbol font takes its own horizontal scale instead.
void CDC::DrawTextAt(const char* text, int length, int x, int y, double hscale) {
  if (m_hDC == nullptr || m_pFont == nullptr || text == nullptr || length <= 0) {
    return;
  }
  const LOGFONT& lf = m_pFont->m_logFont;
  plat::GraphicsContext& gc = *Context();
  if (m_pFont->IsSymbolFont()) {
    // Byte for byte in the font's own glyphs, stretched by the font's scale.
    std::u32string codes;
    for (int i = 0; i < length; ++i) {
      // The cast to unsigned char keeps bytes above 127 in range: where char is signed, 0xB7 would
      // otherwise become 0xFFFFFFB7.
      codes.push_back(char32_t(static_cast<unsigned char>(text[i])));
    }
    plat::Color colour{GetRValue(m_crTextColor) / 255.0, GetGValue(m_crTextColor) / 255.0,
                       GetBValue(m_crTextColor) / 255.0, 1.0};
    plat::DrawGlyphRun(gc, m_pFont->SelectedFace(), std::abs(double(lf.lfHeight)), codes, x, y,
                       m_pFont->GetHorizontalScale(), orientation(lf), colour);
    return;
  }
  std::string utf8;
  // Text that cannot be converted is not drawn, and the callers are not told.
  if (!plat::ToUtf8WithFallback(text, size_t(length), utf8)) {
    return;
  }
  plat::TextStyle style;
  m_pFont->Apply(style, m_crTextColor);
  plat::DrawText(gc, style, utf8, x, y, hscale, orientation(lf));
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount) {
  if (m_pFont == nullptr || lpszString == nullptr || nCount <= 0) {
    return TRUE;
  }
  const LOGFONT& lf = m_pFont->m_logFont;
  int X = x + m_ptViewportOrg.x;
  int Y = y + m_ptViewportOrg.y;
  // TA_RIGHT is 2 and TA_CENTER is 6, so they share a bit. The masked value has to be compared
  // whole, since testing the bit of TA_RIGHT would also match centred text.
  UINT horizontal = m_nTextAlign & 6;
  // The text's width matters only to a font of fixed letter width and to
  // centred or right-aligned text; measuring costs as much as drawing, so
  // left-aligned text of a natural width is drawn unmeasured.
  const bool needsWidth = lf.lfWidth != 0 || horizontal == TA_CENTER || horizontal == TA_RIGHT;
  int w = needsWidth ? m_pFont->MeasureText(m_hDC, lpszString, nCount) : 0;
  double scale = 1.0;
  // The scale brings the average advance per byte to lfWidth: 5 bytes measuring 40 average 8, so
  // an lfWidth of 10 gives 1.25. The test on w avoids dividing by a zero average.
  if (lf.lfWidth != 0 && w > 0) {
    scale = lf.lfWidth / (double(w) / nCount);
  }
  int h = std::abs(lf.lfHeight);
  int quarter = std::abs(lf.lfHeight / 4);
  // The mask keeps the vertical bits: TA_TOP is 0, TA_BOTTOM 8 and TA_BASELINE 24. Baseline
  // alignment matches no branch below, because the position passed to DrawTextAt is already a
  // baseline.
  UINT vertical = m_nTextAlign & 24;
  // Only an orientation of exactly 900 swaps the axes; text at other angles is shifted as if it
  // were horizontal.
  if (lf.lfOrientation == 900) {
    // Text running upwards: the alignments act on the other axis.
    if (horizontal == TA_CENTER) {
      // y grows downwards and the text climbs from its start, so centring moves the start down by
      // half the width.
      Y = int(Y + w * scale / 2);
    } else if (horizontal == TA_RIGHT) {
      Y = int(Y + w * scale);
    }
    if (vertical == TA_TOP) {
      X = int(X + h * scale);
    } else if (vertical == TA_BOTTOM) {
      X = int(X - quarter * scale);
    }
  } else {
    if (horizontal == TA_CENTER) {
      X = int(X - w * scale / 2);
    } else if (horizontal == TA_RIGHT) {
      X = int(X - w * scale);
    }
    // Top alignment puts the baseline a full height below y, bottom alignment a quarter height
    // above it. With lfHeight -16, scale 1 and y 100, the baselines are 116 and 96.
    if (vertical == TA_TOP) {
      Y = int(Y + h * scale);
    } else if (vertical == TA_BOTTOM) {
      Y = int(Y - quarter * scale);
    }
  }
  DrawTextAt(lpszString, nCount, X, Y, scale);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
  return TextOut(x, y, str.GetString(), str.GetLength());
}

// The text height is returned only for DT_CALCRECT; a call that draws returns 0. Null arguments or
// a missing font leave the rectangle untouched.
int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
  if (lpszString == nullptr || m_pFont == nullptr || lpRect == nullptr) {
    return 0;
  }
  int length = textLength(lpszString, nCount);
  std::string text(lpszString, size_t(length));
  const LOGFONT& lf = m_pFont->m_logFont;
  int h = std::abs(lf.lfHeight);
  auto measure = [&](const std::string& s) {
    return m_pFont->MeasureText(m_hDC, s.data(), int(s.size()));
  };

  std::vector<std::string> lines;
  // DT_SINGLELINE wins over DT_WORDBREAK. Without wrapping the text stays one entry, line breaks
  // included, and counts as a single line in the steps below.
  if ((nFormat & DT_WORDBREAK) && !(nFormat & DT_SINGLELINE)) {
    lines = wrapLines(text, lpRect->right - lpRect->left, measure);
  } else {
    lines.push_back(text);
  }

  if (nFormat & DT_CALCRECT) {
    // Measure only: the rectangle takes the text's size.
    int widest = 0;
    for (const std::string& line : lines) {
      widest = std::max(widest, measure(line));
    }
    // Left and top stay, while right and bottom are overwritten: three lines at lfHeight -12 give
    // a height of 36. The return comes before any clipping or drawing.
    lpRect->right = lpRect->left + widest;
    lpRect->bottom = lpRect->top + h * int(lines.size());
    return h * int(lines.size());
  }

  CRect r(lpRect);
  // The offset goes on the copy r, so the caller's rectangle keeps its logical coordinates.
  r.OffsetRect(m_ptViewportOrg.x, m_ptViewportOrg.y);
  if (lines.size() == 1 && (nFormat & DT_END_ELLIPSIS) && r.Width() < measure(text)) {
    // The dots' width is set aside first: in a rectangle 100 wide with dots of 12, the text gets
    // 88. If even the dots do not fit, room is negative, no letters are kept and the dots stand
    // alone.
    int room = r.Width() - measure("...");
    // The count comes back in bytes and falls between characters, so substr cannot split a UTF-8
    // sequence.
    int n = m_pFont->CalculateNumLettersInWidth(m_hDC, text.data(), int(text.size()), room);
    lines[0] = text.substr(0, size_t(n)) + "...";
  }

  bool clip = !(nFormat & DT_NOCLIP);
  if (clip) {
    CRgn rgn;
    rgn.SetRectRgn(&r);
    MacApplyClipRgn(this, &rgn);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    int w = measure(lines[i]);
    int x = r.left;
    if (nFormat & DT_CENTER) {
      x = (r.left + r.right - w) / 2;
    } else if (nFormat & DT_RIGHT) {
      x = r.right - w;
    }
    // The first baseline lies three quarters of the height below the top and each later one a full
    // height further: 12, 28 and 44 for a height of 16 and top 0.
    int y = r.top + (3 * h) / 4 + int(i) * h;
    // Vertical placement applies to a lone line only; several lines stay hung from the top. From 0
    // to 40 with height 16, DT_VCENTER puts the baseline at 28 and DT_BOTTOM at 32.
    if (lines.size() == 1) {
      if (nFormat & DT_VCENTER) {
        y = (r.top + r.bottom + h) / 2;
      } else if (nFormat & DT_BOTTOM) {
        y = r.bottom - h / 2;
      }
    }
    DrawTextAt(lines[i].data(), int(lines[i].size()), x, y, 1.0);
  }
  if (clip) {
    // Puts the context's own clip back. A return added between the two calls would leave the
    // rectangle's clip in force for later drawing.
    MacApplyClipRgn(this, &m_clipRgn);
  }
  return 0;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
  return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

int CDC::DrawTextEx(LPSTR, int, LPRECT, UINT, LPDRAWTEXTPARAMS) { return 0; }

int CDC::DrawTextEx(const CString&, LPRECT, UINT, LPDRAWTEXTPARAMS) { return 0; }

// Of nOptions only ETO_CLIPPED is looked at. The letter distances and m_nTextAlign play no part,
// and the result is 0 in every case.
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str,
                     LPINT) {
  if (m_pFont == nullptr) {
    return 0;
  }
  int h = std::abs(m_pFont->m_logFont.lfHeight);
  CRect r;
  if (lpRect != nullptr) {
    r = *lpRect;
    r.OffsetRect(m_ptViewportOrg.x, m_ptViewportOrg.y);
  }
  bool clip = (nOptions & ETO_CLIPPED) && lpRect != nullptr;
  if (clip) {
    CRgn rgn;
    if (!m_clipRgn.m_bNullRegion) {
      // The intersection is made on a copy, because m_clipRgn itself must stay whole to be applied
      // again after drawing.
      rgn.CopyRgn(&m_clipRgn);
      rgn.MacIntersectWithRect(&r);
    } else {
      rgn.SetRectRgn(&r);
    }
    MacApplyClipRgn(this, &rgn);
  }
  // The baseline hangs from the rectangle's top; without one, from y.
  int baseline = (lpRect != nullptr ? r.top : y + m_ptViewportOrg.y) + h;
  // With the shifted rectangle's top at 20 and lfHeight -12 the baseline is 32. x comes from the
  // argument even when a rectangle is given.
  DrawTextAt(str.GetString(), str.GetLength(), x + m_ptViewportOrg.x, baseline,
             m_pFont->GetHorizontalScale());
  if (clip) {
    MacApplyClipRgn(this, &m_clipRgn);
  }
  return 0;
}

BOOL CDC::ExtTextOut(int, int, UINT, LPCRECT, LPCSTR, UINT, LPINT) { return 0; }

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  if (m_pFont == nullptr) {
    return CSize(0, 0);
  }
  // The height is the font's size, not a measurement, so an empty text has width 0 but still a
  // full row height.
  return CSize(m_pFont->MeasureText(m_hDC, lpszString, nCount),
               std::abs(m_pFont->m_logFont.lfHeight));
}

CSize CDC::GetTextExtent(const CString& str) const {
  return GetOutputTextExtent(str.GetString(), str.GetLength());
}

CSize CDC::GetOutputTextExtent(LPCSTR lpszString, int nCount) const {
  if (m_pFont == nullptr) {
    return CSize(0, 0);
  }
  return CSize(m_pFont->MeasureText(m_hDC, lpszString, nCount), m_pFont->m_logFont.lfHeight);
}

CSize CDC::GetOutputTextExtent(const CString& str) const {
  return GetOutputTextExtent(str.GetString(), str.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const {
  if (lpMetrics == nullptr || m_pFont == nullptr) {
    return FALSE;
  }
  const LOGFONT& lf = m_pFont->m_logFont;
  CString name = CFont::GenerateFontName(lf.lfFaceName, lf.lfItalic != 0, lf.lfWeight > FW_NORMAL);
  std::optional<plat::FontFace> face = plat::FindFontFace(std::string(name));
  plat::FontMetrics m;
  if (!face || !plat::GetFontMetrics(*face, &m)) {
    return FALSE;
  }
  // Sizes by the height's magnitude: fonts made from point sizes store it
  // negative, and callers add these values up as positive row heights.
  double f = std::abs(double(lf.lfHeight));
  // Fields not assigned below read as zero. On the FALSE returns above, the caller's record is
  // left as it was.
  std::memset(lpMetrics, 0, sizeof *lpMetrics);
  lpMetrics->tmHeight = std::abs(lf.lfHeight);
  // The face's metrics are fractions of the size: an ascent of 0.75 at height 16 gives 12. fabs
  // makes the result positive whichever sign the descent carries.
  lpMetrics->tmAscent = LONG(std::lround(std::fabs(m.ascent) * f));
  lpMetrics->tmDescent = LONG(std::lround(std::fabs(m.descent) * f));
  // Ascent 15 and descent 4 at height 16 leave 3; a face that fits within its height gives 0, not
  // a negative leading.
  lpMetrics->tmInternalLeading =
      std::max<LONG>(0, lpMetrics->tmAscent + lpMetrics->tmDescent - lpMetrics->tmHeight);
  lpMetrics->tmExternalLeading = LONG(std::lround(std::fabs(m.leading) * f));
  lpMetrics->tmAveCharWidth = LONG(std::lround(std::fabs(m.averageAdvance) * f));
  lpMetrics->tmMaxCharWidth = LONG(std::lround(std::fabs(m.maximumAdvance) * f));
  lpMetrics->tmWeight = lf.lfWeight;
  lpMetrics->tmItalic = lf.lfItalic;
  lpMetrics->tmUnderlined = lf.lfUnderline;
  lpMetrics->tmStruckOut = lf.lfStrikeOut;
  lpMetrics->tmPitchAndFamily = lf.lfPitchAndFamily;
  lpMetrics->tmCharSet = 0;
  return TRUE;
}

BOOL CDC::GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABC lpabc) const {
  if (m_pFont == nullptr || lpabc == nullptr) {
    return FALSE;
  }
  // lpabc needs room for nLastChar - nFirstChar + 1 records. A first character above the last
  // writes none and still answers TRUE.
  for (UINT c = nFirstChar; c <= nLastChar; ++c, ++lpabc) {
    char byte = char(c & 0xFF);
    lpabc->abcA = 0;
    // The whole advance goes into abcB with abcA and abcC zero, so the three still add up to the
    // character's width.
    lpabc->abcB = UINT(m_pFont->MeasureText(m_hDC, &byte, 1));
    lpabc->abcC = 0;
    // With nLastChar at the largest UINT, ++c would wrap to 0 and the loop condition would hold
    // for ever.
    if (c == 0xFFFFFFFFu) {
      break;
    }
  }
  return TRUE;
}

// The tab-stop functions compute nothing: (0, 0).
CSize CDC::TabbedTextOut(int, int, LPCSTR, int, int, LPINT, int) { return CSize(0, 0); }
CSize CDC::TabbedTextOut(int, int, const CString&, int, LPINT, int) { return CSize(0, 0); }
CSize CDC::GetTabbedTextExtent(LPCSTR, int, int, LPINT) const { return CSize(0, 0); }
CSize CDC::GetTabbedTextExtent(const CString&, int, LPINT) const { return CSize(0, 0); }
CSize CDC::GetOutputTabbedTextExtent(LPCSTR, int, int, LPINT) const { return CSize(0, 0); }
CSize CDC::GetOutputTabbedTextExtent(const CString&, int, LPINT) const { return CSize(0, 0); }

// From here on the functions answer a constant 0 and touch none of their arguments, so a caller's
// buffers keep their earlier contents.
BOOL CDC::GrayString(CBrush*, GRAYSTRINGPROC, LPARAM, int, int, int, int, int) { return 0; }
int CDC::GetTextFace(int, LPSTR) const { return 0; }
int CDC::GetTextFace(CString&) const { return 0; }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC) const { return 0; }
BOOL CDC::GetCharWidth(UINT, UINT, LPINT) const { return 0; }
BOOL CDC::GetCharWidth(UINT, UINT, float*) const { return 0; }
BOOL CDC::GetOutputCharWidth(UINT, UINT, LPINT) const { return 0; }
DWORD CDC::GetCharacterPlacement(LPCSTR, int, int, GCP_RESULTS*, DWORD) const { return 0; }
DWORD CDC::GetCharacterPlacement(CString&, int, GCP_RESULTS*, DWORD) const { return 0; }
UINT CDC::GetOutlineTextMetrics(UINT, OUTLINETEXTMETRIC*) const { return 0; }
BOOL CDC::GetCharABCWidths(UINT, UINT, LPABCFLOAT) const { return 0; }
DWORD CDC::GetFontData(DWORD, DWORD, LPVOID, DWORD) const { return 0; }
int CDC::GetKerningPairs(int, LPKERNINGPAIR) const { return 0; }
DWORD CDC::GetGlyphOutline(UINT, UINT, GLYPHMETRICS*, DWORD, LPVOID, const MAT2*) const {
  return 0;
}
