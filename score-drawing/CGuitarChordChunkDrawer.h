// CGuitarChordChunkDrawer: draws a guitar chord symbol: the fretboard grid
// (strings, fret lines and a thick nut), a dot on every fretted string, an
// open circle or a cross above open and muted strings, barre arcs, the
// starting-fret label ("%dfr.") and the chord name.
//
// Sizes: with unit mode 0 the size is in device units; with unit mode 1 it is
// multiplied by 28.346456692913385 (points per centimetre) first; any other
// mode makes every scaled size 0. Then Scale(v) = trunc(v x zoom / 100) and
// Scale_ceil rounds up. For size s: string spacing Scale(s x 0.18), fret
// spacing Scale(s x 0.2), mark radius Scale_ceil(s x 0.05), line width
// Scale_ceil(s x 0.005) (at least 1), nut Scale_ceil(s x 0.03), open-mark
// lift Scale_ceil(s x 0.12), circle drop Scale_ceil(s x 0.01).
//
// The chord's layout word (grid size byte, then position byte) holds the
// rows shown (bits 0-3), strings (4-7) and starting fret (8-11); a chord
// without rows or strings is drawn with 5 and 6, written back into it.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CDC;
class CGuitarChunkData;
class CMarcantoFont;

class CGuitarChordChunkDrawer {
 public:
  CGuitarChordChunkDrawer();
  CGuitarChordChunkDrawer(CGuitarChunkData* chord, CString name, LOGFONT font,
                          unsigned long colour);
  virtual ~CGuitarChordChunkDrawer();

  void SetUnitMode(int mode) { m_nUnitMode = mode; }
  int GetUnitMode() const { return m_nUnitMode; }

  // The grid centred horizontally on x with its last fret line at y. mode 0:
  // grid, marks and the name above; 1: grid and marks; 2: the name below.
  // stringXs and fretYs (when not null) receive each string's x and each
  // fret line's y, the nut first. flags: 8 the text in the drawer's own
  // colour, 0x80 in black (wins).
  void Draw(CDC* dc, CMarcantoFont* font, int x, int y, int size, double zoom, int* stringXs,
            int* fretYs, unsigned long gridColour, unsigned long markColour, unsigned long flags,
            int mode);
  // Mode 0 with the left-most string at x and the grid centred vertically on y.
  void DrawMidY(CDC* dc, CMarcantoFont* font, int x, int y, int size, double zoom, int* stringXs,
                int* fretYs, unsigned long gridColour, unsigned long markColour,
                unsigned long flags);
  // Mode 0 centred on (x, y) both ways.
  void DrawMid(CDC* dc, CMarcantoFont* font, int x, int y, int size, double zoom, int* stringXs,
               int* fretYs, unsigned long gridColour, unsigned long markColour,
               unsigned long flags);

  void DrawGuitarChordGrid(int* stringXs, int* fretYs);
  void DrawGuchO(int string);
  void DrawGuchOFilled(int string, int fret);
  void DrawGuchX(int string);
  void DrawArc(int firstString, int lastString, int fret);
  void DrawFretShift();
  // position 1: below the grid; otherwise above it.
  void DrawChordName(CMarcantoFont* font, int position, bool small);
  void DrawVertLine(int x, int y1, int y2, int width);
  void DrawHorzLine(int x1, int y, int x2, int width);
  int Scale(double value) const;
  int Scale_ceil(double value) const;
  int E_GetGlyphRect() const { return 0; }

  int GetStringSpacing() const { return Scale(m_nSize * 18 / 100.0); }
  int GetFretSpacing() const { return Scale(m_nSize * 20 / 100.0); }
  int GetX0() const { return m_nX0; }
  int GetY0() const { return m_nY0; }

 protected:
  int Rows() const;
  int Strings() const;
  int StartingFret() const;
  int LineWidth() const;
  // Applies the defaults of the layout word (5 rows, 6 strings).
  void ApplyDefaults();
  void Prepare(CDC* dc, double zoom, int size, unsigned long gridColour, unsigned long markColour,
               unsigned long flags);

  int m_nUnitMode;
  CGuitarChunkData* m_pChord;  // not owned
  CString m_strName;
  LOGFONT m_nameFont;
  unsigned long m_ownColour;
  CDC* m_pDC;  // during a drawing call
  double m_dZoom;
  int m_nSize;
  int m_nX0;  // the left-most string's x
  int m_nY0;  // the nut's y
  unsigned long m_gridColour;
  unsigned long m_markColour;
  unsigned long m_textColour;
};
