// The base of the library's processing steps: made with the page image it
// works on (shared with its creator) and an optional progress reporter (not
// owned, may be null), run once, read, destroyed.
#pragma once

#include <memory>

#include <boost/noncopyable.hpp>

#include "varnok/Image.h"
#include "varnok/ProgressReporter.h"

namespace varnok {

class RecogTask : private boost::noncopyable {
 public:
  RecogTask(std::shared_ptr<Image> image, ProgressReporter* reporter)
      : m_image(std::move(image)), m_reporter(reporter) {}
  virtual ~RecogTask() = default;

  // Does the task's work; true on success.
  virtual bool run() = 0;
  virtual void setProgressReporter(ProgressReporter* reporter) { m_reporter = reporter; }
  virtual ProgressReporter* getProgressReporter() { return m_reporter; }

 protected:
  std::shared_ptr<Image> m_image;
  ProgressReporter* m_reporter;
};

}  // namespace varnok
