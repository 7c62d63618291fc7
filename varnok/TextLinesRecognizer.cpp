/*
 * Reads the bounding rectangle of each object as one character, merges pieces that arrived apart
 * and passes the result to TextLinesIsolator. The steps share m_symbols: recognizeSymbols rebuilds
 * it and joins the pieces, and isolateLines works on that same vector, so it has to run second. In
 * a join the surer piece's type picks one of three geometric rules; that piece is then rewritten
 * to stand for both and its partner is erased.
 */
#include "varnok/TextLinesRecognizer.h"

#include "varnok/TextLinesIsolator.h"
#include "varnok/TrainedNets.h"

namespace varnok {

namespace {

bool isDotLike(SymbolType t) {
  return t == CharFullStop || t == CharComma || t == CharApostrophe || t == CharGrave;
}
bool isQuoteStroke(SymbolType t) { return t == CharComma || t == CharApostrophe || t == CharGrave; }

// The dot of an i above a one, an l or a capital I.
bool dotOfI(const SymbolData& b, const SymbolData& d) {
  const Rect& B = b.rect;
  const Rect& D = d.rect;
  // With B.y 20 and B.height 16 the mark must end between rows 12 and 20, and its columns must
  // stay within those of the stem.
  return isDotLike(d.type) && double(d.surety) >= 0.2 && D.x >= B.x && D.right() <= B.right() &&
         D.bottom() >= B.y - B.height / 2 && D.bottom() <= B.y;
}

// A second stroke beside a comma, apostrophe or backquote.
bool secondQuote(const SymbolData& b, const SymbolData& d) {
  const Rect& B = b.rect;
  const Rect& D = d.rect;
  // With B.x 10 and B.width 4 the second stroke may start at columns 13 to 17. Only a partner to
  // the right fits, so the left stroke is the one that grows.
  return isQuoteStroke(d.type) && d.surety >= 0.5f && D.x >= B.x + B.width - 1 && D.x <= B.x + 2 * B.width - 1 &&
         D.y >= B.y - B.height / 2 && D.bottom() <= B.bottom() + B.height / 2;
}

// A second dot below a full stop.
bool lowerDot(const SymbolData& b, const SymbolData& d) {
  const Rect& B = b.rect;
  const Rect& D = d.rect;
  // With B.y 30 and B.height 4 the lower dot may end at row 41 at the latest.
  return isDotLike(d.type) && double(d.surety) >= 0.2 && D.x >= B.x - B.width / 2 &&
         D.right() <= B.right() + B.width / 2 && D.y > B.bottom() && D.y <= B.y + 3 * B.height - 1;
}

}  // namespace

TextLinesRecognizer::TextLinesRecognizer(std::shared_ptr<Image> image, Objects& objects, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter), m_objects(objects) {
  loadNets();
}

TextLinesRecognizer::~TextLinesRecognizer() = default;

// Appends, so a second call adds another network and recognizeSymbol then runs both for every
// rectangle.
void TextLinesRecognizer::loadNets() { m_nets.emplace_back(new AllNet(true)); }

bool TextLinesRecognizer::run() {
  recognizeSymbols();
  isolateLines();
  return true;
}

void TextLinesRecognizer::recognizeSymbols() {
  std::vector<Rect> rects;
  for (const auto& object : m_objects) {
    Rect r;
    object->findMinimumBoundingRectangle(r);
    rects.push_back(r);
  }
  m_lines = std::make_unique<TextLines>();
  m_symbols.clear();
  for (const Rect& r : rects) m_symbols.push_back(recognizeSymbol(r));
  joinSplittedSymbols();
}

std::shared_ptr<SymbolData> TextLinesRecognizer::recognizeSymbol(const Rect& rect) const {
  std::shared_ptr<SymbolData> best;
  for (const auto& net : m_nets) {
    auto symbol = std::make_shared<SymbolData>();
    net->forward(*m_image, rect, *symbol);
    // The comparison is strict: on equal surety the earlier network's answer stays.
    if (!best || symbol->surety > best->surety) best = symbol;
  }
  return best ? best : std::make_shared<SymbolData>(rect, NoSymbol, 0.0f);
}

void TextLinesRecognizer::joinSplittedSymbols() {
  for (size_t i = 0; i < m_symbols.size(); ++i) {
    SymbolData& b = *m_symbols[i];
    if (!(double(b.surety) >= 0.8)) continue;
    bool (*rule)(const SymbolData&, const SymbolData&) = nullptr;
    if (b.type == Digit1 || b.type == Smalll || b.type == CapitalI)
      rule = dotOfI;
    else if (isQuoteStroke(b.type))
      rule = secondQuote;
    else if (b.type == CharFullStop)
      rule = lowerDot;
    if (!rule) continue;
    size_t j = 0;
    for (; j < m_symbols.size(); ++j)
      if (j != i && rule(b, *m_symbols[j])) break;
    if (j == m_symbols.size()) continue;
    // A copy, because the erase below may destroy the partner while its type and rectangle are
    // still in use.
    const SymbolData d = *m_symbols[j];
    Rect& B = b.rect;
    const Rect& D = d.rect;
    if (rule == dotOfI) {
      b.type = Smalli;
      // Grows the stem upwards and keeps its lower edge: y 20 and height 16 with a dot at y 10
      // become y 10 and height 26. The height must change first, as it needs the old y.
      B.height += B.y - D.y;
      B.y = D.y;
    } else if (rule == secondQuote) {
      b.type = CharQuotation;
      if (D.y < B.y) B.y = D.y;
      B.width = D.x + D.width - B.x;
      if (D.bottom() > B.bottom()) B.height = D.y + D.height - B.y;
    } else {
      b.type = d.type == CharFullStop ? CharColon : CharSemicolon;
      if (D.x < B.x) B.x = D.x;
      if (D.right() > B.right()) B.width = D.x + D.width - B.x;
      B.height = D.y + D.height - B.y;
    }
    m_symbols.erase(m_symbols.begin() + static_cast<std::ptrdiff_t>(j));
    // Erasing an earlier element moved b down by one; without this step the loop would skip the
    // symbol after it.
    if (j < i) --i;
  }
}

void TextLinesRecognizer::isolateLines() {
  // front() requires at least one network in m_nets, although recognizeSymbol copes with none.
  TextLinesIsolator isolator(m_image, m_symbols, *m_nets.front(), nullptr);
  isolator.run();
  m_lines = isolator.releaseLines();
}

void TextLinesRecognizer::assignToLines(Symbols& symbols) {
  Symbols copy(symbols);
  (void)copy;
}

}  // namespace varnok
