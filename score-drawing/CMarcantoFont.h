// CMarcantoFont: draws every musical symbol as one character of the music
// font "Marcanto11", and the score's fixed texts (tempo words, dynamics,
// octave-line labels, "To Coda", chord names, tablature numbers) in text
// fonts.
//
// It keeps twenty fonts, one per font kind, each made on first use at the
// size the bound staff space, text unit and zoom call for, and selected into
// the bound device context before drawing. Kinds 0, 1, 17 and 19 are the
// music font (character set 2, drawn byte by byte); the others are text
// fonts, some of them taken from the document's preferences.
//
// Contract: nothing draws and nothing is selected until Use has bound a
// device context. x and y are device coordinates; S is the bound staff space.
// The glyph table (Glyph) maps a glyph index 0 to 143 to its character code;
// every symbol is drawn as a one-character string of that code.
#pragma once

#include "framework/drawing/CFont.h"
#include "framework/foundation/CString.h"

class CDC;
class IPropertiesOwner;

class CMarcantoFont {
 public:
  enum { kKinds = 20, kGlyphs = 144 };

  // Twenty empty fonts; staff space, chord unit and zoom -1; unbound.
  CMarcantoFont();
  virtual ~CMarcantoFont();
  CMarcantoFont(const CMarcantoFont&) = delete;
  CMarcantoFont& operator=(const CMarcantoFont&) = delete;

  // The character code of glyph index `index`; 0 outside the table.
  static unsigned char Glyph(int index);
  // True when the music font resolves to an installed face (the application
  // folder's fonts or the system's). Without it every symbol would be drawn
  // as a letter of a text font: a program that draws music refuses to.
  static bool IsInstalled();
  // The face name the music font is requested by.
  static const char* FaceName();
  // The letters a dynamic mark of kind n is drawn with ("ppp" for 3 to "fp"
  // for 15); null for a kind that draws nothing.
  static const char* DynaSymbolLetters(int n);
  // The height of the font a chord name is drawn in (the chord text kind),
  // in layout units, at a chord size of sizePercent: the chord unit of zoom
  // 100 scaled as the font is made, so that it holds at every zoom.
  // The height of the bar numbers' font (the document's size percent of its
  // text unit, the reference line distance), in the unit's units.
  static int BarNumberHeight(int sizePercent, int textUnit) { return sizePercent * (textUnit * 120 / 75) / 100; }
  static int ChordNameHeight(int sizePercent);

  // Binds the device context and the size units. When any of them differs
  // from the bound ones (the zoom compared as an integer) every font is
  // dropped and the new values kept; a fractional zoom therefore re-creates
  // the fonts on every call. A bound device context gets a transparent
  // background and baseline-left alignment. The zoom (a percentage of layout
  // units, 0.82 for a 75-dpi screen at true size) sets the chord unit
  // C = trunc(zoom x 20 / 3) of the chord-name kinds.
  void Use(CDC* dc, int staffSpace, int textUnit, double zoomPercent);
  // Drops all twenty fonts.
  void Reset();
  // Makes the kind's font exist and selects it into the bound device context.
  void SelectFont(int kind);
  // The height the kind's font was last made with (0 before).
  int GetFontHeight(int kind) const;

  // The document whose preferences give the text fonts (may be null).
  void SetFontDocument(IPropertiesOwner* documentProperties) { m_pDocProps = documentProperties; }
  CDC* GetFontDC() const { return m_pFontDC; }
  int GetStaffSpace() const { return m_nStaffSpace; }

  // ---- Symbols (kind 0 unless said otherwise)
  // type 1 treble, 2 bass, 4 C, 10 percussion, 11 tablature ("TAB" in kind 2).
  void DrawClef(int clefType, bool small, int x, int y);
  // type 1 to 5 a notehead shape; any other: hollow or filled.
  void DrawNoteHead(int x, int y, int noteHeadType, bool right, bool hollow, int width);
  // d: duration code (1 breve, 2 whole).
  void DrawWholeNote(int x, int y, int duration, bool right);
  void DrawGraceNoteHead(int x, int y, bool right, int width);
  void DrawNoteFlag(int x, int y, int flags, bool stemDown);
  void DrawGraceNoteFlag(int x, int y, int flags, bool stemDown);
  void DrawTremolo(int x, int y, int strokes, bool below);
  void DrawRest(int x, int y, int duration);
  void DrawAccidental(int x, int y, int code, bool right);
  void DrawGraceAccidental(int x, int y, int code, bool right);
  void DrawDot(int x, int y);
  void DrawTimeSignature(int x, int y, int top, int bottom);
  void DrawArticulationSign(int x, int y, int code, bool above);
  void DrawTrillSymbol(int x, int y, int accidental);
  void DrawTrillWave(int x, int y, int length);
  void DrawArpeggio(int x, int top, int bottom, bool arrow);
  void DrawBrace(bool upper, int x, int y);
  void DrawMultiMeasureRestSymbol(int x, int y);
  void DrawRepeatLastMeasureSymbol(int x, int y);
  void DrawRehearsalSymbol(int x, int y, int n, bool second);
  void DrawPedalSymbol(int x, int y, int n);
  void DrawBreathSymbol(int x, int y);
  void DrawSegno(int x, int y);
  void DrawCoda(int x, int y);
  void DrawToCoda(int x, int y);
  void DrawTempoMark(int x, int y, int duration, int dots, int bpm);

  // ---- Texts
  void DrawTempoSymbol(int x, int y, int n);
  void DrawTempoSymbolUncommon(int x, int y, const CString& text);
  // t: 3 accel., 4 decel., 9 rit.
  void DrawAccelerandoSymbol(int x, int y, int t);
  void DrawDynaSymbol(int x, int y, int n);
  void DrawDynaSymbolUncommon(int x, int y, const CString& text);
  void DrawCrescendoSymbol(int x, int y, bool crescendo);
  void DrawAll8Symbol(int x, int y, bool above);
  void DrawExpression(int x, int y, const CString& text);
  void DrawLeftAlignedText(int x, int y, int kind, const char* text);
  void DrawRightAlignedText(int x, int y, int kind, const char* text);
  void DrawCenteredText(int x, int y, int kind, const char* text);
  void DrawTopCenteredText(int x, int y, int kind, const char* text);
  void DrawTabulatureText(int x, int y, const CString& text, int halo);
  void DrawTabulatureNumber(int x, int y, int number, int halo);
  // A chord name, its "b" and "#" drawn as raised flat and sharp glyphs,
  // centred on x.
  void DrawGuchLabel(int x, int y, CString label, bool small);

 protected:
  // Draws one glyph of the table in the selected font.
  void DrawGlyph(int x, int y, int index);
  void DrawString(int x, int y, const char* text, int count);
  void SetAlign(unsigned int align);
  // The kind drawn in place of `kind` when there is no document.
  int EffectiveKind(int kind) const;
  // Fills the font record of a kind; returns its height.
  int MakeLogFont(int kind, LOGFONT& lf) const;

  CFont m_fonts[kKinds];
  bool m_bCreated[kKinds];
  int m_nHeights[kKinds];
  int m_nStaffSpace;  // S, device units; -1 unbound
  int m_nTextUnit;    // T
  int m_nChordUnit;   // C = trunc(zoom x 20 / 3); -1 unbound
  int m_nZoom;        // the zoom percentage as an integer; -1 unbound
  CDC* m_pFontDC;     // not owned; null until bound
  IPropertiesOwner* m_pDocProps;  // not owned
};
