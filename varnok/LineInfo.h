// The working records of the text-line pipeline: a symbol taking part, the
// word that holds it and the line that holds the word. The isolator owns
// every SymbolInfo and every LineInfo; a line owns its words; a word refers
// to its symbols and a symbol to its word without owning them.
#pragma once

#include <memory>
#include <vector>

#include "varnok/CharactersSplitter.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

namespace varnok {
namespace detail {

struct WordInfo;
struct LineInfo;

struct SymbolInfo {
  struct AlnumKindMapping {
    int first;
    int second;
  };

  SymbolInfo(std::shared_ptr<SymbolData> s, WordInfo* w, bool c) : symbol(std::move(s)), word(w), certain(c) {}

  const Rect& rect() const { return symbol->rect; }
  // lineClass back to none and the mappings emptied.
  void clearLinesFormerFlags() {
    lineClass = -1;
    alnumKindMappings.clear();
  }

  // Shared with the caller's list: a change of type or rectangle shows there.
  std::shared_ptr<SymbolData> symbol;
  WordInfo* word;  // not owned; none when the symbol is in no word
  // True for a symbol the pipeline trusts (placed as a sure character,
  // re-typed, or made as a recognised piece); false for one attached by
  // geometry only.
  bool certain;
  int lineClass = -1;  // the height class within its line; -1 none
  std::vector<AlnumKindMapping> alnumKindMappings;

  // By x, then y.
  struct SymbolInfoPointerComparator {
    bool operator()(const SymbolInfo* a, const SymbolInfo* b) const {
      return a->rect().x < b->rect().x || (a->rect().x == b->rect().x && a->rect().y < b->rect().y);
    }
  };
};

// By x, then y.
struct SymbolInfoComparator {
  bool operator()(const SymbolInfo& a, const SymbolInfo& b) const {
    return SymbolInfo::SymbolInfoPointerComparator()(&a, &b);
  }
};

// By right edge (x + width).
struct SymbolInfoPointerX2Comparator {
  bool operator()(const SymbolInfo* a, const SymbolInfo* b) const { return a->rect().xEnd() < b->rect().xEnd(); }
};

struct WordInfo {
  std::vector<SymbolInfo*> symbols;  // by x, then y; not owned
  Rect rect;                         // grows with each merge, never shrinks
  LineInfo* line = nullptr;          // not owned

  // Takes the symbol in order, after any of equal x and y, and grows the
  // rectangle (the first symbol's rectangle is taken as it is). The symbol's
  // word is left for the caller to set.
  void mergeSymbol(SymbolInfo* s);
  // Takes s out of the list (its first occurrence); the rectangle stays.
  void removeSymbol(SymbolInfo* s);

  struct WordInfoComparator {
    bool operator()(const WordInfo* a, const WordInfo* b) const { return a->rect.x < b->rect.x; }
  };
};

struct LineInfo {
  std::vector<std::unique_ptr<WordInfo>> words;  // by rect x; owned
  Rect rect;
  CharactersDimensions dimensions;

  // Takes the word over, in order after any of equal x, and grows the
  // rectangle. The word's line is left for the caller to set.
  void mergeWord(WordInfo* w);
  // Moves the symbols of word i + 1 (which must exist) into word i and
  // destroys word i + 1. The line's rectangle stays.
  void joinConsecutiveWords(int i);
  // Hands the word back to the caller, taken out of the line; null when the
  // word is not in this line.
  std::unique_ptr<WordInfo> releaseWord(WordInfo* w);

  struct LineInfoComparator {
    bool operator()(const LineInfo* a, const LineInfo* b) const { return a->rect.y < b->rect.y; }
  };
};

// Appends the symbols of the line: word by word, each word's in its order.
void fillVectorWithLineSymbols(const LineInfo& line, std::vector<SymbolInfo*>& out);

}  // namespace detail
}  // namespace varnok
