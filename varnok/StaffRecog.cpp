/*
 * Sorts a page's vertical objects by width. A wide one is taken apart by GraphCreator into
 * staff-line parts and other parts, which together form one system; a narrow one is passed on as
 * an independent object, still shared with the input list. A run first replaces both result lists,
 * so they hold the results of that run alone.
 */
#include "varnok/StaffRecog.h"

#include <algorithm>

#include "varnok/GraphCreator.h"
#include "varnok/Point.h"

namespace varnok {

namespace {

// The largest gap of empty rows bridged inside a column group of a system.
constexpr unsigned kSystemMaxGap = 2;

// The object's first and last columns, the top of its topmost runs and the
// bottom of its bottommost runs; false for an object without columns.
bool findObjectRect(const VerObject& object, Point& topLeft, Point& bottomRight) {
  if (object.n_columns() == 0) return false;
  bool first = true;
  for (auto c = object.column_begin(); c != object.column_end(); ++c) {
    // Empty columns are passed over because front and back need a run; when all columns are empty,
    // first stays true and the result is false.
    if (c->empty()) continue;
    const int top = c->front().top, bottom = c->back().bottom;
    if (first) {
      topLeft = Point(int(c.column()), top);
      bottomRight = Point(int(c.column()), bottom);
      first = false;
    }
    topLeft.y = std::min(topLeft.y, top);
    bottomRight.y = std::max(bottomRight.y, bottom);
    bottomRight.x = int(c.column());
  }
  // The left edge is the first column even when it holds no runs, whereas bottomRight.x is the
  // last column that does.
  topLeft.x = int(object.column_begin().column());
  return !first;
}

}  // namespace

StaffRecog::StaffRecog(std::shared_ptr<Image> image) : RecogTask(std::move(image), nullptr) {}

StaffRecog::~StaffRecog() = default;

bool StaffRecog::run() {
  clear();
  return true;
}

void StaffRecog::clear() {
  m_workingImage.reset();
  m_staves.clear();
}

LinesSeparator::LinesSeparator(std::shared_ptr<Image> image, const Objects& objects, unsigned heightThreshold,
                               ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter),
      m_objects(objects),
      m_heightThreshold(heightThreshold),
      m_systems(std::make_unique<Systems>()),
      indepObjects(std::make_unique<Objects>()) {}

LinesSeparator::~LinesSeparator() = default;

// The old lists are destroyed, so references got from getSystems_ or getIndepObjects_ before a run
// must be fetched again after it.
void LinesSeparator::clear() {
  m_systems = std::make_unique<Systems>();
  indepObjects = std::make_unique<Objects>();
}

bool LinesSeparator::run() {
  clear();
  if (m_reporter) {
    m_reporter->setMinimum(0);
    m_reporter->setMaximum(int(m_objects.size()) - 1);
    m_reporter->setValue(0);
  }
  // On an image 1000 wide the limit is 300: an object over columns 100 to 400 makes a system, one
  // over 100 to 399 does not.
  const double systemWidth = 0.3 * double(m_image->getWidth());
  int i = 0;
  for (const std::shared_ptr<VerObject>& object : m_objects) {
    Point topLeft, bottomRight;
    const bool hasColumns = findObjectRect(*object, topLeft, bottomRight);
    if (hasColumns && double(bottomRight.x - topLeft.x) >= systemWidth) {
      GraphCreator<VerObject> creator(*object, m_heightThreshold, kSystemMaxGap, m_image, m_reporter);
      creator.run();
      std::unique_ptr<GraphNode::Nodes> nodes = creator.releaseNodes();
      auto system = std::make_shared<System>();
      for (const std::shared_ptr<GraphNode>& node : *nodes) {
        std::shared_ptr<VerObject> part(node->releaseObject());
        if (node->getKind() == GraphNode::LinesObject) {
          // Each node of lines gets a staff of its own, so one system can hold several staves with
          // one object each.
          auto staff = std::make_shared<Staff>();
          staff->objects.push_back(std::move(part));
          system->staves.push_back(std::move(staff));
        } else {
          system->symbols.push_back(std::move(part));
        }
      }
      m_systems->push_back(std::move(system));
      if (m_reporter) m_reporter->setValue(i);
    } else {
      if (m_reporter) m_reporter->setValue(i);
      indepObjects->push_back(object);
    }
    ++i;
  }
  return true;
}

}  // namespace varnok
