/*
 * Keeps the symbols of a word and the words of a line in left-to-right order while they are
 * merged, moved and taken out, growing the rectangles along the way.
 */
#include "varnok/LineInfo.h"

#include <algorithm>

namespace varnok {
namespace detail {

void WordInfo::mergeSymbol(SymbolInfo* s) {
  // Emptiness is tested before the insertion, so the first symbol's rectangle replaces whatever
  // rect held.
  rect = symbols.empty() ? s->rect() : rect + s->rect();
  symbols.insert(std::upper_bound(symbols.begin(), symbols.end(), s, SymbolInfo::SymbolInfoPointerComparator()), s);
}

void WordInfo::removeSymbol(SymbolInfo* s) {
  auto at = std::find(symbols.begin(), symbols.end(), s);
  if (at != symbols.end()) symbols.erase(at);
}

void LineInfo::mergeWord(WordInfo* w) {
  rect = words.empty() ? w->rect : rect + w->rect;
  // The place follows from the word's x at this moment; a word that grows to the left later is not
  // moved.
  auto at = std::upper_bound(words.begin(), words.end(), w, [](const WordInfo* a, const std::unique_ptr<WordInfo>& b) {
    return WordInfo::WordInfoComparator()(a, b.get());
  });
  words.emplace(at, w);
}

void LineInfo::joinConsecutiveWords(int i) {
  // Moved out before the erase, so that the word lives until its symbols have been handed over.
  std::unique_ptr<WordInfo> next = std::move(words[static_cast<size_t>(i) + 1]);
  words.erase(words.begin() + i + 1);
  WordInfo* target = words[static_cast<size_t>(i)].get();
  for (SymbolInfo* s : next->symbols) {
    s->word = target;
    target->mergeSymbol(s);
  }
}

std::unique_ptr<WordInfo> LineInfo::releaseWord(WordInfo* w) {
  auto at = std::find_if(words.begin(), words.end(), [w](const std::unique_ptr<WordInfo>& p) { return p.get() == w; });
  if (at == words.end()) return nullptr;
  std::unique_ptr<WordInfo> out = std::move(*at);
  // Only the emptied slot goes; the word's line pointer and the line's rectangle stay as they
  // were.
  words.erase(at);
  return out;
}

void fillVectorWithLineSymbols(const LineInfo& line, std::vector<SymbolInfo*>& out) {
  for (const auto& w : line.words) out.insert(out.end(), w->symbols.begin(), w->symbols.end());
}

}  // namespace detail
}  // namespace varnok
