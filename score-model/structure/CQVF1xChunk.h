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

class CQVF1xChunk {
 public:
  struct Point {
    int x = 0;
    int y = 0;
  };

  explicit CQVF1xChunk(CQVFLoader* loader) : m_pLoader(loader) {}

  // The header: type code, slot count, flags, anchor offset and (unless the
  // type ends in '~' or '^') the rectangle, coordinates scaled by the
  // resolution (dots per inch, above 0).
  void LoadBasicHeader(int resolution);
  // The fields of the type (none for a type this generation does not list).
  void LoadChunkContents(int resolution);

  uint32_t GetTypeCode() const { return m_nType; }
  int GetSlotCount() const { return m_nSlots; }
  bool IsHidden() const { return (m_nFlags & 2) != 0; }
  int GetAnchorX() const { return m_nAnchorX; }
  const RECT& GetRect() const { return m_Rect; }

  int GetSymbolID() const { return m_nSymbol; }
  int GetDuration() const { return m_nDuration; }
  int GetNumDots() const { return m_nDots; }
  // Voice modulo 4 with the sign of the voice: -1 stays -1.
  int GetVoice() const { return m_nVoice % 4; }
  // The notehead's pitch: staff step + 32640.
  int GetPitch() const { return m_nStep + 32640; }
  bool IsStemUp() const;
  bool IsRest() const;
  // Articulation byte 5: both low bits give 1, bit 2 alone -1, else 0.
  int GetFermata() const;
  int GetClefType() const { return m_nCode & 0x7F; }
  bool IsClefChange() const { return (m_nCode & 0x80) != 0; }
  int GetTimeNumerator() const { return m_nNumerator; }
  int GetTimeDenominator() const { return m_nDenominator; }
  int GetNumAccidentals() const { return m_nCount; }
  // For key signatures 128 (sharps) or 32 (flats); for noteheads the
  // stored accidental; for trills the trill's accidental mapped.
  int GetAccidental() const;
  // The current barline style of a "barl" record (1 for any other type).
  int GetBarlineType() const;
  // The barline type of a barline code of the 1.x generation (128 to 146).
  static int BarlineTypeOfCode(int code);
  bool IsBarlineAltEnd() const { return (m_nAltEnding & 0xF0) != 0; }
  // Bit k set for each ending number k + 1 the barline starts.
  unsigned int GetBarlineAltEndSheme() const;
  // The tuplet's text: "2", "3", ... for the usual ratios, else "n:d".
  CString GetTupletText() const;
  // The stem's marks from its articulation bytes: staccato, accent, strong
  // accent, turn, tenuto, mordent and inverted mordent (-1 above, 1 below),
  // tremolo strokes and bowing; the other entries stay as given.
  void GetStemArticulation(CStemArticulation& articulation) const;
  // Hairpins and written crescendos: code 1; accelerando lines: code 4.
  bool IsCrescendo() const { return m_nCode == 1; }
  bool IsAccelerando() const { return m_nCode == 4; }
  // The record's chord symbol ("guch").
  const CGuitarChunkData& GetGuitarChord() const { return m_Chord; }
  // The arpeggio's playing length property (version 299 on).
  int GetDurationProperty() const { return m_nDurationProperty; }
  // A pedal line's step count, or a pedal step's index.
  int GetStepCount() const { return m_nCount; }
  int GetCode() const { return m_nCode; }
  int GetTextReference() const { return m_nTextRef; }
  int GetLyricReference() const { return m_nTextRef; }
  int GetTempoNoteValue() const { return m_nNoteValue; }
  int GetTempo() const { return m_nTempo; }
  const Point& GetPoint(int i) const { return m_Points[i]; }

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

  CQVFLoader* m_pLoader;
  uint32_t m_nType = 0;
  int m_nSlots = 0;
  int m_nFlags = 0;
  int m_nAnchorX = 0;
  RECT m_Rect{0, 0, 0, 0};
  int m_nFileTop = 0;  // the rectangle's top in file pixels

  int m_nSymbol = 0;
  int m_nDuration = 0;
  int m_nDots = 0;
  int m_nStemFlags = 0;
  int m_nVoice = 0;
  int m_nArticulation[6] = {0, 0, 0, 0, 0, 0};
  int m_nStep = 0;
  int m_nAccidental = 0;
  int m_nCode = 0;
  int m_nCount = 0;
  int m_nNumerator = 0;
  int m_nDenominator = 0;
  int m_nAltEnding = 0;
  int m_nAltCount = 0;
  int m_nTextRef = 0;
  int m_nNoteValue = 0;
  int m_nTempo = 0;
  int m_nDurationProperty = 0;
  Point m_Points[4];
  CGuitarChunkData m_Chord;
};
