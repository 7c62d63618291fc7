/*
 * Classifies symbol types by range checks and switches, and converts them to and from character
 * codes, noteheads and time signatures. The functions keep no state. getAlnumKind builds on the
 * ascender and descender tests, and the two time-signature conversions search one shared table in
 * opposite directions.
 */
#include "varnok/SymbolTypeQuery.h"

namespace varnok {

namespace {

struct TimeSignatureEntry {
  int numerator;
  int denominator;
  SymbolType type;
};

// Each pair and each type occurs once, so the two lookups undo each other. Pairs are matched as
// written, not reduced: 4/8 has no entry although 2/4 does.
constexpr TimeSignatureEntry kTimeSignatures[] = {
    {2, 2, TimeSignature22}, {2, 4, TimeSignature24}, {3, 4, TimeSignature34},  {4, 4, TimeSignature44},
    {3, 8, TimeSignature38}, {6, 8, TimeSignature68}, {1, 2, TimeSignature12},  {5, 8, TimeSignature58},
    {7, 8, TimeSignature78}, {9, 8, TimeSignature98}, {12, 8, TimeSignature128}, {5, 4, TimeSignature54},
    {6, 4, TimeSignature64}, {7, 4, TimeSignature74}, {2, 1, TimeSignature21},  {4, 1, TimeSignature41},
    {3, 2, TimeSignature32}, {4, 2, TimeSignature42},
};

}  // namespace

bool SymbolTypeQuery::hasAscender(SymbolType t) {
  if (isDigit(t) || isUppercaseLetter(t)) return true;
  switch (t) {
    case Smallb: case Smalld: case Smallf: case Smallh: case Smalli:
    case Smallj: case Smallk: case Smalll: case Smallt:
      return true;
    default:
      return false;
  }
}

bool SymbolTypeQuery::hasDescender(SymbolType t) {
  switch (t) {
    case Smallg: case Smallj: case Smallp: case Smallq: case Smally:
      return true;
    default:
      return false;
  }
}

int SymbolTypeQuery::getAlnumKind(SymbolType t) {
  if (isDigit(t) || isUppercaseLetter(t)) return 1;
  if (!isLowercaseLetter(t)) return 0;
  const bool asc = hasAscender(t), desc = hasDescender(t);
  // Only j passes both tests, so it must be caught before the single checks below.
  if (asc && desc) return 3;
  if (asc) return 1;
  if (desc) return 2;
  return 0;
}

SymbolType SymbolTypeQuery::fromUnicode(unsigned code) {
  // The cast to int comes first so that codes below 31 give negative values instead of wrapping
  // round; 65 gives 34, the first capital.
  return code < 128 ? static_cast<SymbolType>(static_cast<int>(code) - 31) : NoSymbol;
}

SymbolType SymbolTypeQuery::toNotehead(SymbolType t) {
  switch (t) {
    case Note0: return NoteheadBreve;
    case Note1: return NoteheadWhole;
    case Note2Up:
    case Note2Down: return NoteheadHalf;
    default: return NoteheadSolid;
  }
}

SymbolType SymbolTypeQuery::toTimeSignatureSymbolType(int numerator, int denominator) {
  for (const TimeSignatureEntry& e : kTimeSignatures)
    if (e.numerator == numerator && e.denominator == denominator) return e.type;
  return NoSymbol;
}

std::pair<int, int> SymbolTypeQuery::toTimeSignature(SymbolType t) {
  for (const TimeSignatureEntry& e : kTimeSignatures)
    if (e.type == t) return {e.numerator, e.denominator};
  return {-1, -1};
}

}  // namespace varnok
