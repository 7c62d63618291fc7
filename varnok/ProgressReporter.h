// Where a library task reports its progress: a range and the current value.
// The recognition pipeline passes none; tasks check for null.
#pragma once

namespace varnok {

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void setMaximum(int maximum) = 0;
  virtual void setMinimum(int minimum) = 0;
  // Two operations that no task calls; they do nothing unless overridden.
  virtual void setText(int) {}
  virtual void setStep(int) {}
  virtual void setValue(int value) = 0;
};

}  // namespace varnok
