/*
 * Groups the vertical runs of an object into symbols, column by column. fill() copies the runs in
 * unassigned, aggregateSymbols() then gives them indices, and retrieveVerObjects() builds one
 * object per symbol, so they are called in that order. Runs of one column join across small gaps
 * when the neighbouring columns connect them. A group that touches several symbols merges them
 * through symbolIds, which maps each index to its representative.
 */
#include "varnok/LinesAggregator.h"

#include <algorithm>
#include <iterator>

namespace varnok {

namespace {

// Inserts v at its place; false when it was there already.
bool insertSorted(LinesAggregator::IndexSet& set, int v) {
  // The sets stay sorted and free of duplicates, as unite() and meet() need.
  auto at = std::lower_bound(set.begin(), set.end(), v);
  if (at != set.end() && *at == v) return false;
  set.insert(at, v);
  return true;
}

LinesAggregator::IndexSet unite(const LinesAggregator::IndexSet& a, const LinesAggregator::IndexSet& b) {
  LinesAggregator::IndexSet out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

bool meet(const LinesAggregator::IndexSet& a, const LinesAggregator::IndexSet& b) {
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() && j != b.end()) {
    if (*i < *j)
      ++i;
    else if (*j < *i)
      ++j;
    else
      return true;
  }
  return false;
}

}  // namespace

void LinesAggregator::fill(const VerObject& object) {
  m_columns.reserve(m_columns.size() + object.n_columns());
  for (auto c = object.column_begin(); c != object.column_end(); ++c) {
    Column column;
    column.reserve(c->size());
    for (const VerLine& run : *c) column.push_back(VerLineExt{run, -1});
    m_columns.push_back(std::move(column));
  }
  // Kept to turn a position in m_columns back into a column number when the objects are built.
  if (object.n_columns() > 0) m_firstColumn = object.column_begin().column();
}

void LinesAggregator::findNeighbourIndices(const VerLineExt& run, const Column& neighbour, IndexSet& ids,
                                           IndexSet& reps) const {
  for (const VerLineExt& n : neighbour) {
    if (n.symbol == -1 || !touches(n.line, run.line)) continue;
    // ids collects the indices as stored in the runs, reps what they stand for; an index seen
    // before has already added its representative.
    if (insertSorted(ids, n.symbol)) insertSorted(reps, symbolIds[size_t(n.symbol)]);
  }
}

bool LinesAggregator::processLine(int c, const VerLineExt& run, const VerLineExt& previous, IndexSet& ids,
                                  IndexSet& reps, GroupRuns& groupRuns, bool flag) {
  // Gathered apart from the group's own sets, so a refused run leaves the group unchanged.
  IndexSet ids2, reps2;
  std::vector<VerLineExt*> bridges;
  // An unassigned run beside both runs bridges them; what it touches in its
  // own neighbours counts as well.
  for (int side : {-1, 1}) {
    const int beside = c + side;
    if (!hasColumn(beside)) continue;
    findNeighbourIndices(run, m_columns[size_t(beside)], ids2, reps2);
    for (VerLineExt& n : m_columns[size_t(beside)]) {
      if (n.symbol != -1 || !touches(n.line, run.line) || !touches(n.line, previous.line)) continue;
      // The pointer stays good because no column gains or loses runs while groups are being
      // joined.
      bridges.push_back(&n);
      if (hasColumn(beside + side)) findNeighbourIndices(n, m_columns[size_t(beside + side)], ids2, reps2);
      findNeighbourIndices(n, m_columns[size_t(c)], ids2, reps2);
    }
  }
  if (!flag) return false;
  // Without a bridge the run must share a representative with the group. Indices 2 and 5 count as
  // the same symbol once symbolIds[5] is 2.
  if (bridges.empty() && !meet(reps2, reps)) return false;
  groupRuns.insert(bridges.begin(), bridges.end());
  reps = unite(reps2, reps);
  ids = unite(ids2, ids);
  return true;
}

void LinesAggregator::joinLinesInColumn(int c) {
  Column& column = m_columns[size_t(c)];
  const int n = int(column.size());
  int k = 0;
  // Each pass builds one group, starting at the first unassigned run from k on.
  for (;;) {
    int first = -1, last = -1;
    IndexSet ids, reps;
    GroupRuns groupRuns;
    for (; k < n; ++k) {
      if (first == -1) {
        if (column[size_t(k)].symbol != -1) continue;
        if (hasColumn(c - 1)) findNeighbourIndices(column[size_t(k)], m_columns[size_t(c - 1)], ids, reps);
        if (hasColumn(c + 1)) findNeighbourIndices(column[size_t(k)], m_columns[size_t(c + 1)], ids, reps);
        first = last = k;
      } else {
        // The gap below counts the blank rows between two runs: bottom 10 and top 15 leave 4.
        const VerLineExt& p = column[size_t(k - 1)];
        // A run that already has an index may extend an open group.
        if (column[size_t(k)].line.top - p.line.bottom - 1 > m_maxGap ||
            !processLine(c, column[size_t(k)], p, ids, reps, groupRuns, true))
          break;
        last = k;
      }
    }
    if (first == -1) return;

    // Spans the gaps as well as the runs, both end rows included: rows 5 to 15 make 11, which
    // passes a threshold of 10 but not of 11.
    const int height = column[size_t(last)].line.bottom - column[size_t(first)].line.top + 1;
    bool accepted = height > m_heightThreshold;
    // A group that is too short can still be taken if the assigned run just above connects to it
    // by the same gap and neighbour rules.
    if (!accepted && first > 0) {
      const VerLineExt& q = column[size_t(first - 1)];
      accepted = q.symbol != -1 && column[size_t(first)].line.top - q.line.bottom - 1 <= m_maxGap &&
                 processLine(c, q, column[size_t(first)], ids, reps, groupRuns, true);
    }
    if (!accepted) {
      // The refused runs stay unassigned, so they can still serve as bridges for a neighbouring
      // column.
      k = last + 1;
      continue;
    }
    int index;
    if (ids.empty()) {
      // A group that touches no symbol starts one, which is its own representative.
      index = nextSymbol++;
      symbolIds.push_back(index);
    } else {
      // The smallest representative wins: with ids and reps both {1, 4}, index 4 now points to 1.
      index = reps.front();
      for (int id : ids) symbolIds[size_t(id)] = index;
    }
    // Runs inside the span that already had an index are overwritten too.
    for (int j = first; j <= last; ++j) column[size_t(j)].symbol = index;
    for (VerLineExt* r : groupRuns) r->symbol = index;
    // Starts again from the top, since the new indices may let a group refused earlier join. It
    // ends because each accepted group assigns at least one free run and none is ever freed.
    k = 0;
  }
}

void LinesAggregator::aggregateSymbols(int heightThreshold, int maxGap) {
  nextSymbol = 0;
  m_heightThreshold = heightThreshold;
  m_maxGap = maxGap;
  for (int c = 0; c < int(m_columns.size()); ++c) joinLinesInColumn(c);
}

std::unique_ptr<LinesAggregator::ObjectList> LinesAggregator::retrieveVerObjects(ObjectList& rest) const {
  auto symbols = std::make_unique<ObjectList>();
  // When no symbol was made, rest gets no object either.
  if (nextSymbol == 0) return symbols;
  std::vector<VerObject*> slots(size_t(nextSymbol), nullptr);
  // Added even if no run turns out to be left over.
  rest.push_back(std::make_unique<VerObject>());
  VerObject& remainder = *rest.back();
  for (size_t p = 0; p < m_columns.size(); ++p) {
    const unsigned column = m_firstColumn + unsigned(p);
    for (const VerLineExt& run : m_columns[p]) {
      if (run.symbol == -1) {
        remainder.insertLine(column, run.line);
        continue;
      }
      // One step only: a representative re-pointed later is not followed.
      VerObject*& slot = slots[size_t(symbolIds[size_t(run.symbol)])];
      // Objects are made when their first run is met, so the list follows the columns from the
      // left, not the index values.
      if (!slot) {
        symbols->push_back(std::make_unique<VerObject>());
        slot = symbols->back().get();
      }
      slot->insertLine(column, run.line);
    }
  }
  return symbols;
}

}  // namespace varnok
