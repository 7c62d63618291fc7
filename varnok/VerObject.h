// A connected ink component stored as its vertical runs, column by column:
// columns ascend, and within a column the runs ascend by top and never overlap.
#pragma once

#include <map>
#include <ostream>
#include <vector>

#include "varnok/Rect.h"
#include "varnok/VerLine.h"

namespace varnok {

class VerObject {
 public:
  using Runs = std::vector<VerLine>;
  using ColumnMap = std::map<unsigned, Runs>;

  // Walks the columns in ascending order: column() is the index, -> the runs.
  class const_column_iterator {
   public:
    explicit const_column_iterator(ColumnMap::const_iterator it) : m_it(it) {}
    unsigned column() const { return m_it->first; }
    const Runs* operator->() const { return &m_it->second; }
    const Runs& operator*() const { return m_it->second; }
    const_column_iterator& operator++() {
      ++m_it;
      return *this;
    }
    bool operator==(const const_column_iterator& o) const { return m_it == o.m_it; }
    bool operator!=(const const_column_iterator& o) const { return m_it != o.m_it; }

   private:
    ColumnMap::const_iterator m_it;
  };

  // Adds the run before the first run of the column whose top is not less.
  void insertLine(unsigned column, VerLine run);
  // Merges every column of other into this object by top (this object's run
  // first on equal tops); other is unchanged.
  void join(const VerObject& other);
  // The run 8-touches one of the object's runs in column - 1.
  bool touchesFromRight(VerLine run, unsigned column) const;
  // The same against the object's last column, whatever its index.
  bool isTouchedFromRight(VerLine run) const;
  void findMinimumBoundingRectangle(Rect& out) const;
  unsigned n_columns() const { return unsigned(m_columns.size()); }
  const_column_iterator column_begin() const { return const_column_iterator(m_columns.begin()); }
  const_column_iterator column_end() const { return const_column_iterator(m_columns.end()); }
  // Debugging aid: the runs of the last column as "[top, bottom], " after indent blanks.
  void printRightLine(std::wostream& out, unsigned indent) const;

 private:
  static bool touches(const Runs& runs, const VerLine& run);

  ColumnMap m_columns;
};

}  // namespace varnok
