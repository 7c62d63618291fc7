// Finds the 8-connected ink components (samples at most 170) of a rectangle
// of an image, scanning column by column from left to right. The result
// lists the components in the order in which they end (the first column that
// holds none of their pixels), reversed within one column.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "varnok/RecogTask.h"
#include "varnok/Rect.h"
#include "varnok/VerObject.h"

namespace varnok {

class VerScanner : public RecogTask {
 public:
  using Objects = std::list<std::shared_ptr<VerObject>>;

  // An area of all zeros means the whole image. The area is clipped to the
  // image when the scan runs.
  VerScanner(std::shared_ptr<Image> image, const Rect& area);
  ~VerScanner() override;

  // clear, fillLines, isolateObjects; true.
  bool run() override;
  void clear();
  void fillLines();
  void isolateObjects();
  const Objects* getObjects() const { return m_objects; }
  Objects* getObjects_() { return m_objects; }
  // Hands the objects over; the scanner keeps none afterwards.
  Objects* releaseObjects();

 private:
  std::vector<VerObject::Runs> m_lines;
  Objects* m_objects = nullptr;
  Rect m_area;
};

}  // namespace varnok
