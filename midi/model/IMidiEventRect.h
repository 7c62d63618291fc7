// IMidiEventRect: a rectangle a MIDI view drew for an event, as the event
// sees it. The views own their rectangles and implement this; an event only
// remembers them, one per view, and tells each one when the event is gone,
// so that no view keeps pointing at a deleted event.
#pragma once

class IMidiEventRect {
 public:
  virtual ~IMidiEventRect() = default;
  // The event the rectangle stands for is gone.
  virtual void ClearEvent() = 0;
};
