// Sorts the symbols of each text line into height classes: from the most
// typical sure symbol of a line it collects the symbols whose heights fit
// that symbol's class (plain lower case, ascender, descender), numbers the
// classes per line from 0, and writes a trace of its work to the standard
// output. It also holds a same-line test of a symbol against a line, by the
// alignment of bottoms or tops within an angle limit.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "varnok/LineInfo.h"
#include "varnok/RecogTask.h"

namespace varnok {
namespace detail {

class LinesFormer : public RecogTask {
 public:
  using SymbolInfos = std::vector<std::unique_ptr<SymbolInfo>>;
  using Lines = std::vector<std::unique_ptr<LineInfo>>;
  using Range = std::pair<int, int>;  // lowest and highest, both included

  // Both lists are the caller's and must outlive the former.
  LinesFormer(std::shared_ptr<Image> image, SymbolInfos& symbols, Lines& lines);

  // Classifies the symbols of every line, writing the trace; true.
  bool run() override;
  void clearFlags();
  // -1 when the symbol cannot be a base, else the number of symbols of its
  // line in its class.
  int countPotencialClassSymbols(const SymbolInfo& s) const;
  void createClass(const SymbolInfo& base, int classNumber);
  bool areSameClass(const SymbolInfo& base, const SymbolInfo& other) const;
  bool compareToNormalLowercase(const SymbolInfo& base, const SymbolInfo& other) const;
  bool compareToAscender(const SymbolInfo& base, const SymbolInfo& other) const;
  bool compareToDescender(const SymbolInfo& base, const SymbolInfo& other) const;

  Range normalLowercaseHeightRangeBasedOnNormalLowercase(int h) const;
  Range ascenderHeightRangeBasedOnNormalLowercase(int h) const;
  Range descenderHeightRangeBasedOnNormalLowercase(int h) const;
  Range normalLowercaseHeightRangeBasedOnAscender(int h) const;
  Range ascenderHeightRangeBasedOnAscender(int h) const;
  Range descenderHeightRangeBasedOnAscender(int h) const;
  Range normalLowercaseHeightRangeBasedOnDescender(int h) const;
  Range ascenderHeightRangeBasedOnDescender(int h) const;
  Range descenderHeightRangeBasedOnDescender(int h) const;

  // Whether s lies on the line: its bottom aligned with a plain or ascender
  // symbol of the line's first word (or, for a plain s, its top with the
  // first descender symbol) within 3 pixels or an angle below 0.6 radian.
  bool belongsToLine(const SymbolInfo& s, const LineInfo& line) const;
  // Tests each symbol against each line; keeps no result.
  void createNewLines(const std::vector<SymbolInfo*>& symbols, Lines& lines);
  void next();

 private:
  SymbolInfos& m_symbols;
  Lines& m_lines;
};

}  // namespace detail
}  // namespace varnok
