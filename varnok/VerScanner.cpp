/*
 * Turns image columns into vertical ink runs, then links runs of neighbouring columns into
 * components. fillLines writes m_lines, which isolateObjects reads, so run calls them in that
 * order after clear. Components still growing sit in a working list and move to m_objects once a
 * column passes without touching them.
 */
#include "varnok/VerScanner.h"

#include <algorithm>

namespace varnok {

namespace {

struct Tracked {
  std::shared_ptr<VerObject> object;
  bool touched;
};

}  // namespace

VerScanner::VerScanner(std::shared_ptr<Image> image, const Rect& area) : RecogTask(std::move(image), nullptr), m_area(area) {
  if (m_area == Rect() && m_image) m_area = Rect(0, 0, m_image->getWidth(), m_image->getHeight());
}

VerScanner::~VerScanner() { delete m_objects; }

bool VerScanner::run() {
  clear();
  fillLines();
  isolateObjects();
  return true;
}

void VerScanner::clear() {
  m_lines.clear();
  delete m_objects;
  m_objects = new Objects;
}

void VerScanner::fillLines() {
  // Only the part of the area inside the image is read.
  Rect area = m_area;
  if (m_image && !m_image->isNull())
    area.reduceTo(Rect(0, 0, m_image->getWidth(), m_image->getHeight()));
  else
    area = Rect();
  if (area.width <= 0 || area.height <= 0) return;
  // Indexed by image column, so components keep image coordinates and columns left of the area
  // stay empty.
  m_lines.resize(size_t(area.xEnd()));
  for (int x = area.x; x < area.xEnd(); ++x) {
    int start = -1;
    for (int y = area.y; y < area.yEnd(); ++y) {
      const bool ink = *m_image->data(x, y, 0) <= 170;
      if (ink && start < 0) {
        start = y;
      } else if (!ink && start >= 0) {
        m_lines[size_t(x)].push_back(VerLine(start, y - 1));
        start = -1;
      }
    }
    // A run reaching the last row meets no paper to close it.
    if (start >= 0) m_lines[size_t(x)].push_back(VerLine(start, area.yEnd() - 1));
  }
}

void VerScanner::isolateObjects() {
  if (!m_objects) m_objects = new Objects;
  std::list<Tracked> active;
  for (unsigned c = 0; c < m_lines.size(); ++c) {
    std::list<Tracked> fresh;
    for (const VerLine& r : m_lines[c]) {
      Tracked* taker = nullptr;
      for (auto it = active.begin(); it != active.end();) {
        if (!it->object->touchesFromRight(r, c)) {
          ++it;
          continue;
        }
        if (!taker) {
          it->object->insertLine(c, r);
          it->touched = true;
          taker = &*it;
          ++it;
        } else {
          // The run bridges two components: the later one is merged into the taker, which alone
          // received the run, so it is not stored twice.
          taker->object->join(*it->object);
          it = active.erase(it);
        }
      }
      if (!taker) {
        auto object = std::make_shared<VerObject>();
        object->insertLine(c, r);
        // Kept out of active until after the sweep, which would retire an untouched newcomer at
        // once.
        fresh.push_back({object, false});
      }
    }
    for (auto it = active.end(); it != active.begin();) {
      --it;
      if (!it->touched) {
        m_objects->push_back(it->object);
        it = active.erase(it);
      }
    }
    for (Tracked& t : active) t.touched = false;
    active.splice(active.end(), fresh);
  }
  for (auto it = active.rbegin(); it != active.rend(); ++it) m_objects->push_back(it->object);
}

// The caller now owns the list and must delete it.
VerScanner::Objects* VerScanner::releaseObjects() {
  Objects* objects = m_objects;
  m_objects = nullptr;
  return objects;
}

}  // namespace varnok
