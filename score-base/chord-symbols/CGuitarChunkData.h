// CGuitarChunkData: the fixed 56-byte description of a chord symbol: root,
// bass, kind, extension and alteration texts, and an optional guitar fret
// diagram. Chord symbols embed it, the chord library stores arrays of it
// byte for byte, and ToMusicXmlHarmony analyses it for the MusicXML writer.
//
// Bytes: 0 root, 1 bass (bits 0-5 the letter 1..7 = C..B, 0 none; 0x40 sharp,
// 0x80 flat); 2..5 kind, 6..11 extension, 12..21 alteration (zero-terminated
// texts of at most 3, 5 and 9 characters); 22 grid size (high nibble the
// number of strings, low nibble the fret lines); 23 position (low nibble the
// first fret, high nibble flags, bit 7 the primary fingering in the chord
// library); 24..55 sixteen 16-bit string cells: bits 0-3 fret, 4-5 mark (16
// played, 32 muted), bit 7 a barre starts here, 8-11 the barre's fret, 12-15
// the string where the barre ends.
#pragma once

#include <string>

#include "framework/foundation/CString.h"

class CQVFLoader;
class CQVFSaver;
class IPropertiesOwner;

// The harmony of a chord in MusicXML's terms; the fields of the harmony
// element. An empty degree type means no degree element.
struct MusicXmlHarmony {
  std::string rootStep;
  int rootAlter = 0;
  std::string bassStep;
  int bassAlter = 0;
  std::string kind;
  std::string kindText;
  bool parentheses = false;
  int degreeValue = 0;
  int degreeAlter = 0;
  bool plusMinus = false;
  bool degreePrinted = true;
  std::string degreeType;
};

// The semitones above the root of a chord's 3rd, 5th, 7th, 9th, 11th and
// 13th; 0 where the degree is absent.
struct IntegerNotationChord {
  IntegerNotationChord(int third, int fifth, int seventh, int ninth, int eleventh, int thirteenth);
  // The entry of degree 3, 5, 7, 9, 11 or 13; 0 for any other degree.
  int ValueOf(int degree) const;

  int m_values[6];
};

// The spelling of a chord kind: "maj", "ma" and "M" become "maj" (long form)
// or "M"; "min", "mi" and "m" become "min" or "m"; other texts stay. The chord
// symbol's kind normalisation and the chord library's comparisons use it.
CString NormalizeChordKind(const char* kind, bool longForm);

class CGuitarChunkData {
 public:
  enum { kKindSize = 4, kExtensionSize = 6, kAlterationSize = 10, kStrings = 16 };
  enum { kSharp = 0x40, kFlat = 0x80, kLetterMask = 0x3F };

  // All 56 bytes zero.
  CGuitarChunkData();

  // The root letter from " CDEFGAB"; 0 for no root or a letter code of 8 or
  // more.
  char GetRootName() const;
  // The number of strings of the diagram (0: no diagram).
  int GetStringCount() const { return m_gridSize >> 4; }

  // The record body: root, bass, the three texts as fixed-width strings,
  // grid size, position and one cell per string. Load keeps each text
  // terminated within its field.
  void SaveContents(CQVFSaver& saver, bool unused = false) const;
  void Load(CQVFLoader& loader);

  // The harmony of the chord; docProperties gives the chord-name form
  // (property 8196, long when true or when there is no owner).
  MusicXmlHarmony ToMusicXmlHarmony(IPropertiesOwner* docProperties) const;

  unsigned char m_root;
  unsigned char m_bass;
  char m_kind[kKindSize];
  char m_extension[kExtensionSize];
  char m_alteration[kAlterationSize];
  unsigned char m_gridSize;
  unsigned char m_gridPosition;
  unsigned short m_strings[kStrings];
};

static_assert(sizeof(CGuitarChunkData) == 56, "the chord record is 56 bytes");
