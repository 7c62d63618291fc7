// Levels a slightly rotated page: the darkest row is taken as lying on a
// staff line, the rotation that makes that line most nearly horizontal is
// found, and the page is rotated by it about the middle of that row.
#pragma once

#include <memory>

#include "varnok/RecogTask.h"

namespace varnok {

class LevellingTask : public RecogTask {
 public:
  // The reporter is not used.
  LevellingTask(std::shared_ptr<Image> image, ProgressReporter* reporter);
  ~LevellingTask() override;

  // False, with the levelled image left as it was, when no line is found near
  // the darkest row at any tried angle, or when the page has no rows.
  bool run() override;
  std::shared_ptr<Image> getLevelledImage() const { return levelledImage; }

 private:
  std::shared_ptr<Image> levelledImage;
};

}  // namespace varnok
