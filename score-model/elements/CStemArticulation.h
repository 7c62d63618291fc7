// CStemArticulation: the 15 articulation bytes of a stem. For the placement
// bytes the sign gives the side: negative above, positive below, 0 absent.
//
//   0 staccato, 1 accent, 2 strong accent, 3 turn, 4 tenuto, 5 mordent,
//   6 inverted mordent (each -1 above, +1 below); 7 tremolo strokes 0..4;
//   8 bowing (-1 down-bow above, +1 below, -2 up-bow above, +2 below);
//   9 sforzando (1 "sf", 2 "sfz", drawn above); 10 staccato length, 11
//   tenuto lengthening and 12 accent velocity increase in percent (high bit:
//   no playback effect); 13 and 14 the upper and lower ornament accidental.
#pragma once

// Articulations that InsertArticulation applies.
typedef int ArticulationType;
const ArticulationType ARTIC_NONE = 0;
const ArticulationType ARTIC_STACCATO = 1;
const ArticulationType ARTIC_TENUTO = 2;
const ArticulationType ARTIC_ACCENT = 3;
const ArticulationType ARTIC_STRONG_ACCENT = 4;
const ArticulationType ARTIC_TREMOLO_1 = 5;
const ArticulationType ARTIC_TREMOLO_4 = 8;
const ArticulationType ARTIC_DOWN_BOW = 9;
const ArticulationType ARTIC_UP_BOW = 10;
const ArticulationType ARTIC_SFZ = 11;
const ArticulationType ARTIC_SF = 12;
const ArticulationType ARTIC_TURN = 13;
const ArticulationType ARTIC_MORDENT = 14;
const ArticulationType ARTIC_INVERTED_MORDENT = 15;

// The hidden application settings that give the playback percentages of a
// new articulation.
const unsigned int HIDDEN_PROPERTY_TENUTO_PERCENT = 1064;
const unsigned int HIDDEN_PROPERTY_ACCENT_PERCENT = 1065;
const unsigned int HIDDEN_PROPERTY_STACCATO_PERCENT = 1068;

class CStemArticulation {
 public:
  enum Byte {
    kStaccato = 0,
    kAccent = 1,
    kStrongAccent = 2,
    kTurn = 3,
    kTenuto = 4,
    kMordent = 5,
    kInvertedMordent = 6,
    kTremolo = 7,
    kBowing = 8,
    kSforzando = 9,
    kStaccatoPercent = 10,
    kTenutoPercent = 11,
    kAccentPercent = 12,
    kUpperAccidental = 13,
    kLowerAccidental = 14,
    kCount = 15
  };

  // Every mark absent; the three percentages from the hidden settings.
  CStemArticulation();
  // Every byte 0, the percentages too: a stem made for a record, whose
  // reader sets each byte, asks the settings nothing.
  struct Unset {};
  explicit CStemArticulation(Unset) : m_Bytes{} {}

  signed char Get(int index) const { return index >= 0 && index < kCount ? m_Bytes[index] : 0; }
  void Set(int index, signed char value) {
    if (index >= 0 && index < kCount) m_Bytes[index] = value;
  }
  bool HasTopArticulation() const;
  bool HasBottomArticulation() const;
  void RemoveTopArticulation();
  void RemoveBottomArticulation();
  // The articulation with one mark applied, on the side given (-1 above,
  // +1 below where the mark has a side).
  void Apply(ArticulationType type, bool above);

  bool operator==(const CStemArticulation& other) const;
  bool operator!=(const CStemArticulation& other) const { return !(*this == other); }

 private:
  signed char m_Bytes[kCount];
};
