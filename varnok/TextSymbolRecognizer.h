// Turns the ink components of one text rectangle into recognised characters:
// classifies every component lying strictly inside the rectangle with the
// character network, groups the confident letters and digits into text lines
// (stray marks join the line they fall in, or are dropped), drops marks that
// lie inside a neighbour, rejoins characters the scan cut into pieces (i and
// j with their dots, broken letters, quotation marks, colons, semicolons,
// umlauts, exclamation marks) and appends the results, count candidates each,
// to the caller's list. Built, run once and destroyed per text rectangle.
#pragma once

#include <memory>
#include <vector>

#include "varnok/ComplexSymbolData.h"
#include "varnok/RecogTask.h"
#include "varnok/Rect.h"
#include "varnok/TrainedNets.h"
#include "varnok/VerScanner.h"

namespace varnok {

class TextSymbolRecognizer : public RecogTask {
 public:
  using Symbol = std::shared_ptr<ComplexSymbolData>;
  using SymbolList = std::vector<Symbol>;

  // A line of text: its column range and four guide lines, with its symbols
  // ordered by x.
  class TextLine {
   public:
    explicit TextLine(const Symbol& symbol);
    // Takes a confident letter or digit that fits the guide lines and adjusts them.
    bool addGoodSymbol(const Symbol& symbol);
    // Takes any other symbol that lies near enough the line.
    bool addBadSymbol(const Symbol& symbol);
    // Before the first symbol of greater x.
    void insert(const Symbol& symbol);
    // Removes every mark that lies inside a neighbour.
    void validateSymbols();
    bool validateSymbol(size_t position) const;
    // Whether a horizontally overlapping neighbour contains the symbol.
    bool joinSymbols(size_t position) const;

    const SymbolList& symbols() const { return m_symbols; }
    int left = 0, right = 0;
    int ascenderLine = 0, meanLine = 0, baseLine = 0, descenderLine = 0;
    int maxWidth = 0;

   private:
    SymbolList m_symbols;
  };

  TextSymbolRecognizer(std::shared_ptr<Image> image, const Rect& area, const AllNet& net,
                       const VerScanner::Objects& components, SymbolList& output, unsigned count,
                       ProgressReporter* reporter);

  // Appends the recognised characters to the output list; true.
  bool run() override;
  // a before b when a.x < b.x, or a.x = b.x and a.y < b.y.
  static bool compareRectsX(const Symbol& a, const Symbol& b);

  void recognizeSymbols();
  void splitIntoLines();
  void validateSymbols();
  void joinSplittedSymbols(size_t start);
  Symbol findSymbolsToJoin(size_t start, size_t i, size_t& first, size_t& second);
  Symbol findSymbolToJoinHorizontal(size_t i, size_t& j);
  Symbol findSymbolToJoinVertical(size_t start, size_t i, size_t& j);
  bool tryJoinSplitted_quotationMark(size_t start, size_t& k);
  bool tryJoinSplitted_colon(size_t start, size_t& k);
  bool tryJoinSplitted_semicolon(size_t start, size_t& k);
  bool tryJoinSplitted_lettersWithUmlauts(size_t start, size_t& k);
  bool tryJoinSplitted_exclamationMark(size_t start, size_t& k);

 private:
  Symbol classify(const Rect& rect) const;
  // The partners of the vertical join from index `from`: symbols above or
  // below A within A's height, until one starts right of A.
  Symbol findVerticalPartner(size_t from, size_t i, size_t& j, float minimum, bool (*accept)(SymbolType));
  // Joins the first partner B (from start, B != A) that `fits`, gives A the
  // type and removes B; false when none fits.
  template <class Fits>
  bool joinPartner(size_t start, size_t& k, SymbolType result, Fits fits);
  void removeAt(size_t index, size_t& k);

  const Rect& m_area;
  const AllNet& m_net;
  const VerScanner::Objects& m_components;
  SymbolList& m_output;
  unsigned m_count;
  SymbolList m_working;
  std::vector<TextLine> m_lines;
};

}  // namespace varnok
