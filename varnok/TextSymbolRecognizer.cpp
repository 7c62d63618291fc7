/*
 * Classifies the connected components of an area, sorts them into provisional text lines and
 * appends the survivors to the output list, where pieces of broken characters are then joined.
 * Sure letters and digits set up the lines; weaker symbols and marks must attach to one of them or
 * are dropped. The joining works on the output from index start onwards, so earlier entries stay
 * untouched. It first tries unions that the network reads again, then purely geometric rules for
 * quotes, colons, semicolons, umlauts and exclamation marks. Both stages erase entries while
 * walking by index, which is why positions are adjusted after each join.
 */
#include "varnok/TextSymbolRecognizer.h"

#include <algorithm>
#include <initializer_list>

#include "varnok/SymbolTypeQuery.h"

namespace varnok {

namespace {

using Symbol = TextSymbolRecognizer::Symbol;

int top(const Symbol& s) { return s->rect().y; }
int bottom(const Symbol& s) { return s->rect().bottom(); }
int leftX(const Symbol& s) { return s->rect().x; }
int rightX(const Symbol& s) { return s->rect().right(); }
int width(const Symbol& s) { return s->rect().width; }
int height(const Symbol& s) { return s->rect().height; }
SymbolType type(const Symbol& s) { return s->type(); }
float surety(const Symbol& s) { return s->surety(); }

bool oneOf(SymbolType t, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), int(t)) != types.end();
}

// P's rectangle holds S's.
bool inside(const Rect& s, const Rect& p) {
  return p.x <= s.x && s.xEnd() <= p.xEnd() && p.y <= s.y && s.yEnd() <= p.yEnd();
}

// One long side is enough: a 5 x 1 dash counts as larger.
bool largerThan4x4(const Symbol& s) { return width(s) > 4 || height(s) > 4; }

bool isMark(SymbolType t) { return oneOf(t, {CharComma, CharApostrophe, CharGrave}); }

// The readings of an i's or j's stem without its dot.
bool strokeLike(SymbolType t) {
  return oneOf(t, {Digit1, Smalll, CapitalI, CharVerticalBar, CharBracketRight, CharParenRight, CapitalJ, CharGrave,
                   CharComma, Smallt, CharBackslash});
}

bool isSmallIOrJ(SymbolType t) { return t == Smalli || t == Smallj; }
bool isSmallG(SymbolType t) { return t == Smallg; }

// One row of the shape table of the horizontal join.
struct ShapeRow {
  SymbolType result;
  float above;
  std::initializer_list<int> first;
  std::initializer_list<int> second;
  bool anyFirstWhenUnsure;  // any type of A (of B) when its surety is below 0.01
};

// Does not compare row.result with the type of c; that is left to the caller. The surety must
// exceed the limit, so a union at exactly 0.91 fails a row with 0.91.
bool shapeRowAccepts(const ShapeRow& row, const Symbol& c, const Symbol& a, const Symbol& b) {
  if (surety(c) <= row.above) return false;
  const bool firstFits = oneOf(type(a), row.first) || (row.anyFirstWhenUnsure && surety(a) < 0.01f);
  const bool secondFits = oneOf(type(b), row.second) || (row.anyFirstWhenUnsure && surety(b) < 0.01f);
  return firstFits && secondFits;
}

// The shapes that a broken letter or a two-part mark make up.
bool shapeTableAccepts(const Symbol& c, const Symbol& a, const Symbol& b) {
  // Static like the table itself: copying a row copies only its initializer_list handles, so the
  // copy in kRows refers to the arrays that belong to kD.
  static const ShapeRow kD{CapitalD, 0.91f, {Smalll, CapitalI, Digit1}, {CharParenRight}, false};
  static const ShapeRow kRows[] = {
      {CharQuotation, 0.91f, {CharComma}, {CharComma}, false},
      kD,
      {CapitalO, 0.87f, {CharParenLeft, CapitalL}, {CharParenRight}, false},
      {Smalld, 0.79f, {CharParenLeft}, {CharBraceRight}, false},
      {Smalle, 0.25f, {CapitalC, CharParenLeft}, {CharGreater, CapitalA}, false},
      {Smallh, 0.63f, {CharBraceRight, Smalll, CapitalI}, {Smalll, Smallt}, false},
      {Smallm, 0.92f, {Smalln}, {Digit1, Smalll}, false},
      {Smalln, 0.68f, {Smalll, CapitalI, Smallr}, {Smalll, Digit1}, true},
      {Smallt, 0.48f, {CharVerticalBar}, {CharFullStop}, false},
      {Smallu, 0.21f, {Smalll, CapitalI}, {Smalll}, false},
      {Smallw, 0.93f, {CharSlash, CapitalM}, {Smallr}, false},
      {Smally, 0.59f, {CharBackslash}, {CharComma}, false},
  };
  for (const ShapeRow& row : kRows) {
    if (row.result != type(c)) continue;
    if (shapeRowAccepts(row, c, a, b)) return true;
    if (row.result == Smallw && shapeRowAccepts(kD, c, a, b)) return true;
    return false;
  }
  return false;
}

}  // namespace

// ---- TextLine ----

TextSymbolRecognizer::TextLine::TextLine(const Symbol& symbol) {
  // Derives four guide lines from one symbol by assuming three zones of equal height. A symbol
  // with ascender and descender at rows 10 to 40, one with only an ascender at 10 to 30, one with
  // only a descender at 20 to 40 and one with neither at 20 to 30 all give ascender 10, mean 20,
  // base 30 and descender 40.
  const int t = top(symbol), b = symbol->rect().yEnd(), mid = (t + b) / 2;
  const bool asc = SymbolTypeQuery::hasAscender(type(symbol));
  const bool desc = SymbolTypeQuery::hasDescender(type(symbol));
  if (asc && desc) {
    ascenderLine = t;
    descenderLine = b;
    meanLine = (2 * t + b) / 3;
    baseLine = 2 * meanLine - t;
  } else if (asc) {
    ascenderLine = t;
    meanLine = mid;
    baseLine = b;
    descenderLine = 2 * b - mid;
  } else if (desc) {
    meanLine = t;
    baseLine = mid;
    descenderLine = b;
    ascenderLine = 2 * t - mid;
  } else {
    meanLine = t;
    baseLine = b;
    ascenderLine = 2 * t - b;
    descenderLine = 2 * b - t;
  }
  left = leftX(symbol);
  right = symbol->rect().xEnd();
  maxWidth = width(symbol);
  m_symbols.push_back(symbol);
}

// Takes a symbol whose top and bottom fit the zones its type calls for, and refuses it without
// changing the line otherwise. With guide lines at 10, 20, 30 and 40, a letter with neither
// ascender nor descender must start at rows 11 to 29 and end at 21 to 39. Columns are not tested,
// so distant words on the same rows share a line.
bool TextSymbolRecognizer::TextLine::addGoodSymbol(const Symbol& symbol) {
  const int t = top(symbol), b = symbol->rect().yEnd();
  const bool asc = SymbolTypeQuery::hasAscender(type(symbol));
  const bool desc = SymbolTypeQuery::hasDescender(type(symbol));
  if (!asc && t <= ascenderLine) return false;
  if (asc ? t >= meanLine : t >= baseLine) return false;
  if (desc ? b <= baseLine : (b <= meanLine || b >= descenderLine)) return false;
  insert(symbol);
  if (!asc) {
    // Moves halfway towards the new symbol, so recent symbols weigh more than old ones: a mean
    // line at 20 and a top at 23 give 21. The ascender and descender lines instead only move
    // outwards.
    if (t != meanLine) meanLine = (t + meanLine) / 2;
  } else {
    ascenderLine = std::min(ascenderLine, t);
  }
  if (!desc) {
    if (b != baseLine) baseLine = (b + baseLine) / 2;
  } else {
    descenderLine = std::max(descenderLine, b);
  }
  left = std::min(left, leftX(symbol));
  right = std::max(right, symbol->rect().xEnd());
  maxWidth = std::max(maxWidth, width(symbol));
  return true;
}

// Attaches a symbol by position alone: its rows must meet the band between ascender and descender
// line, and its columns must come within maxWidth of the line's span. With right 100 and maxWidth
// 12, a start at 111 is taken and one at 112 refused. The guide lines and maxWidth stay as the
// sure symbols left them, but the span grows, so a row of marks can extend the line step by step.
bool TextSymbolRecognizer::TextLine::addBadSymbol(const Symbol& symbol) {
  const Rect& r = symbol->rect();
  if (r.x - maxWidth >= right || r.xEnd() + maxWidth <= left || r.y >= descenderLine || r.yEnd() <= ascenderLine)
    return false;
  insert(symbol);
  left = std::min(left, r.x);
  right = std::max(right, r.xEnd());
  return true;
}

// Keeps the symbols ordered by left edge, a new one after those with an equal edge. joinSymbols
// needs this order to find neighbours next to each other.
void TextSymbolRecognizer::TextLine::insert(const Symbol& symbol) {
  auto at = std::find_if(m_symbols.begin(), m_symbols.end(), [&](const Symbol& s) { return leftX(s) > leftX(symbol); });
  m_symbols.insert(at, symbol);
}

void TextSymbolRecognizer::TextLine::validateSymbols() {
  for (size_t i = 0; i < m_symbols.size();) {
    if (validateSymbol(i))
      ++i;
    else
      m_symbols.erase(m_symbols.begin() + long(i));
  }
}

// Letters and digits always stay; other symbols go when they lie wholly inside a neighbour, such
// as a speck within a letter.
bool TextSymbolRecognizer::TextLine::validateSymbol(size_t position) const {
  if (SymbolTypeQuery::isAlphanumeric(type(m_symbols[position]))) return true;
  return !joinSymbols(position);
}

// Merges nothing: it tells whether a neighbour's rectangle holds this one. The walk goes outwards
// in both directions and stops at the first neighbour that shares no column. Equal rectangles
// count as inside; of two equal marks the earlier is erased first, after which the later no longer
// has it as a holder.
bool TextSymbolRecognizer::TextLine::joinSymbols(size_t position) const {
  const Rect& s = m_symbols[position]->rect();
  auto overlaps = [&](const Rect& p) { return p.x < s.xEnd() && s.x < p.xEnd(); };
  for (size_t k = position; k-- > 0;) {
    const Rect& p = m_symbols[k]->rect();
    if (!overlaps(p)) break;
    if (inside(s, p)) return true;
  }
  for (size_t k = position + 1; k < m_symbols.size(); ++k) {
    const Rect& p = m_symbols[k]->rect();
    if (!overlaps(p)) break;
    if (inside(s, p)) return true;
  }
  return false;
}

// ---- the recogniser ----

TextSymbolRecognizer::TextSymbolRecognizer(std::shared_ptr<Image> image, const Rect& area, const AllNet& net,
                                           const VerScanner::Objects& components, SymbolList& output,
                                           unsigned count, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter),
      m_area(area),
      m_net(net),
      m_components(components),
      m_output(output),
      m_count(count) {}

// Ties on the left edge are broken by the top, which keeps the order of stacked pieces independent
// of how the sort treats equal elements.
bool TextSymbolRecognizer::compareRectsX(const Symbol& a, const Symbol& b) {
  return leftX(a) < leftX(b) || (leftX(a) == leftX(b) && top(a) < top(b));
}

// Builds a new symbol on every call and leaves the lists alone, so the join searches can try a
// union and discard it. Without an image the symbol comes back without an answer from the network.
Symbol TextSymbolRecognizer::classify(const Rect& rect) const {
  auto symbol = std::make_shared<ComplexSymbolData>(rect, m_count);
  if (m_image) m_net.forward(*m_image, *symbol);
  return symbol;
}

bool TextSymbolRecognizer::run() {
  m_working.clear();
  m_lines.clear();
  recognizeSymbols();
  splitIntoLines();
  // The lines now hold every symbol that is kept. Left in place, the components would be output a
  // second time, and those that no line accepted would come back.
  m_working.clear();
  validateSymbols();
  // The output may already hold symbols from before this run; all later steps begin at this index.
  const size_t start = m_output.size();
  m_output.insert(m_output.end(), m_working.begin(), m_working.end());
  m_working.clear();
  // Has to come before the size filter below, which would otherwise remove small pieces that a
  // letter or mark still needs.
  joinSplittedSymbols(start);
  // Symbols of at most 4 x 4 pixels are noise unless they are punctuation;
  // a single pixel is noise whatever the network calls it: fitted to the
  // network's input it is a window of ink throughout, the shape of a dot,
  // and a page's noise would come out as rows of full stops in its lines.
  for (size_t k = start; k < m_output.size();) {
    const Symbol& s = m_output[k];
    const bool speck = width(s) <= 1 && height(s) <= 1;
    if (speck ||
        (width(s) <= 4 && height(s) <= 4 && !oneOf(type(s), {CharFullStop, CharComma, CharApostrophe, CharGrave})))
      m_output.erase(m_output.begin() + long(k));
    else
      ++k;
  }
  return true;
}

void TextSymbolRecognizer::recognizeSymbols() {
  for (const std::shared_ptr<VerObject>& component : m_components) {
    Rect r;
    component->findMinimumBoundingRectangle(r);
    // A component touching the area's border may be cut off: it is not classified.
    if (r.x > m_area.x && r.y > m_area.y && r.right() < m_area.xEnd() - 1 && r.bottom() < m_area.yEnd() - 1)
      m_working.push_back(classify(r));
  }
}

// Works in two passes, so that the guide lines come from sure letters and digits alone and are
// settled before a weaker symbol is tested against them. The first line that accepts a symbol gets
// it. With no sure letter or digit there is no line, and nothing reaches the output.
void TextSymbolRecognizer::splitIntoLines() {
  SymbolList others;
  for (const Symbol& s : m_working) {
    if (!(surety(s) > 0.95f && SymbolTypeQuery::isAlphanumeric(type(s)))) {
      others.push_back(s);
      continue;
    }
    bool taken = false;
    for (TextLine& line : m_lines)
      if (line.addGoodSymbol(s)) {
        taken = true;
        break;
      }
    if (!taken) m_lines.emplace_back(s);
  }
  for (const Symbol& s : others)
    for (TextLine& line : m_lines)
      if (line.addBadSymbol(s)) break;
}

void TextSymbolRecognizer::validateSymbols() {
  for (TextLine& line : m_lines) {
    line.validateSymbols();
    m_working.insert(m_working.end(), line.symbols().begin(), line.symbols().end());
  }
}

void TextSymbolRecognizer::joinSplittedSymbols(size_t start) {
  if (start >= m_output.size()) return;
  // The searches below stop at the first symbol too far to the right, which is only valid in order
  // of left edges.
  std::sort(m_output.begin() + long(start), m_output.end(), compareRectsX);

  for (size_t k = start; k < m_output.size();) {
    size_t first = 0, second = 0;
    Symbol joined = findSymbolsToJoin(start, k, first, second);
    if (!joined) {
      ++k;
      continue;
    }
    // The union is stored before the erase, as an erase to the left of first would shift that
    // position.
    m_output[first] = joined;
    m_output.erase(m_output.begin() + long(second));
    // When the join was made at k the index stays, so the union can take up a further piece. When
    // a pair further right was joined, the symbol at k has had its turn.
    if (k != first) ++k;
  }

  // The marks are tried in a fixed order and the first success ends the tries for that symbol.
  // Each try takes k by reference, because erasing a partner before k moves the symbol down.
  for (size_t k = start; k < m_output.size(); ++k) {
    if (!(surety(m_output[k]) > 0.4f)) continue;
    if (tryJoinSplitted_quotationMark(start, k)) continue;
    if (tryJoinSplitted_colon(start, k)) continue;
    if (tryJoinSplitted_semicolon(start, k)) continue;
    if (tryJoinSplitted_lettersWithUmlauts(start, k)) continue;
    tryJoinSplitted_exclamationMark(start, k);
  }
}

// Finds a join for symbol i and reports where the union goes (first) and which entry is erased
// (second). A vertical join wins at once. A horizontal one is weighed against what its right-hand
// piece could form with a third piece; the recursion ends because each horizontal partner lies
// further along the list.
Symbol TextSymbolRecognizer::findSymbolsToJoin(size_t start, size_t i, size_t& first, size_t& second) {
  const Symbol a = m_output[i];
  if (height(a) > 5) {
    Symbol r = findSymbolToJoinVertical(start, i, second);
    if (r) {
      first = i;
      return r;
    }
  }
  size_t j1 = 0;
  Symbol r1 = findSymbolToJoinHorizontal(i, j1);
  if (!r1) return nullptr;
  second = j1;
  size_t f2 = 0, s2 = 0;
  Symbol r2 = findSymbolsToJoin(start, j1, f2, s2);
  // Only a join made at j1 itself competes for the middle piece; one further right leaves r1
  // undisturbed.
  if (r2 && f2 == j1) {
    const Symbol third = m_output[s2];
    // A nearly unreadable left piece next to a sound third one belongs with the middle: sureties
    // of 0.05, 0.8 and 0.7 for a, third and r1 settle it without a further network call.
    if (surety(a) < 0.1f && surety(third) > 0.5f && surety(r1) > 0.5f) {
      first = i;
      return r1;
    }
    Symbol c3 = classify(a->rect() + m_output[j1]->rect() + third->rect());
    // Where the second join is an i or j, its stem with the dot, the three
    // pieces stand for one letter only if that letter has the dot too: a
    // letter without one (n and the i's stem read "m") would lose the i.
    const bool keepsDot = !isSmallIOrJ(type(r2)) || isSmallIOrJ(type(c3));
    if (keepsDot && (type(c3) == type(r1) ||
                     (type(c3) == Smallm && surety(c3) > 0.96f && type(r1) == Smalln && type(r2) == Smallu))) {
      first = i;
      // The middle piece stays listed for now. It lies inside the union, so a later round at i can
      // absorb it through the containment test of the horizontal search.
      second = s2;
      return c3;
    }
    // Compares the two ways of pairing three pieces. With a 0.9 and r2 0.8 against r1 0.6 and
    // third 0.7, 1.7 beats 1.3 and the right pair is joined; on a tie the left pair is.
    if (surety(a) + surety(r2) > surety(r1) + surety(third)) {
      first = j1;
      second = s2;
      return r2;
    }
    first = i;
    second = j1;
    return r1;
  }
  first = i;
  second = j1;
  return r1;
}

// Returns the first acceptable union of symbol i with one after it and leaves the partner's index
// in j. Contained pieces are settled first without the network; other pairs must share rows and
// are classified as one rectangle.
Symbol TextSymbolRecognizer::findSymbolToJoinHorizontal(size_t i, size_t& j) {
  const Symbol a = m_output[i];
  for (j = i + 1; j < m_output.size(); ++j) {
    const Symbol b = m_output[j];
    // Later symbols start at least as far right, so none of them can be nearer.
    if (leftX(b) - rightX(a) > 5) return nullptr;
    if (top(b) > bottom(a) || bottom(b) < top(a)) continue;
    if (inside(b->rect(), a->rect())) {
      // A contained piece keeps its own entry when it is bigger than a speck and at least as sure
      // as its holder, unless it reads as one of the two excepted marks. In the other cases the
      // holder absorbs it unchanged.
      if (largerThan4x4(b) && surety(a) <= surety(b) && type(b) != CharFullStop && type(b) != CharGreater) continue;
      return a;
    }
    if (inside(a->rect(), b->rect())) {
      if (largerThan4x4(a) && surety(b) <= surety(a) && type(a) != CharFullStop) continue;
      return b;
    }
    const Rect u = a->rect() + b->rect();
    if (!(u.width > 5 && u.height > 5)) continue;
    const Symbol c = classify(u);
    // A and B let one piece keep its type when the union is at least as sure and the other piece
    // is not almost certain itself. C covers two weak pieces: 0.5 and 0.6 may become a new letter
    // at 0.65, but not when either has reached 0.67.
    const bool ruleA = type(c) == type(a) && surety(c) >= surety(a) && surety(b) < 0.99f;
    const bool ruleB = type(c) == type(b) && surety(c) >= surety(b) && surety(a) < 0.99f;
    const bool ruleC = surety(c) >= surety(a) && surety(c) >= surety(b) && surety(a) < 0.67f && surety(b) < 0.67f;
    // An m or w is not accepted on these rules; it has to pass the full-stop rules or the shape
    // table below.
    if ((ruleA || ruleB || ruleC) && SymbolTypeQuery::isAlphanumeric(type(c)) && type(c) != Smallm &&
        type(c) != Smallw)
      return c;
    if (type(b) == CharFullStop && type(c) == type(a) && surety(c) > surety(a)) return c;
    if (type(a) == CharFullStop && type(c) == type(b) && surety(c) > surety(b)) return c;
    if (shapeTableAccepts(c, a, b)) return c;
  }
  return nullptr;
}

// Looks for a piece above or below symbol i, separated by a gap smaller than its height, and
// returns the first union whose reading passes, not the surest. For a symbol with top 20, bottom
// 35 and height 16, a piece above must end at rows 5 to 19 and one below must start at 36 to 50.
// The index j is meaningful only when a union is returned.
Symbol TextSymbolRecognizer::findVerticalPartner(size_t from, size_t i, size_t& j, float minimum,
                                                 bool (*accept)(SymbolType)) {
  const Symbol a = m_output[i];
  for (j = from; j < m_output.size(); ++j) {
    const Symbol b = m_output[j];
    if (leftX(b) > rightX(a)) break;
    const bool above = bottom(b) < top(a) && top(a) - bottom(b) < height(a);
    const bool below = bottom(a) < top(b) && top(b) - bottom(a) < height(a);
    if (!above && !below) continue;
    Symbol c = classify(a->rect() + b->rect());
    if (surety(c) > minimum && accept(type(c))) return c;
  }
  return nullptr;
}

Symbol TextSymbolRecognizer::findSymbolToJoinVertical(size_t start, size_t i, size_t& j) {
  const Symbol a = m_output[i];
  const bool unsure = surety(a) < 0.01f;
  // A stem the network reads as another letter (a bold i's stem read "x")
  // may still give its stroke as the second answer: the dot is tried on it
  // too, and the union's own reading decides.
  const bool strokeSecond = a->size() > 1 && strokeLike(a->candidate(1).type);
  if (unsure || strokeLike(type(a)) || strokeSecond) {
    // A dot may start a little left of its stem and so come earlier in the list; the search steps
    // back over symbols that start up to 9 pixels further left, but never before start.
    size_t from = i;
    while (from > start && leftX(m_output[from - 1]) >= leftX(a) - 9) --from;
    if (from == i) from = i + 1;
    if (Symbol c = findVerticalPartner(from, i, j, 0.21f, isSmallIOrJ)) return c;
  }
  // An m reading is tried as one part of a g, here only with later symbols. An unsure symbol gets
  // this try as well as the one for i and j.
  if (unsure || type(a) == Smallm) {
    if (Symbol c = findVerticalPartner(i + 1, i, j, 0.46f, isSmallG)) return c;
  }
  return nullptr;
}

// Keeps k on the same symbol after the erase. The index must not be k itself; the callers pass
// only partners.
void TextSymbolRecognizer::removeAt(size_t index, size_t& k) {
  m_output.erase(m_output.begin() + long(index));
  if (index < k) --k;
}

// Merges symbol k with the first symbol from start on that is sure enough and fits. The symbol is
// changed in place and keeps its surety, so the text line that shares the object sees the new type
// and rectangle too.
template <class Fits>
bool TextSymbolRecognizer::joinPartner(size_t start, size_t& k, SymbolType result, Fits fits) {
  const Symbol a = m_output[k];
  for (size_t j = start; j < m_output.size(); ++j) {
    const Symbol b = m_output[j];
    if (b == a || surety(b) < 0.75f || !fits(a, b)) continue;
    a->update(0, result, surety(a));
    a->setRect(a->rect() + b->rect());
    removeAt(j, k);
    return true;
  }
  return false;
}

bool TextSymbolRecognizer::tryJoinSplitted_quotationMark(size_t start, size_t& k) {
  const Symbol a = m_output[k];
  if (surety(a) < 0.9f || !isMark(type(a))) return false;
  return joinPartner(start, k, CharQuotation, [](const Symbol& a, const Symbol& b) {
    return isMark(type(b)) && leftX(b) >= rightX(a) && leftX(b) <= leftX(a) + 2 * width(a) - 1 &&
           top(b) >= top(a) - height(a) / 2 && bottom(b) <= bottom(a) + height(a) / 2;
  });
}

namespace {

// The columns a second dot of a colon or semicolon may take.
bool dotColumns(const Symbol& a, const Symbol& b) {
  return leftX(b) >= leftX(a) - width(a) / 2 && rightX(b) <= rightX(a) + width(a) / 2;
}

// For a dot with top 30 and height 4 the lower piece must start at row 41 at the latest.
bool belowDot(const Symbol& a, const Symbol& b) {
  return bottom(a) < top(b) && top(b) <= top(a) + 3 * height(a) - 1;
}

}  // namespace

bool TextSymbolRecognizer::tryJoinSplitted_colon(size_t start, size_t& k) {
  const Symbol a = m_output[k];
  if (surety(a) < 0.9f || type(a) != CharFullStop) return false;
  if (joinPartner(start, k, CharColon, [](const Symbol& a, const Symbol& b) {
        return type(b) == CharFullStop && dotColumns(a, b) && belowDot(a, b);
      }))
    return true;
  // The list runs by columns, so the lower dot can come up first; this second try looks for its
  // partner above.
  return joinPartner(start, k, CharColon, [](const Symbol& a, const Symbol& b) {
    return type(b) == CharFullStop && dotColumns(a, b) && top(a) - 2 * height(a) <= bottom(b) &&
           bottom(b) < top(a);
  });
}

// Needs no upward try: the search starts from the full stop, and the stroke of a semicolon lies
// below it.
bool TextSymbolRecognizer::tryJoinSplitted_semicolon(size_t start, size_t& k) {
  const Symbol a = m_output[k];
  if (surety(a) < 0.9f || type(a) != CharFullStop) return false;
  return joinPartner(start, k, CharSemicolon, [](const Symbol& a, const Symbol& b) {
    return isMark(type(b)) && dotColumns(a, b) && belowDot(a, b);
  });
}

// Needs two marks within the letter's columns that end in the band from half its height above its
// top down to the top. With fewer than two nothing changes. The letter keeps its type and records
// the umlaut as a flag on its first candidate.
bool TextSymbolRecognizer::tryJoinSplitted_lettersWithUmlauts(size_t start, size_t& k) {
  const Symbol a = m_output[k];
  if (surety(a) < 0.9f || !oneOf(type(a), {Smalla, Smallo, Smallu, CapitalA, CapitalO, CapitalU})) return false;
  size_t dots[2];
  unsigned found = 0;
  for (size_t j = start; j < m_output.size() && found < 2; ++j) {
    const Symbol b = m_output[j];
    if (b == a || !(surety(b) > 0.75f)) continue;
    if (!(type(b) == CharFullStop || isMark(type(b)))) continue;
    if (leftX(a) <= leftX(b) && rightX(b) <= rightX(a) && top(a) - height(a) / 2 <= bottom(b) &&
        bottom(b) <= top(a))
      dots[found++] = j;
  }
  if (found == 2) {
    a->candidate(0).flags |= ComplexSymbolData::kUmlautFlag;
    a->setRect(a->rect() + m_output[dots[0]]->rect() + m_output[dots[1]]->rect());
    // The higher index goes first, so that the lower one still names the right symbol.
    removeAt(dots[1], k);
    removeAt(dots[0], k);
  }
  return false;  // the exclamation-mark try follows in any case
}

bool TextSymbolRecognizer::tryJoinSplitted_exclamationMark(size_t start, size_t& k) {
  const Symbol a = m_output[k];
  if (surety(a) < 0.9f || !oneOf(type(a), {CharVerticalBar, Digit1, Smalll, CapitalI})) return false;
  // For a stroke with bottom 50 and height 30 the dot must start at rows 51 to 65.
  return joinPartner(start, k, CharExclamation, [](const Symbol& a, const Symbol& b) {
    return type(b) == CharFullStop && leftX(a) - 1 <= leftX(b) && rightX(b) <= leftX(a) + width(a) &&
           bottom(a) < top(b) &&
           top(b) <= static_cast<int>(static_cast<float>(bottom(a)) + static_cast<float>(height(a)) * 0.5f);
  });
}

}  // namespace varnok
