// CFont: the Win32 font object, a LOGFONT record and nothing else. Each time
// text is drawn or measured the record becomes a platform text style (for
// laid-out text, with other fonts standing in for missing characters) or a
// face for glyph runs (symbol fonts, character set 2, drawn byte by byte).
//
// Sizes: |lfHeight| is the size in pixels. The horizontal scale of a font is 1
// when lfWidth is 0, otherwise lfWidth against a third of the height.
#pragma once

#include "framework/drawing/CGdiObject.h"
#include "framework/foundation/CString.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextDrawing.h"

class CDC;

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)

 public:
  CFont();

  static CFont* FromHandle(HFONT hFont) { return reinterpret_cast<CFont*>(hFont); }
  // The handle, or null for a null object.
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
  operator CFont*() const { return static_cast<CFont*>(GetSafeHandle()); }

  // Every field as given (the face copied whole, at most 255 characters
  // kept); the font becomes its own handle.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                  BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                  LPCSTR lpszFacename);
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);  // FALSE for null
  // nPointSize in tenths of a point; the height becomes a negative pixel height
  // at 100 pixels per inch (120 gives -16). The device context is not used.
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
  // ANSI_VAR_FONT and DEFAULT_GUI_FONT: Arial, height -10, no handle.
  BOOL CreateStockObject(int nIndex) override;

  // The record's size (284) for a null buffer; 0 when nCount is smaller;
  // otherwise copies the record and answers 1.
  virtual int GetObject(int nCount, LPVOID lpObject);
  using CGdiObject::GetObject;
  int GetLogFont(LOGFONT* pLogFont);

  bool IsSymbolFont() const { return m_logFont.lfCharSet == SYMBOL_CHARSET; }
  float GetHorizontalScale() const;

  // The laid-out text style of the record in a colour: size |lfHeight|, bold
  // above weight 400, italic, underline; the face when an installed font
  // carries its name, else the default family.
  void Apply(plat::TextStyle& style, COLORREF crColor) const;

  // Width of count bytes of text in pixels on a context: a symbol font's
  // glyph run stretched by the horizontal scale (truncated), or the laid-out
  // width of the text read as UTF-8, else in the application's encoding
  // (rounded).
  int MeasureText(HDC hdc, const char* text, int count) const;
  // How many leading bytes of the text fit in width. Texts are cut between
  // characters only, never inside one.
  int CalculateNumLettersInWidth(HDC hdc, const char* text, int count, int width) const;

  // "Times" with bold and italic gives "Times Bold Italic".
  static CString GenerateFontName(LPCSTR face, bool italic, bool bold);
  // The face used for glyph runs: the styled name when a face carries it,
  // else the plain face, else Geneva's stand-in. A symbol font tries the
  // styled name, then the regular face of an installed family of that very
  // name (a symbol font has one face), before Geneva.
  static plat::FontFace TrySelectFont(LPCSTR face, bool italic, bool bold, bool symbol);
  plat::FontFace SelectedFace() const;

  LOGFONT m_logFont;
};

// Lists the installed font families: each as a zeroed record with the face
// name set, passed to the callback with null metrics and type 0 until the
// callback answers 0. The answer is the last callback's (0 when none ran).
int EnumFontFamiliesExA(HDC hdc, LPLOGFONT lpLogfont, FONTENUMPROCA lpProc, LPARAM lParam,
                        DWORD dwFlags);
// Wide-character fonts are not listed: 0.
int EnumFontFamiliesExW(HDC hdc, void* lpLogfont, void* lpProc, LPARAM lParam, DWORD dwFlags);
