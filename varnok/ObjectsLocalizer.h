// Finds the 8-connected ink components (first channel below 221) of an image
// from its horizontal runs, row by row from the top: each run joins the
// objects it touches in the row above, merging them when it touches several,
// or begins a new object. Objects are reported in the order in which they end
// (the first row that holds none of their runs); objects ending in the same
// row come from the last active one to the first.
#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "varnok/HorLine.h"
#include "varnok/RecogTask.h"

namespace varnok {

// An object stored as its horizontal runs, one run list per row from
// firstRow downwards without gaps (a row may hold no run); each list is
// sorted by first column.
class Object {
 public:
  using Runs = std::vector<HorLine>;

  // Adds the run to the row, growing the object upwards or downwards with
  // empty rows as needed; inside a row the run goes before runs with an equal
  // first column.
  void insertLine(HorLine run, int row);
  // The object has runs in row - 1 and one of them touches the run.
  bool isTouchingFromBottom(const HorLine& run, int row) const;
  // Merges the other's runs row by row (this object's runs first on equal
  // first columns); other is unchanged.
  void join(const Object& other);
  // Consistency check: every row list is sorted by first column.
  bool isSorted() const;
  // Debugging aid: the runs of the last row as "[first, last], " after indent
  // blanks and a line end; nothing for an empty object.
  void printBottomLine(std::wostream& out, unsigned indent) const;

  bool isEmpty() const { return m_rows.empty(); }
  int getFirstRow() const { return m_firstRow; }
  int getLastRow() const { return m_firstRow + int(m_rows.size()) - 1; }
  const std::deque<Runs>& getRows() const { return m_rows; }

 private:
  std::deque<Runs> m_rows;
  int m_firstRow = 0;
};

class ObjectsLocalizer : public RecogTask {
 public:
  using Objects = std::vector<std::shared_ptr<Object>>;

  explicit ObjectsLocalizer(std::shared_ptr<Image> image, ProgressReporter* reporter = nullptr);
  ~ObjectsLocalizer() override;

  // clear, fillLines, isolateObjects; true.
  bool run() override;
  void clear();
  void fillLines();
  void isolateObjects();
  const Objects& getObjects() const { return m_objects; }
  const std::vector<Object::Runs>& getRowRuns() const { return m_rows; }
  // Debugging aid: for each object i, indent blanks, "Object i: " and a line
  // end, then its bottom line with indent + 4.
  void printObjectsBottomLine(std::wostream& out, unsigned indent) const;

 private:
  std::vector<Object::Runs> m_rows;
  Objects m_objects;
};

}  // namespace varnok
