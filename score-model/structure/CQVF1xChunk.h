// CQVF1xChunk: one graphic element record of a staff in a file of the 1.x
// generation (versions 511 and below). Such a staff is a stream of records
// in page coordinates: a four-character type code, a slot count, flags, an
// anchor offset and (for most types) a rectangle, then fields of the type.
// The record reads itself from the loader, scaling every kept coordinate
// from file pixels to layout units (x 9144 / resolution), and answers the
// conversion's questions (duration, pitch, clef, barline style, ...).
//
// Every read goes through the loader's bounded reads: a record cut off by
// the end of the data reads zeros and leaves the loader marked.
#pragma once

#include <cstdint>

#include "framework/foundation/CString.h"
#include "framework/foundation/CRect.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

class CQVFLoader;
class CStemArticulation;

// A four-character type code of a 1.x record, as read (big-endian).
constexpr uint32_t QVF1xCode(const char (&s)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// The header of an element record: type code, slot count, flags (2: the
// element is hidden), the anchor's x offset and the rectangle, both in
// layout units.
struct tagEMFStdrChunkHdr2 {
  uint32_t type = 0;
  int slots = 0;
  int flags = 0;
  int anchorX = 0;
  RECT rect{0, 0, 0, 0};
};

// The fields of an element record, each 0 until its type reads it, and the
// four points of a slur or tie.
struct EMFChunkContents {
  struct Point {
    int x = 0;
    int y = 0;
  };
  int symbol = 0;
  int duration = 0;
  int dots = 0;
  int stemFlags = 0;
  int voice = 0;
  int articulation[6] = {0, 0, 0, 0, 0, 0};
  int step = 0;
  int accidental = 0;
  int code = 0;
  int count = 0;
  int numerator = 0;
  int denominator = 0;
  int altEnding = 0;
  int altCount = 0;
  int textRef = 0;
  int noteValue = 0;
  int tempo = 0;
  int durationProperty = 0;
  Point points[4];
};

class CQVF1xChunk {
 public:
  using Point = EMFChunkContents::Point;

  explicit CQVF1xChunk(CQVFLoader* loader) : m_pLoader(loader) {}

  // The header: type code, slot count, flags, anchor offset and (unless the
  // type ends in '~' or '^') the rectangle, coordinates scaled by the
  // resolution (dots per inch, above 0).
  void LoadBasicHeader(int resolution);
  // The fields of the type (none for a type this generation does not list).
  void LoadChunkContents(int resolution);

  uint32_t GetTypeCode() const { return m_Hdr.type; }
  int GetSlotCount() const { return m_Hdr.slots; }
  bool IsHidden() const { return (m_Hdr.flags & 2) != 0; }
  int GetAnchorX() const { return m_Hdr.anchorX; }
  const RECT& GetRect() const { return m_Hdr.rect; }

  int GetSymbolID() const { return m_Contents.symbol; }
  int GetDuration() const { return m_Contents.duration; }
  int GetNumDots() const { return m_Contents.dots; }
  // Voice modulo 4 with the sign of the voice: -1 stays -1.
  int GetVoice() const { return m_Contents.voice % 4; }
  // The notehead's pitch: staff step + 32640.
  int GetPitch() const { return m_Contents.step + 32640; }
  bool IsStemUp() const;
  bool IsRest() const;
  // Articulation byte 5: both low bits give 1, bit 2 alone -1, else 0.
  int GetFermata() const;
  int GetClefType() const { return m_Contents.code & 0x7F; }
  bool IsClefChange() const { return (m_Contents.code & 0x80) != 0; }
  // A time signature's numerator and denominator.
  void GetTimeSignatureData(int& numerator, int& denominator) const {
    numerator = m_Contents.numerator;
    denominator = m_Contents.denominator;
  }
  int GetNumAccidentals() const { return m_Contents.count; }
  // For key signatures 128 (sharps) or 32 (flats); for noteheads the
  // stored accidental; for trills the trill's accidental mapped.
  int GetAccidental() const;
  // The current barline style of a "barl" record (1 for any other type).
  int GetBarlineType() const;
  // The barline type of a barline code of the 1.x generation (128 to 146).
  static int BarlineTypeOfCode(int code);
  bool IsBarlineAltEnd() const { return (m_Contents.altEnding & 0xF0) != 0; }
  // Bit k set for each ending number k + 1 the barline starts.
  unsigned int GetBarlineAltEndSheme() const;
  // A tuplet's ratio and its text: "2", "3", ... for the usual ratios,
  // else "n:d".
  void GetTupletData(int& numerator, int& denominator, CString& text) const;
  // The stem's marks from its articulation bytes: staccato, accent, strong
  // accent, turn, tenuto, mordent and inverted mordent (-1 above, 1 below),
  // tremolo strokes and bowing; the other entries stay as given.
  void GetStemArticulation(CStemArticulation& articulation) const;
  // Hairpins and written crescendos: code 1; accelerando lines: code 4.
  bool IsCrescendo() const { return m_Contents.code == 1; }
  bool IsAccelerando() const { return m_Contents.code == 4; }
  // The record's chord symbol ("guch").
  const CGuitarChunkData& GetGuitarChord() const { return m_Chord; }
  // The arpeggio's playing length property (version 299 on).
  int GetDurationProperty() const { return m_Contents.durationProperty; }
  // A pedal line's step count, or a pedal step's index.
  int GetStepCount() const { return m_Contents.count; }
  int GetCode() const { return m_Contents.code; }
  // The mark of a dynamic, a tempo word or a pedal mark record: its code.
  int GetDynsType() const { return m_Contents.code; }
  int GetTempoSymbolType() const { return m_Contents.code; }
  int GetPedalSymbolType() const { return m_Contents.code; }
  // A rehearsal mark's kind: its code less one.
  int GetRehearsalType() const { return m_Contents.code - 1; }
  int GetTextReference() const { return m_Contents.textRef; }
  int GetLyricReference() const { return m_Contents.textRef; }
  int GetTempoNoteValue() const { return m_Contents.noteValue; }
  int GetTempo() const { return m_Contents.tempo; }
  const Point& GetPoint(int i) const { return m_Contents.points[i]; }

  // The conversion's bar of the record within its line (-1 before it is
  // set).
  int m_nBarIndex = -1;

 private:
  unsigned int U8();
  unsigned int U16();
  int S16();
  void Skip(int count);
  int Scaled(int value, int resolution) const { return value * 9144 / resolution; }
  // The control points of an arc stored by its two ends (before version
  // 266): points 3 and 4 are the ends as read, in file pixels.
  void RecalcArcPoints(bool tie);

 public:
  // The control points of an arc from end a to end b: each lies from its end
  // toward the arc's apex (a slur's nearer than a tie's).
  static void QZArcPoints(const Point& a, const Point& b, bool tie, Point& nearA, Point& nearB);
  // Rounding that carries its error on: with t the value truncated, t + 1
  // when value + carry lies at least as near to t + 1 as to t, else t;
  // carry becomes the result minus the value. A value or carry that is no
  // number gives 0 and a carry of 0.
  static int round(double value, double& carry);

 private:

  CQVFLoader* m_pLoader;
  tagEMFStdrChunkHdr2 m_Hdr;
  int m_nFileTop = 0;  // the rectangle's top in file pixels
  EMFChunkContents m_Contents;
  CGuitarChunkData m_Chord;
};
