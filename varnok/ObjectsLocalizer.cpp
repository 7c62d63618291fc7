/*
 * Labels connected ink in one pass over run lists instead of pixels. Each pixel row is first
 * turned into runs; a sweep down the rows then keeps a list of objects that can still grow. Object
 * supplies what the sweep needs: a test against the row above, insertion of a run and a row-wise
 * merge. The localizer's two member lists carry the data from step to step, so the steps depend on
 * their order.
 */
#include "varnok/ObjectsLocalizer.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <utility>

namespace varnok {

void Object::insertLine(HorLine run, int row) {
  if (m_rows.empty()) {
    m_firstRow = row;
    m_rows.emplace_back(1, run);
    return;
  }
  if (row < m_firstRow) {
    // With first row 10 and row 7 this adds three empty lists for rows 7, 8 and 9; the run then
    // goes into the front one.
    m_rows.insert(m_rows.begin(), size_t(m_firstRow - row), Runs());
    m_firstRow = row;
    m_rows.front().push_back(run);
    return;
  }
  if (row <= getLastRow()) {
    Runs& runs = m_rows[size_t(row - m_firstRow)];
    runs.insert(std::lower_bound(runs.begin(), runs.end(), run, HorLine::Comparator()), run);
    return;
  }
  m_rows.resize(size_t(row - m_firstRow + 1));
  m_rows.back().push_back(run);
}

bool Object::isTouchingFromBottom(const HorLine& run, int row) const {
  const int above = row - 1;
  if (m_rows.empty() || above < m_firstRow || above > getLastRow()) return false;
  const Runs& runs = m_rows[size_t(above - m_firstRow)];
  return std::any_of(runs.begin(), runs.end(), [&](const HorLine& r) { return r.isTouching(run); });
}

void Object::join(const Object& other) {
  if (other.m_rows.empty()) return;
  if (m_rows.empty()) {
    m_rows = other.m_rows;
    m_firstRow = other.m_firstRow;
    return;
  }
  // Both ends are widened before runs are copied, so the index below stays in range. Rows 5 to 7
  // joined with rows 3 to 9 gain two lists in front, then the resize makes seven.
  if (other.m_firstRow < m_firstRow) {
    m_rows.insert(m_rows.begin(), size_t(m_firstRow - other.m_firstRow), Runs());
    m_firstRow = other.m_firstRow;
  }
  if (other.getLastRow() > getLastRow()) m_rows.resize(size_t(other.getLastRow() - m_firstRow + 1));
  for (size_t i = 0; i < other.m_rows.size(); ++i) {
    Runs& mine = m_rows[size_t(other.m_firstRow - m_firstRow) + i];
    const Runs& theirs = other.m_rows[i];
    Runs merged;
    merged.reserve(mine.size() + theirs.size());
    // std::merge takes from the first range on equal keys.
    std::merge(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(merged),
               HorLine::Comparator());
    mine.swap(merged);
  }
}

bool Object::isSorted() const {
  for (const Runs& runs : m_rows) {
    if (runs.empty()) continue;
    if (std::upper_bound(runs.begin(), runs.end(), runs.back(), HorLine::Comparator()) != runs.end()) return false;
  }
  return true;
}

void Object::printBottomLine(std::wostream& out, unsigned indent) const {
  if (m_rows.empty()) return;
  out << std::wstring(indent, L' ');
  for (const HorLine& run : m_rows.back()) out << L"[" << run.first << L", " << run.last << L"], ";
  out << L"\n";
}

ObjectsLocalizer::ObjectsLocalizer(std::shared_ptr<Image> image, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter) {}

ObjectsLocalizer::~ObjectsLocalizer() = default;

bool ObjectsLocalizer::run() {
  // fillLines appends to the row lists and isolateObjects to the object list, so a repeated run
  // would double its results without this.
  clear();
  fillLines();
  isolateObjects();
  return true;
}

void ObjectsLocalizer::clear() {
  m_rows.clear();
  m_objects.clear();
}

void ObjectsLocalizer::fillLines() {
  const Image& image = *m_image;
  const int width = image.getWidth(), height = image.getHeight();
  m_rows.resize(size_t(height));
  for (int y = 0; y < height; ++y) {
    Object::Runs& runs = m_rows[size_t(y)];
    int first = -1;
    for (int x = 0; x < width; ++x) {
      const bool ink = *image.data(x, y, 0) < 221;
      if (ink && first < 0) first = x;
      if (!ink && first >= 0) {
        runs.emplace_back(first, x - 1);
        first = -1;
      }
    }
    // A run still open at the right edge has no blank pixel to close it. With width 6 and ink in
    // columns 1, 2 and 5 the row gives [1, 2] and [5, 5].
    if (first >= 0) runs.emplace_back(first, width - 1);
  }
}

void ObjectsLocalizer::isolateObjects() {
  struct Active {
    std::shared_ptr<Object> object;
    bool continued;
  };
  std::list<Active> active;
  // Objects begun in the current row wait here until the next one. In the active list they would
  // not be marked as continued and would be reported at the end of their first row.
  std::vector<std::shared_ptr<Object>> begun;
  auto admitBegun = [&] {
    for (auto& o : begun) active.push_back(Active{std::move(o), false});
    begun.clear();
  };
  for (int y = 0; y < int(m_rows.size()); ++y) {
    admitBegun();
    for (Active& a : active) a.continued = false;
    for (const HorLine& run : m_rows[size_t(y)]) {
      Object* receiver = nullptr;
      for (auto it = active.begin(); it != active.end();) {
        if (!it->object->isTouchingFromBottom(run, y)) {
          ++it;
        } else if (!receiver) {
          it->object->insertLine(run, y);
          it->continued = true;
          receiver = it->object.get();
          ++it;
        } else {
          // The run links two objects: the earlier one in the list survives and takes over the
          // other's runs, including those added in this row. Erasing another list node leaves the
          // receiver pointer valid.
          receiver->join(*it->object);
          it = active.erase(it);
        }
      }
      if (!receiver) {
        begun.push_back(std::make_shared<Object>());
        begun.back()->insertLine(run, y);
      }
    }
    for (auto it = active.end(); it != active.begin();) {
      --it;
      if (it->continued) continue;
      m_objects.push_back(std::move(it->object));
      it = active.erase(it);
    }
  }
  // Objects begun in the last row are still waiting and must be admitted before the rest is
  // reported.
  admitBegun();
  for (auto it = active.rbegin(); it != active.rend(); ++it) m_objects.push_back(std::move(it->object));
}

void ObjectsLocalizer::printObjectsBottomLine(std::wostream& out, unsigned indent) const {
  for (size_t i = 0; i < m_objects.size(); ++i) {
    out << std::wstring(indent, L' ') << L"Object " << i << L": \n";
    m_objects[i]->printBottomLine(out, indent + 4);
  }
}

}  // namespace varnok
