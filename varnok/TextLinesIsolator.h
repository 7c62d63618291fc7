// Turns a flat list of recognised symbols into text lines made of words. The
// sure letters and digits seed the lines; each line learns its typical
// character heights; sweeps along every line attach the remaining symbols;
// flat marks become hyphens and low marks commas; symbols are grouped into
// words by the gaps between them; uncertain symbols are cut into pieces that
// the character network recognises; the letters whose capital differs from
// the small letter only in size take their case from the line's heights;
// the lines are handed out as TextLine records. The symbols are shared with
// the caller, whose SymbolData objects are re-typed in place.
#pragma once

#include <memory>
#include <vector>

#include "varnok/LearnedNet.h"
#include "varnok/LineInfo.h"
#include "varnok/RecogTask.h"
#include "varnok/TextLine.h"

namespace varnok {

class SideProfilesSegmentator;

class TextLinesIsolator : public RecogTask {
 public:
  enum Direction { Right = 0, Left = 1 };
  using Symbols = std::vector<std::shared_ptr<SymbolData>>;
  using SymbolInfos = std::vector<std::unique_ptr<detail::SymbolInfo>>;
  using Lines = std::vector<std::unique_ptr<detail::LineInfo>>;
  using SymbolInfoPointers = std::vector<detail::SymbolInfo*>;

  // Both lists are the caller's and must outlive the isolator.
  TextLinesIsolator(std::shared_ptr<Image> image, Symbols& inputSymbols, LearnedNet& net,
                    ProgressReporter* reporter);
  ~TextLinesIsolator() override;

  // The whole isolation; true.
  bool run() override;
  // The lines as output records; symbols that are not certain are re-typed
  // NoSymbol on the way.
  std::unique_ptr<TextLines> releaseLines() const;

  // The line a symbol belongs to: among the lines its rows meet, by
  // decreasing shared rows, the first holding a symbol of similar height.
  detail::LineInfo* findBestLine(const SymbolData& symbol);
  void findTouchedLines(const SymbolData& symbol, std::vector<detail::LineInfo*>& out);
  bool determineIfBelongsToLine(const SymbolData& symbol, const detail::LineInfo& line) const;
  // Heights differing by at most 0.8 of the smaller one.
  bool checkIfSameMetrics(const SymbolData& a, const SymbolData& b) const;
  // The tallest symbol a line takes in its sweeps; -1 without statistics.
  int determineMaxSymbolHeight(const CharactersDimensions& dims);
  // The kind (0 to 4) whose height lies nearest the symbol's.
  int determineWhatHasNearestHeight(const CharactersDimensions& dims, const SymbolData& symbol) const;

  void computeLinesStatistics();
  void formLines();
  void recognizeHyphens();
  void recognizeCommas();
  void divideIntoWords();
  // Cuts uncertain symbols into recognised pieces, right to left.
  void applySegmentation();
  // Cuts uncertain symbols into two recognised halves near their middle.
  void splitSymbols();
  // Joins a plain or descender-sized symbol with a mark above it into an i
  // or a j, added as a word of its own.
  void joinWithDots();
  // Gives each letter whose capital and small letter differ only in size
  // (c, o, s, u, v, w, x, z) the case its height has in its line: small at
  // the height of the line's small letters, a capital at its capitals'.
  void decideCaseByHeight();

  // The nearest symbols beside the band: starting at or right of its x
  // (Right) or ending at or left of it (Left). Appends to found and drops
  // those listed in leaveOut; true when found holds anything.
  bool findAdjacentSymbols(const Rect& band, Direction direction, SymbolInfoPointers& found,
                           const SymbolInfoPointers& leaveOut);
  // Takes the record over, in order after any of equal x and y.
  void mergeSymbolInfo(detail::SymbolInfo* s);
  // Removes exactly that record and destroys it.
  void eraseSymbolInfo(detail::SymbolInfo* s);
  void handleNotCertainSymbols(std::vector<SymbolData*>&) {}

  const SymbolInfos& getSymbols() const { return m_symbols; }
  SymbolInfos& getSymbols_() { return m_symbols; }
  const Lines& getLines() const { return m_lines; }
  Lines& getLines_() { return m_lines; }

 private:
  std::shared_ptr<SymbolData> recognize(const Rect& rect) const;
  void segmentSymbol(SideProfilesSegmentator& segmentator, detail::WordInfo* word, detail::SymbolInfo* s);
  // Takes the word out of its line and destroys it; its symbols are left
  // without a word first, so that none refers to the destroyed word.
  void destroyWord(detail::WordInfo* word);

  Symbols& m_inputSymbols;
  SymbolInfos m_symbols;
  Lines m_lines;
  LearnedNet& m_net;
};

}  // namespace varnok
