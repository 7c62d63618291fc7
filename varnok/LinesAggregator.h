// Takes a vertical object that spans a staff apart column by column: within
// each column, vertical runs close enough to each other form column groups; a
// group tall enough, or hanging on to a symbol already found, becomes (part of)
// a symbol, and symbols that touch across columns merge. What joins no symbol
// (the thin staff-line pieces) is the remainder.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include <boost/noncopyable.hpp>

#include "varnok/VerLine.h"
#include "varnok/VerObject.h"

namespace varnok {

class LinesAggregator : private boost::noncopyable {
 public:
  // A run and its symbol index (-1: not assigned).
  struct VerLineExt {
    VerLine line;
    int symbol = -1;
  };
  using Column = std::vector<VerLineExt>;
  // Symbol indices, ascending and without duplicates.
  using IndexSet = std::vector<int>;
  // Runs of other columns that bridge a group, each once.
  using GroupRuns = std::set<VerLineExt*>;
  using ObjectList = std::vector<std::unique_ptr<VerObject>>;

  LinesAggregator() = default;

  // Takes the object's runs, every one unassigned. The object's columns must be
  // contiguous, as those of a connected object are.
  void fill(const VerObject& object);
  // Assigns symbol indices column after column. One aggregation per aggregator:
  // the representative table is not emptied.
  void aggregateSymbols(int heightThreshold, int maxGap);
  // One new object per symbol, in the order in which its first run is met,
  // handed to the caller. When there is at least one symbol, one new object
  // holding every unassigned run is appended to rest; otherwise rest is left
  // as it is and the result is empty.
  std::unique_ptr<ObjectList> retrieveVerObjects(ObjectList& rest) const;

  // The steps of the aggregation, open for the tests.
  void joinLinesInColumn(int position);
  bool processLine(int position, const VerLineExt& run, const VerLineExt& previous, IndexSet& ids, IndexSet& reps,
                   GroupRuns& groupRuns, bool flag);
  void findNeighbourIndices(const VerLineExt& run, const Column& neighbour, IndexSet& ids, IndexSet& reps) const;

  const std::vector<Column>& getColumns() const { return m_columns; }
  const std::vector<int>& getSymbolIds() const { return symbolIds; }
  int getNextSymbol() const { return nextSymbol; }
  unsigned getFirstColumn() const { return m_firstColumn; }

  // Rows overlap or meet diagonally (8-connectivity across neighbouring columns).
  static bool touches(const VerLine& a, const VerLine& b) { return a.top - 1 <= b.bottom && b.top - 1 <= a.bottom; }

 private:
  bool hasColumn(int position) const { return position >= 0 && position < int(m_columns.size()); }

  std::vector<Column> m_columns;
  unsigned m_firstColumn = 0;
  int nextSymbol = 0;
  int m_heightThreshold = 0;
  int m_maxGap = 0;
  std::vector<int> symbolIds;
};

}  // namespace varnok
