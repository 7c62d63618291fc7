// The staff finder: its result types, the entry task, and the separator that
// splits the vertical objects of a page into systems (wide objects holding
// staff lines, taken apart into a staff and its symbols) and independent
// objects.
#pragma once

#include <list>
#include <memory>

#include "varnok/RecogTask.h"
#include "varnok/VerObject.h"

namespace varnok {

struct Staff {
  std::list<std::shared_ptr<VerObject>> objects;
};

struct System {
  std::list<std::shared_ptr<Staff>> staves;
  std::list<std::shared_ptr<VerObject>> symbols;
};

// The entry of the staff finder. Its components (the separator, the diver,
// levelling, line search and the horizontal-run localiser) stand ready to be
// combined; run only resets the task.
class StaffRecog : public RecogTask {
 public:
  using Staves = std::list<std::shared_ptr<Staff>>;

  explicit StaffRecog(std::shared_ptr<Image> image);
  ~StaffRecog() override;

  // clear; true.
  bool run() override;
  // Empties the working image and removes every staff.
  void clear();
  const Staves& getStaves() const { return m_staves; }
  std::shared_ptr<Image> getWorkingImage() const { return m_workingImage; }

 private:
  Staves m_staves;
  std::shared_ptr<Image> m_workingImage;
};

class LinesSeparator : public RecogTask {
 public:
  using Objects = std::list<std::shared_ptr<VerObject>>;
  using Systems = std::list<std::shared_ptr<System>>;

  // The objects are held by reference: the caller keeps the list alive during
  // run. heightThreshold is the column-group height above which a group is a
  // symbol.
  LinesSeparator(std::shared_ptr<Image> image, const Objects& objects, unsigned heightThreshold,
                 ProgressReporter* reporter = nullptr);
  ~LinesSeparator() override;

  // Every object at least 0.3 of the image's width wide (column span minus
  // one) becomes a system; the others are independent objects. True.
  bool run() override;
  // Replaces both result lists by new empty ones.
  void clear();
  Systems& getSystems_() { return *m_systems; }
  Objects& getIndepObjects_() { return *indepObjects; }

 private:
  const Objects& m_objects;
  unsigned m_heightThreshold;
  std::unique_ptr<Systems> m_systems;
  std::unique_ptr<Objects> indepObjects;
};

}  // namespace varnok
