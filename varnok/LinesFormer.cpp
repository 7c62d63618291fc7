/*
 * Gives the symbols of each text line a class number according to how their heights fit together.
 * For one line, run picks as base the unclassed symbol that most symbols of the line match, marks
 * its matches and repeats with the next number until no candidate is left. Each comparison goes
 * from the base's kind to the other symbol's kind and ends in a height range. The results sit in
 * lineClass of the caller's own symbols, so the flags are cleared before classing starts.
 */
#include "varnok/LinesFormer.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "varnok/SymbolTypeQuery.h"

namespace varnok {
namespace detail {

namespace {

int kindOf(const SymbolInfo& s) { return SymbolTypeQuery::getAlnumKind(s.symbol->type); }
int heightOf(const SymbolInfo& s) { return s.rect().height; }
int trunc(float v) { return static_cast<int>(v); }
bool within(int v, LinesFormer::Range r) { return r.first <= v && v <= r.second; }

// Two points lie on one line when their vertical offset is within the
// tolerance or, beyond it, rises at an angle below maxAngle.
bool symbolsPositionsPointsSameLine(int dy, int dx, int tolerance, float maxAngle) {
  if (dy <= tolerance) return true;
  // The tolerance comes off before the slope is measured. With tolerance 3, limit 0.6 and an
  // offset of 10, a distance of 20 gives atan(0.35), about 0.34, and passes; a distance of 10
  // gives atan(0.7), about 0.61, and fails. A distance of 0 makes the quotient infinite, which
  // fails too.
  const float quotient = static_cast<float>(dy - tolerance) / static_cast<float>(dx);
  return maxAngle > std::atan(quotient);
}

}  // namespace

LinesFormer::LinesFormer(std::shared_ptr<Image> image, SymbolInfos& symbols, Lines& lines)
    : RecogTask(std::move(image), nullptr), m_symbols(symbols), m_lines(lines) {}

LinesFormer::Range LinesFormer::normalLowercaseHeightRangeBasedOnNormalLowercase(int h) const {
  // Up to 16 pixels the margin is a fixed 3, above that 30 percent, rounded. A height of 16
  // accepts 13 to 19, a height of 20 accepts 14 to 26.
  const int d = h <= 16 ? 3 : trunc(static_cast<float>(h) * 0.3f + 0.5f);
  return {h - d, h + d};
}
LinesFormer::Range LinesFormer::ascenderHeightRangeBasedOnNormalLowercase(int h) const {
  // The upper bound stays just under twice the base height, so a base of 20 accepts 27 to 39. For
  // a base under 5 the lower bound exceeds the upper one and nothing fits.
  if (h <= 16) return {h + 4, 2 * h - 1};
  const float fh = static_cast<float>(h);
  return {trunc(fh + fh * 0.3f + 1.5f), 2 * h - 1};
}
LinesFormer::Range LinesFormer::descenderHeightRangeBasedOnNormalLowercase(int h) const {
  return h <= 16 ? Range(h + 3, 2 * h - 1) : Range(h + 4, 2 * h - 1);
}
LinesFormer::Range LinesFormer::normalLowercaseHeightRangeBasedOnAscender(int h) const {
  return h <= 16 ? Range(h / 2 + 1, h - 3) : Range(h / 2 + 1, h - 4);
}
LinesFormer::Range LinesFormer::ascenderHeightRangeBasedOnAscender(int h) const {
  const int d = h <= 28 ? 3 : trunc(static_cast<float>(h) * 0.3f + 0.5f);
  return {h - d, h + d};
}
LinesFormer::Range LinesFormer::descenderHeightRangeBasedOnAscender(int h) const {
  return h <= 16 ? Range(h - 5, h + 2) : Range(h - 7, h + 3);
}
LinesFormer::Range LinesFormer::normalLowercaseHeightRangeBasedOnDescender(int) const { return {0, 0}; }
LinesFormer::Range LinesFormer::ascenderHeightRangeBasedOnDescender(int) const { return {0, 0}; }
LinesFormer::Range LinesFormer::descenderHeightRangeBasedOnDescender(int) const { return {0, 0}; }

bool LinesFormer::compareToNormalLowercase(const SymbolInfo& base, const SymbolInfo& other) const {
  const int h = heightOf(base);
  switch (kindOf(other)) {
    case 0: return within(heightOf(other), normalLowercaseHeightRangeBasedOnNormalLowercase(h));
    case 1: return within(heightOf(other), ascenderHeightRangeBasedOnNormalLowercase(h));
    case 2: return within(heightOf(other), descenderHeightRangeBasedOnNormalLowercase(h));
    default: return false;
  }
}

bool LinesFormer::compareToAscender(const SymbolInfo& base, const SymbolInfo& other) const {
  const int h = heightOf(base);
  switch (kindOf(other)) {
    case 0: return within(heightOf(other), normalLowercaseHeightRangeBasedOnAscender(h));
    case 1: return within(heightOf(other), ascenderHeightRangeBasedOnAscender(h));
    case 2: return within(heightOf(other), descenderHeightRangeBasedOnAscender(h));
    default: return false;
  }
}

bool LinesFormer::compareToDescender(const SymbolInfo& base, const SymbolInfo& other) const {
  const int h = heightOf(base);
  switch (kindOf(other)) {
    case 0: return within(heightOf(other), normalLowercaseHeightRangeBasedOnDescender(h));
    case 1: return within(heightOf(other), ascenderHeightRangeBasedOnDescender(h));
    case 2: return within(heightOf(other), descenderHeightRangeBasedOnDescender(h));
    default: return false;
  }
}

// The relation is not symmetric, so the order of the arguments matters. Between plain symbols, a
// base of 20 accepts a height of 14, but a base of 14 accepts only 11 to 17 and refuses 20.
bool LinesFormer::areSameClass(const SymbolInfo& base, const SymbolInfo& other) const {
  switch (kindOf(base)) {
    case 0: return compareToNormalLowercase(base, other);
    case 1: return compareToAscender(base, other);
    case 2: return compareToDescender(base, other);
    default: return false;
  }
}

void LinesFormer::clearFlags() {
  for (const auto& line : m_lines)
    for (const auto& word : line->words)
      for (SymbolInfo* s : word->symbols) s->clearLinesFormerFlags();
}

int LinesFormer::countPotencialClassSymbols(const SymbolInfo& s) const {
  const int kind = kindOf(s);
  // Descenders, symbols of kind 3, unsure symbols and those already classed cannot be a base; -1
  // keeps them apart from a candidate that merely counts 0.
  if (kind == 2 || kind == 3 || !s.certain || s.lineClass != -1) return -1;
  if (!s.word || !s.word->line) return 0;
  int count = 0;
  // Symbols that already have a class count too, so the score measures the fit with the whole
  // line, not the number of symbols still to be marked.
  for (const auto& word : s.word->line->words)
    for (const SymbolInfo* t : word->symbols)
      if (areSameClass(s, *t)) ++count;
  return count;
}

void LinesFormer::createClass(const SymbolInfo& base, int classNumber) {
  std::cout << "\tCreating class" << std::endl;
  if (!base.word || !base.word->line) return;
  for (const auto& word : base.word->line->words)
    for (SymbolInfo* t : word->symbols) {
      std::cout << "\t\tSymbol: " << t->rect() << std::endl;
      std::cout << "\t\t\tClass no: " << t->lineClass << std::endl;
      if (t->lineClass == -1 && areSameClass(base, *t)) t->lineClass = classNumber;
    }
}

bool LinesFormer::run() {
  clearFlags();
  std::cout << "STARTING LINE FORMER\n";
  for (const auto& line : m_lines) {
    std::cout << "Line: " << line->rect << std::endl;
    // Each round relies on createClass marking the base itself, or the same symbol would be found
    // again. A plain or ascender base lies within its own height range, so it is marked along with
    // its matches.
    for (int n = 0;; ++n) {
      const SymbolInfo* base = nullptr;
      int bestCount = -1;
      for (const auto& word : line->words)
        for (const SymbolInfo* s : word->symbols) {
          const int count = countPotencialClassSymbols(*s);
          // Only a larger count replaces the base, so on a tie the first symbol in word order
          // stays.
          if (count != -1 && count > bestCount) {
            bestCount = count;
            base = s;
          }
        }
      if (!base) break;
      std::cout << "\tBase symbol: " << base->rect() << std::endl;
      std::cout << "\tKlasa: " << n << std::endl;
      createClass(*base, n);
      for (const auto& word : line->words)
        for (const SymbolInfo* s : word->symbols)
          if (s->lineClass == n) std::cout << "\t\tSymbol: " << s->rect() << std::endl;
    }
  }
  next();
  return true;
}

bool LinesFormer::belongsToLine(const SymbolInfo& s, const LineInfo& line) const {
  const int kind = kindOf(s);
  if (kind == 2 || kind == 3 || line.words.empty()) return false;
  const Rect& r = s.rect();
  // A plain or ascender symbol that fails the bottom test leaves the decision to the next one.
  // Kind 3 ends the search with false, and a descender settles it by the tops, since its bottom
  // hangs below the baseline; symbols after either are not looked at.
  for (const SymbolInfo* o : line.words.front()->symbols) {
    const Rect& orect = o->rect();
    const int okind = kindOf(*o);
    const int dx = std::abs(r.x - orect.x);
    if (okind == 0 || okind == 1) {
      if (symbolsPositionsPointsSameLine(std::abs(r.yEnd() - orect.yEnd()), dx, 3, 0.6f)) return true;
      continue;
    }
    if (okind == 3) return false;
    return kind == 0 && symbolsPositionsPointsSameLine(std::abs(r.y - orect.y), dx, 3, 0.6f);
  }
  return false;
}

void LinesFormer::createNewLines(const std::vector<SymbolInfo*>& symbols, Lines& lines) {
  for (const SymbolInfo* s : symbols)
    for (const auto& line : lines) (void)belongsToLine(*s, *line);
}

void LinesFormer::next() {
  for (const auto& line : m_lines) {
    std::vector<SymbolInfo*> symbols;
    fillVectorWithLineSymbols(*line, symbols);
    Lines none;
    createNewLines(symbols, none);
  }
}

}  // namespace detail
}  // namespace varnok
