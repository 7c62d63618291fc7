// Static predicates and conversions on SymbolType. "in a..b" means a <= v <= b.
#pragma once

#include <utility>

#include "varnok/SymbolType.h"

namespace varnok {

class SymbolTypeQuery {
 public:
  static bool isDigit(SymbolType t) { return in(t, 17, 26); }
  static bool isUppercaseLetter(SymbolType t) { return in(t, 34, 59); }
  static bool isLowercaseLetter(SymbolType t) { return in(t, 66, 91); }
  static bool isLetter(SymbolType t) { return isUppercaseLetter(t) || isLowercaseLetter(t); }
  static bool isAlphanumeric(SymbolType t) { return isDigit(t) || isLetter(t); }
  // Digits, capitals and b d f h i j k l t.
  static bool hasAscender(SymbolType t);
  // g j p q y.
  static bool hasDescender(SymbolType t);
  static bool hasNoAscenderAndNoDescender(SymbolType t) { return !hasAscender(t) && !hasDescender(t); }
  // 1 digits, capitals and small letters with an ascender only; 2 descender
  // only; 3 both (j); 0 everything else.
  static int getAlnumKind(SymbolType t);

  static bool isAsciiChar(SymbolType t) { return in(t, 1, 95); }
  static bool isAsciiChar(unsigned code) { return code < 128; }
  // code - 31 for code < 128 (negative below 31: no valid type), else NoSymbol.
  static SymbolType fromUnicode(unsigned code);
  static unsigned toUnicode(SymbolType t) { return isAsciiChar(t) ? unsigned(t) + 31 : 0; }
  static int toDigit(SymbolType t) { return isDigit(t) ? t - 17 : -1; }

  static bool isNote(SymbolType t) { return in(t, 96, 111); }
  static bool isStemNote(SymbolType t) { return in(t, 98, 111); }
  static bool isStemUpNote(SymbolType t) { return in(t, 98, 110) && t % 2 == 0; }
  static bool isStemDownNote(SymbolType t) { return in(t, 99, 111) && t % 2 == 1; }
  // 96 breve head, 97 whole head, 98 and 99 open head, everything else solid.
  static SymbolType toNotehead(SymbolType t);
  static bool isRest(SymbolType t) { return in(t, 112, 119); }
  static bool isAccidental(SymbolType t) { return in(t, 120, 124); }

  // The number 1 to 19 of a time-signature number, else -1.
  static int fromTimeSignNumber(SymbolType t) { return in(t, 172, 190) ? t - 171 : -1; }
  // The numeric time signature of the pair; NoSymbol when there is none.
  static SymbolType toTimeSignatureSymbolType(int numerator, int denominator);
  // (numerator, denominator) of a numeric time signature, else (-1, -1).
  static std::pair<int, int> toTimeSignature(SymbolType t);

 private:
  static bool in(SymbolType t, int a, int b) { return a <= t && t <= b; }
};

}  // namespace varnok
