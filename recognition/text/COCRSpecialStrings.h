// COCRSpecialStrings: musical meaning of recognised text. FindString looks a
// phrase up in the fixed table of musical words (dynamics, hairpin words,
// tempo changes and words, repeat words, trills, octave signs); and
// ConvertToGuitar parses one word as a chord symbol. Both take the Mac OS
// Roman text of the text engine and tolerate its usual confusions (spaces, l
// or I read for 1, "%" read for "b", marks of unread characters). Static and
// table-driven: any worker may call them.
#pragma once

#include <cstdint>

#include "framework/foundation/CString.h"

class CGuitarChunkData;

// A four-character kind code as a 32-bit integer, first character highest.
constexpr uint32_t OcrKindCode(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}

class COCRSpecialStrings {
 public:
  static constexpr uint32_t kDynamic = OcrKindCode("dyns");
  static constexpr uint32_t kCrescendo = OcrKindCode("cre-");
  static constexpr uint32_t kAccelerando = OcrKindCode("acc-");
  static constexpr uint32_t kTempo = OcrKindCode("temp");
  static constexpr uint32_t kRepeat = OcrKindCode("repe");
  static constexpr uint32_t kTrill = OcrKindCode("tri-");
  static constexpr uint32_t kOctave = OcrKindCode("al8-");

  struct Record {
    char text[64];
    uint32_t kind;
    int value;
    unsigned char exact;  // 1: compared with case
    char name[131];       // display name of the inserted object; mostly empty
  };

  // The table, ended by a record with an empty text.
  static const Record data[];
  // Number of records before the end record.
  static int RecordCount();

  // True when the text (trimmed, marks removed, double spaces made single;
  // failing that, with ".", "-", "," and "_" removed as well) equals a
  // record's text: with case for exact records, ignoring it for the others.
  // The first equal record gives kind, value and name through the non-null
  // outputs; extra is always 0.
  static bool FindString(const CString& text, uint32_t* kind, int* value, CString& name, uint32_t* extra);

  // True when text parses as a chord symbol; the chord's root, bass, kind,
  // extension and addition are then filled. A false answer may leave the
  // chord partly filled.
  static bool ConvertToGuitar(CString text, CGuitarChunkData& chord);
};
