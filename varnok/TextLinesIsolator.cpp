/*
 * Gathers recognised symbols into text lines and words, then cuts up the symbols that stayed
 * uncertain. Sure letters and digits found the lines; their heights decide which neighbours may be
 * attached, and later steps mark hyphens and commas, join words, segment what is still uncertain
 * and settle the case of letters that differ only in size. m_symbols owns the records in sorted
 * order, while words merely point to them, so a record must leave its word before it is erased.
 * Types are written into the shared symbols, from which releaseLines builds the result.
 */
#include "varnok/TextLinesIsolator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "varnok/SideProfilesSegmentator.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/VerScanner.h"

namespace varnok {

using detail::LineInfo;
using detail::SymbolInfo;
using detail::WordInfo;

namespace {

// The median of a sorted list: the middle value, or the mean of the two
// middle ones.
float median(const std::vector<int>& sorted) {
  // Needs at least one value, since n / 2 - 1 would wrap round for an empty list; the callers test
  // for that first. Heights 10 and 13 give 11.5.
  const size_t n = sorted.size();
  if (n % 2 == 1) return static_cast<float>(sorted[n / 2]);
  return static_cast<float>(sorted[n / 2 - 1] + sorted[n / 2]) * 0.5f;
}

// The letters whose capital has the small letter's shape at a capital's
// height (the small letter standing on the line without ascender or
// descender): the network sees each window scaled to its input, so only
// the line can tell the two apart.
bool isSizeOnlyLetter(SymbolType t) {
  switch (t) {
    case Smallc: case Smallo: case Smalls: case Smallu: case Smallv: case Smallw: case Smallx: case Smallz:
    case CapitalC: case CapitalO: case CapitalS: case CapitalU: case CapitalV: case CapitalW: case CapitalX:
    case CapitalZ:
      return true;
    default:
      return false;
  }
}

// The least ratio of a capital's height to a small letter's.
constexpr float kCapitalToSmall = 1.2f;

// The median height of the line's sure symbols that pass the test; 0 for none.
template <class Test>
float medianHeight(const LineInfo& line, Test test) {
  std::vector<int> heights;
  for (const auto& word : line.words)
    for (const SymbolInfo* s : word->symbols)
      if (s->certain && test(s->symbol->type)) heights.push_back(s->rect().height);
  std::sort(heights.begin(), heights.end());
  return heights.empty() ? 0.0f : median(heights);
}

bool rowsMeet(const Rect& a, const Rect& b) { return a.y <= b.bottom() && b.y <= a.bottom(); }

// The rows two rectangles share (for rectangles whose rows meet).
int verticalOverlap(const Rect& a, const Rect& b) {
  const bool aFirst = Rect::ComparatorYX()(a, b);
  const Rect& upper = aFirst ? a : b;
  const Rect& lower = aFirst ? b : a;
  return lower.height - std::max(0, lower.yEnd() - upper.yEnd());
}

// One level of the cut search: its candidate cuts, the one being tried, the
// columns already accepted, and the recognition of the piece ending at the
// cut (levels below the first).
struct CutLineIterationData {
  std::unique_ptr<SideProfilesSegmentator::CutLines> cutLines;
  int current = -1;
  std::vector<int> usedPositions;
  std::shared_ptr<SymbolData> symbol;

  bool isAlreadyUsed(int column) const {
    return std::find(usedPositions.begin(), usedPositions.end(), column) != usedPositions.end();
  }
  int column() const { return (*cutLines)[static_cast<size_t>(current)].line.x1; }
};

// A search key for the ordered list of records.
std::unique_ptr<SymbolInfo> createTempSymbolInfo(const Rect& rect) {
  return std::make_unique<SymbolInfo>(std::make_shared<SymbolData>(rect, NoSymbol, 0.0f), nullptr, false);
}

}  // namespace

TextLinesIsolator::TextLinesIsolator(std::shared_ptr<Image> image, Symbols& inputSymbols, LearnedNet& net,
                                     ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter), m_inputSymbols(inputSymbols), m_net(net) {}

TextLinesIsolator::~TextLinesIsolator() = default;

bool TextLinesIsolator::run() {
  for (const auto& s : m_inputSymbols) m_symbols.push_back(std::make_unique<SymbolInfo>(s, nullptr, false));
  std::stable_sort(m_symbols.begin(), m_symbols.end(),
                   [](const auto& a, const auto& b) { return detail::SymbolInfoComparator()(*a, *b); });
  for (const auto& record : m_symbols) {
    SymbolInfo* s = record.get();
    // The negated comparison rejects a NaN surety as well.
    if (!SymbolTypeQuery::isAlphanumeric(s->symbol->type) || !(s->symbol->surety >= 0.5f)) continue;
    s->certain = true;
    WordInfo* w = new WordInfo;
    w->mergeSymbol(s);
    s->word = w;
    LineInfo* line = findBestLine(*s->symbol);
    if (line) {
      w->line = line;
      line->mergeWord(w);
    } else {
      auto created = std::make_unique<LineInfo>();
      w->line = created.get();
      created->mergeWord(w);
      auto at = std::upper_bound(m_lines.begin(), m_lines.end(), created,
                                 [](const auto& a, const auto& b) { return a->rect.y < b->rect.y; });
      m_lines.insert(at, std::move(created));
    }
  }
  // The order matters: the statistics are taken while the lines hold only sure letters and digits,
  // formLines needs them for its height limit, hyphens are marked before the comma test sees them,
  // and segmentation handles only what is uncertain by then. The case decision comes last so that
  // it also covers the pieces cut out by segmentation.
  computeLinesStatistics();
  formLines();
  recognizeHyphens();
  recognizeCommas();
  divideIntoWords();
  applySegmentation();
  decideCaseByHeight();
  return true;
}

std::unique_ptr<TextLines> TextLinesIsolator::releaseLines() const {
  auto out = std::make_unique<TextLines>();
  for (const auto& line : m_lines) {
    auto textLine = std::make_shared<TextLine>();
    textLine->rect = line->rect;
    for (const auto& word : line->words) {
      auto textWord = std::make_shared<TextWord>();
      textWord->rect = word->rect;
      for (SymbolInfo* s : word->symbols) {
        // Uncertain symbols lose their type here, and since the symbol is shared, the caller's
        // list shows the change too.
        if (!s->certain) s->symbol->type = NoSymbol;
        textWord->symbols.push_back(s->symbol);
      }
      textLine->words.push_back(textWord);
    }
    out->push_back(textLine);
  }
  return out;
}

void TextLinesIsolator::findTouchedLines(const SymbolData& symbol, std::vector<LineInfo*>& out) {
  for (const auto& line : m_lines) {
    if (line->rect.y >= symbol.rect.yEnd()) break;
    if (rowsMeet(line->rect, symbol.rect)) out.push_back(line.get());
  }
}

LineInfo* TextLinesIsolator::findBestLine(const SymbolData& symbol) {
  std::vector<LineInfo*> touched;
  findTouchedLines(symbol, touched);
  std::vector<std::pair<int, LineInfo*>> ranked;
  for (LineInfo* line : touched) ranked.emplace_back(verticalOverlap(line->rect, symbol.rect), line);
  // The stable sort keeps lines of equal overlap in their list order. The first line with a symbol
  // of similar height wins, so the line with the most shared rows can still be passed over.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [overlap, line] : ranked)
    if (determineIfBelongsToLine(symbol, *line)) return line;
  return nullptr;
}

bool TextLinesIsolator::determineIfBelongsToLine(const SymbolData& symbol, const LineInfo& line) const {
  for (const auto& word : line.words)
    for (const SymbolInfo* s : word->symbols)
      if (checkIfSameMetrics(symbol, *s->symbol)) return true;
  return false;
}

bool TextLinesIsolator::checkIfSameMetrics(const SymbolData& a, const SymbolData& b) const {
  const int ha = a.rect.height, hb = b.rect.height;
  const int smaller = std::min(ha, hb);
  if (smaller <= 0) return false;
  // The difference is taken relative to the smaller height. Heights 10 and 17 give 0.7 and match;
  // 10 and 18 do not, because 0.8 as a float widens to slightly more than the double 0.8.
  const float quotient = static_cast<float>(std::abs(ha - hb)) / static_cast<float>(smaller);
  return static_cast<double>(quotient) <= 0.8;
}

void TextLinesIsolator::computeLinesStatistics() {
  std::vector<int> heights[5];
  for (const auto& line : m_lines) {
    for (const auto& word : line->words)
      for (const SymbolInfo* s : word->symbols) {
        const SymbolType t = s->symbol->type;
        const int h = s->rect().height;
        const bool asc = SymbolTypeQuery::hasAscender(t), desc = SymbolTypeQuery::hasDescender(t);
        // Capitals and digits have ascenders, so they enter kind 1 as well as kinds 3 and 4; J and
        // Q enter only kind 1, and j, with both features, enters none.
        if (!asc && !desc) heights[0].push_back(h);
        if (asc && !desc && t != Smallt && t != Smallf && t != Smalli) heights[1].push_back(h);
        if (desc && !asc) heights[2].push_back(h);
        if (SymbolTypeQuery::isUppercaseLetter(t) && t != CapitalJ && t != CapitalQ) heights[3].push_back(h);
        if (SymbolTypeQuery::isDigit(t)) heights[4].push_back(h);
      }
    for (int k = 0; k < 5; ++k) {
      std::sort(heights[k].begin(), heights[k].end());
      line->dimensions.heights[k] = heights[k].empty() ? 0 : static_cast<int>(median(heights[k]) + 0.5f);
    }
  }
}

// Capitals set the limit if they stand at least 3 rows above the plain small letters, else
// ascenders with at least 2 rows, else the small letters: capitals of 31 allow 40, ascenders of 31
// allow 43, small letters of 21 allow 48. After -1, no symbol fits the limit in formLines.
int TextLinesIsolator::determineMaxSymbolHeight(const CharactersDimensions& dims) {
  const int* d = dims.heights;
  if (d[3] > 0 && d[3] - 3 >= d[0]) return static_cast<int>(static_cast<float>(d[3]) * 1.3f);
  if (d[1] > 0 && d[1] - 2 >= d[0]) return static_cast<int>(static_cast<float>(d[1]) * 1.4f);
  if (d[0] > 0) return static_cast<int>(static_cast<float>(d[0]) * 2.3f);
  return -1;
}

int TextLinesIsolator::determineWhatHasNearestHeight(const CharactersDimensions& dims,
                                                     const SymbolData& symbol) const {
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int k = 0; k < 5; ++k) {
    // A kind without heights is put at INT_MAX so that it loses to a measured one; on equal
    // distances the lower kind wins.
    const int64_t height = dims.heights[k] == 0 ? INT_MAX : dims.heights[k];
    const int64_t distance = std::abs(int64_t(symbol.rect.height) - height);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return best;
}

// Appends the nearest symbols on the given side whose rows meet the band: those sharing the
// smallest left edge for Right, the largest right end for Left. leaveOut is removed only after
// that choice, so a left-out neighbour hides the symbols beyond it. The result also counts what
// found held before.
bool TextLinesIsolator::findAdjacentSymbols(const Rect& band, Direction direction, SymbolInfoPointers& found,
                                            const SymbolInfoPointers& leaveOut) {
  SymbolInfoPointers candidates;
  for (const auto& record : m_symbols) {
    const Rect& r = record->rect();
    if (!rowsMeet(r, band)) continue;
    if (direction == Right ? r.x >= band.x : r.right() <= band.x) candidates.push_back(record.get());
  }
  if (!candidates.empty()) {
    if (direction == Right) {
      std::stable_sort(candidates.begin(), candidates.end(), SymbolInfo::SymbolInfoPointerComparator());
      const int x = candidates.front()->rect().x;
      for (SymbolInfo* s : candidates) {
        if (s->rect().x != x) break;
        found.push_back(s);
      }
    } else {
      std::stable_sort(candidates.begin(), candidates.end(), detail::SymbolInfoPointerX2Comparator());
      const int xEnd = candidates.back()->rect().xEnd();
      for (auto it = candidates.rbegin(); it != candidates.rend() && (*it)->rect().xEnd() == xEnd; ++it)
        found.push_back(*it);
    }
  }
  for (SymbolInfo* s : leaveOut) {
    auto at = std::find(found.begin(), found.end(), s);
    if (at != found.end()) found.erase(at);
  }
  return !found.empty();
}

void TextLinesIsolator::formLines() {
  for (const auto& linePtr : m_lines) {
    LineInfo* line = linePtr.get();
    const int maxHeight = determineMaxSymbolHeight(line->dimensions);
    // Attaches s to the line when it is free and not too tall; a symbol of
    // the line moves the band onto itself.
    auto visit = [&](SymbolInfo* s, Rect& band) {
      if (s->rect().height > maxHeight) return;
      if (!s->word) {
        WordInfo* w = new WordInfo;
        w->mergeSymbol(s);
        s->word = w;
        w->line = line;
        line->mergeWord(w);
      }
      if (s->word->line == line) band = s->rect();
    };
    Rect band = line->words.front()->rect;
    // The rightward sweep starts one column past the first word's left edge. After each symbol,
    // attached or not, band.x moves beyond that symbol's left edge, so the sweep keeps advancing
    // and the loop ends.
    band.x += 1;
    for (;;) {
      SymbolInfoPointers found;
      if (!findAdjacentSymbols(band, Right, found, {})) break;
      for (SymbolInfo* s : found) {
        visit(s, band);
        band.x = s->rect().x + 1;
      }
    }
    band = line->words.back()->rect;
    // The leftward search takes symbols whose right column is at most band.x. For x 100 and width
    // 10 that is 108, short of the symbol's own last column 109, so it is not found again.
    band.x = band.x + band.width - 2;
    for (;;) {
      SymbolInfoPointers found;
      if (!findAdjacentSymbols(band, Left, found, {})) break;
      for (SymbolInfo* s : found) {
        visit(s, band);
        band.x = s->rect().x + s->rect().width - 2;
      }
    }
  }
}

void TextLinesIsolator::recognizeHyphens() {
  for (const auto& line : m_lines) {
    const int* d = line->dimensions.heights;
    SymbolInfoPointers symbols;
    fillVectorWithLineSymbols(*line, symbols);
    for (SymbolInfo* s : symbols) {
      const Rect& r = s->rect();
      if (s->certain || r.width <= r.height) continue;
      bool hyphen = false;
      if (d[0] > 0) {
        // A small-letter height of 21 gives 10, so the symbol may be at most 9 high; without small
        // letters, capitals or else ascenders of 31 allow up to 10.
        hyphen = r.height < d[0] / 2;
      } else {
        const int reference = d[3] != 0 ? d[3] : d[1];
        hyphen = reference != 0 && r.height <= reference / 3;
      }
      if (hyphen) {
        s->certain = true;
        s->symbol->type = CharHyphen;
      }
    }
  }
}

void TextLinesIsolator::recognizeCommas() {
  for (const auto& line : m_lines) {
    SymbolInfoPointers symbols;
    fillVectorWithLineSymbols(*line, symbols);
    for (SymbolInfo* s : symbols) {
      if (s->certain) continue;
      const Rect& r = s->rect();
      const SymbolInfo* neighbour = nullptr;
      int bestGap = INT_MAX;
      for (const SymbolInfo* t : symbols) {
        if (t == s) continue;
        const Rect& tr = t->rect();
        if (!rowsMeet(tr, r) || tr.right() > r.x) continue;
        const int gap = r.x - tr.right();
        if (gap < bestGap) {
          bestGap = gap;
          neighbour = t;
        }
      }
      // The nearest symbol to the left serves as the reference. A comma must start lower by two
      // thirds of its own height, so one 9 high must begin at least 6 rows below the neighbour's
      // top.
      if (neighbour && r.y - neighbour->rect().y >= (2 * r.height) / 3) {
        s->certain = true;
        s->symbol->type = CharComma;
      }
    }
  }
}

void TextLinesIsolator::divideIntoWords() {
  // Measures from the first symbol of each word, which holds while the left word is a single
  // symbol. A symbol at column 10, 10 wide, and one at 23 give 4, one more than the empty columns
  // between them.
  auto gapBetween = [](const WordInfo& a, const WordInfo& b) {
    const Rect& first = a.symbols.front()->rect();
    return b.symbols.front()->rect().x - (first.x + first.width) + 1;
  };
  for (const auto& line : m_lines) {
    const int n = static_cast<int>(line->words.size());
    std::vector<int> gaps;
    for (int k = 0; k + 1 < n; ++k) gaps.push_back(gapBetween(*line->words[k], *line->words[k + 1]));
    if (gaps.size() <= 10) continue;
    std::sort(gaps.begin(), gaps.end());
    // For 11 gaps the index is 6, the seventh smallest gap. Gaps up to 3 above that value count as
    // lying inside a word.
    const int at = static_cast<int>(static_cast<float>(3 * gaps.size()) / 5.0f);
    const int threshold = gaps[static_cast<size_t>(at)];
    // Going from right to left keeps the left word of each pair at its single symbol, as
    // gapBetween needs.
    for (int k = n - 1; k >= 1; --k)
      if (gapBetween(*line->words[k - 1], *line->words[k]) <= threshold + 3) line->joinConsecutiveWords(k - 1);
  }
}

std::shared_ptr<SymbolData> TextLinesIsolator::recognize(const Rect& rect) const {
  auto symbol = std::make_shared<SymbolData>();
  m_net.forward(*m_image, rect, *symbol);
  return symbol;
}

void TextLinesIsolator::applySegmentation() {
  // Building the segmentator reads the prototype file, so one serves all symbols; its box stays
  // null until segmentSymbol sets it.
  SideProfilesSegmentator segmentator(m_image, nullptr, nullptr);
  for (const auto& line : m_lines)
    for (const auto& word : line->words)
      for (size_t position = 0; position < word->symbols.size(); ++position) {
        // Reached by index because segmentSymbol removes and adds symbols in this very list; the
        // pieces it adds are certain and are passed over.
        SymbolInfo* s = word->symbols[position];
        if (!s->certain) segmentSymbol(segmentator, word.get(), s);
      }
}

// Searches depth first, from right to left, for cuts that split the symbol into recognisable
// characters. Each level holds the cuts proposed for what remains left of the previous level's
// cut; a level that runs out is dropped and the one before tries its next cut. If no chain of cuts
// reaches the left edge, the symbol stays as it was.
void TextLinesIsolator::segmentSymbol(SideProfilesSegmentator& segmentator, WordInfo* word, SymbolInfo* s) {
  const Rect whole = s->rect();
  const int x0 = whole.x, y0 = whole.y, w0 = whole.width, h0 = whole.height;
  Rect box = whole;
  std::vector<CutLineIterationData> levels(1);
  levels[0].cutLines = std::make_unique<SideProfilesSegmentator::CutLines>();
  levels[0].cutLines->push_back({Line(x0 + w0, y0, x0 + w0, y0 + h0), NoSymbol});
  while (!levels.empty()) {
    // The pop_back and push_back below invalidate this reference, so level must not be used past
    // them.
    CutLineIterationData& level = levels.back();
    if (++level.current >= static_cast<int>(level.cutLines->size())) {
      levels.pop_back();
      continue;
    }
    const int c = level.column();
    // A column already accepted here led to a dead end, so another cut at it need not be followed
    // again.
    if (level.isAlreadyUsed(c)) continue;
    if (levels.size() >= 2) {
      const int p = levels[levels.size() - 2].column();
      const Rect piece(c, y0, p - c, h0);
      if (piece.width <= 0) continue;
      VerScanner scanner(m_image, piece);
      scanner.run();
      const VerScanner::Objects* objects = scanner.getObjects();
      if (!objects || objects->empty()) continue;
      Rect largest;
      bool any = false;
      for (const auto& object : *objects) {
        Rect r;
        object->findMinimumBoundingRectangle(r);
        // Only the object with the largest bounding box is recognised, which keeps stray fragments
        // beside it from widening the window. The areas are computed in 64 bits to avoid overflow.
        if (!any || int64_t(r.width) * r.height > int64_t(largest.width) * largest.height) largest = r;
        any = true;
      }
      level.symbol = recognize(largest);
      if (!SymbolTypeQuery::isAlphanumeric(level.symbol->type) || !(double(level.symbol->surety) >= 0.5)) continue;
    }
    level.usedPositions.push_back(c);
    // Two columns or fewer to the left count as fully cut. A symbol that is itself this narrow
    // stops at the first level and is left alone.
    if (c - x0 <= 2) break;
    box = Rect(x0, y0, c - x0, h0);
    segmentator.setBox(&box);
    segmentator.run();
    CutLineIterationData next;
    next.cutLines = segmentator.releaseCutLines();
    levels.push_back(std::move(next));
  }
  // Level 0 is only the right edge and has no recognition, so the pieces are levels 1 upward; the
  // last one is the leftmost.
  if (levels.size() <= 1) return;
  word->removeSymbol(s);
  for (size_t k = levels.size() - 1; k >= 1; --k) {
    auto* piece = new SymbolInfo(levels[k].symbol, word, true);
    word->mergeSymbol(piece);
    mergeSymbolInfo(piece);
  }
  eraseSymbolInfo(s);
}

void TextLinesIsolator::splitSymbols() {
  for (const auto& line : m_lines)
    for (const auto& word : line->words)
      for (size_t position = 0; position < word->symbols.size(); ++position) {
        SymbolInfo* s = word->symbols[position];
        if (s->certain) continue;
        const Rect r = s->rect();
        const int m = r.x + r.width / 2;
        // A symbol at 50, 20 wide, is tried at 60, 58 and 62; columns outside a narrow symbol are
        // skipped, and the first cut with both halves at 0.3 or more is taken.
        for (int column : {m, m - 2, m + 2}) {
          if (!(r.x < column && column < r.x + r.width)) continue;
          Rect left, right;
          r.cutVertically(column, left, right);
          std::shared_ptr<SymbolData> leftSymbol = recognize(left);
          if (!(double(leftSymbol->surety) >= 0.3)) continue;
          std::shared_ptr<SymbolData> rightSymbol = recognize(right);
          if (!(double(rightSymbol->surety) >= 0.3)) continue;
          word->removeSymbol(s);
          for (const auto& part : {leftSymbol, rightSymbol}) {
            auto* piece = new SymbolInfo(part, word.get(), true);
            word->mergeSymbol(piece);
            mergeSymbolInfo(piece);
          }
          eraseSymbolInfo(s);
          break;
        }
      }
}

void TextLinesIsolator::destroyWord(WordInfo* word) {
  LineInfo* line = word->line;
  if (!line) return;
  for (SymbolInfo* s : word->symbols) s->word = nullptr;
  line->releaseWord(word);
}

void TextLinesIsolator::joinWithDots() {
  SymbolInfos collected;
  for (size_t index = 0; index < m_symbols.size(); ++index) {
    SymbolInfo* s = m_symbols[index].get();
    LineInfo* line = s->word && s->word->line ? s->word->line : findBestLine(*s->symbol);
    if (!line) continue;
    const int kind = determineWhatHasNearestHeight(line->dimensions, *s->symbol);
    if (kind != 0 && kind != 2) continue;
    const Rect r = s->rect();
    // For a stem at column 50 and row 40, 4 wide and 20 high, the dot must lie within columns 47
    // to 56 and rows 20 to 39.
    const Rect window(r.x - 3, r.y - r.height, r.width + 6, r.height);
    std::unique_ptr<SymbolInfo> key = createTempSymbolInfo(Rect(r.x - r.width, 0, 0, 0));
    auto from = std::lower_bound(m_symbols.begin(), m_symbols.end(), key, [](const auto& a, const auto& b) {
      return detail::SymbolInfoComparator()(*a, *b);
    });
    for (auto it = from; it != m_symbols.end(); ++it) {
      SymbolInfo* t = it->get();
      const Rect& tr = t->rect();
      if (tr.x >= r.x + r.width + 3) break;
      if (!(tr.x >= window.x && tr.xEnd() <= window.xEnd() && tr.y >= window.y && tr.yEnd() <= r.y)) continue;
      std::shared_ptr<SymbolData> joined = recognize(r + tr);
      if (!(double(joined->surety) >= 0.2) || (joined->type != Smalli && joined->type != Smallj)) continue;
      auto record = std::make_unique<SymbolInfo>(joined, nullptr, true);
      WordInfo* w = new WordInfo;
      w->mergeSymbol(record.get());
      record->word = w;
      w->line = line;
      line->mergeWord(w);
      // New records wait in collected because inserting them now would shift m_symbols under the
      // loops.
      collected.push_back(std::move(record));
      for (SymbolInfo* u : {s, t})
        if (u->word) {
          u->certain = false;
          destroyWord(u->word);
        }
    }
  }
  for (auto& record : collected) mergeSymbolInfo(record.release());
}

void TextLinesIsolator::decideCaseByHeight() {
  for (const auto& line : m_lines) {
    // The heights come from the letters whose case their shape shows: the
    // small ones without ascender or descender, and the capitals (not J and
    // Q, which may descend, nor I, K and P, whose windows look like l, k and
    // p); without such a capital, the ascenders of b, d and h, which stand
    // about as tall.
    const float small = medianHeight(*line, [](SymbolType t) {
      return SymbolTypeQuery::isLowercaseLetter(t) && SymbolTypeQuery::hasNoAscenderAndNoDescender(t) &&
             !isSizeOnlyLetter(t);
    });
    float tall = medianHeight(*line, [](SymbolType t) {
      return SymbolTypeQuery::isUppercaseLetter(t) && !isSizeOnlyLetter(t) && t != CapitalJ && t != CapitalQ &&
             t != CapitalI && t != CapitalK && t != CapitalP;
    });
    if (tall == 0.0f)
      tall = medianHeight(*line, [](SymbolType t) { return t == Smallb || t == Smalld || t == Smallh; });
    // A capital stands more than a fifth taller than the small letters (as
    // the text engine's line check has it): a line without both heights,
    // or with heights closer than that, decides nothing.
    if (small == 0.0f || !(tall > kCapitalToSmall * small)) continue;
    for (const auto& word : line->words)
      for (SymbolInfo* s : word->symbols) {
        const SymbolType t = s->symbol->type;
        if (!s->certain || !isSizeOnlyLetter(t)) continue;
        // With small at 20 and tall at 28, a height of 25 gives a capital and 24, equally far from
        // both, a small letter.
        const float h = static_cast<float>(s->rect().height);
        const bool capital = std::abs(h - tall) < std::abs(h - small);
        // Both cases are first brought to the small letter, 32 above its capital: type 48 becomes
        // 80, and 80 - 32 gives the capital back.
        const SymbolType lower = SymbolTypeQuery::isUppercaseLetter(t) ? SymbolType(t + (Smalla - CapitalA)) : t;
        s->symbol->type = capital ? SymbolType(lower - (Smalla - CapitalA)) : lower;
      }
  }
}

// Takes ownership of s. Inserting after equal records keeps their order, and the pointers held by
// words stay valid because only the unique_ptrs move.
void TextLinesIsolator::mergeSymbolInfo(SymbolInfo* s) {
  std::unique_ptr<SymbolInfo> owned(s);
  auto at = std::upper_bound(m_symbols.begin(), m_symbols.end(), owned, [](const auto& a, const auto& b) {
    return detail::SymbolInfoComparator()(*a, *b);
  });
  m_symbols.insert(at, std::move(owned));
}

void TextLinesIsolator::eraseSymbolInfo(SymbolInfo* s) {
  // Compared by address, since different records can rank equal in the sort order; a record not in
  // the list is ignored.
  auto at = std::find_if(m_symbols.begin(), m_symbols.end(), [s](const auto& p) { return p.get() == s; });
  if (at != m_symbols.end()) m_symbols.erase(at);
}

}  // namespace varnok
