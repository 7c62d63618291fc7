// The class half of a view: what a view does itself once the handlers
// installed on its target have left an event unhandled (drawing, bounds
// changes, hit testing), and tagged data kept with the view. A view has at
// most one; the view owns it and deletes it when the view is disposed.
//
// Order: a view's draw ('cntl' 4) and bounds-changed ('cntl' 154) events
// reach the handlers installed on its target first (newest first); only an
// event they leave unhandled reaches draw() or boundsChanged(), which mark
// it handled. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/events/Event.h"
#include "platform/graphics/Geometry.h"

namespace plat {

class GraphicsContext;
class View;

// The result of a data request for a tag the view keeps nothing under.
enum : int32_t { kControlPropertyNotFoundErr = -5603 };

class ViewSubclass {
 public:
  // Binds the subclass to the view (a previous one is deleted); the view
  // owns it from now on. kParamErr for a null argument.
  static int32_t attach(View* view, ViewSubclass* subclass);
  static ViewSubclass* of(const View* view);

  virtual ~ViewSubclass() = default;
  View* view() const { return m_view; }

  // The view's own drawing into a context whose origin is the view's top
  // left, y downwards.
  virtual void draw(GraphicsContext*) {}
  virtual void boundsChanged(const Rect& /*previous*/, const Rect& /*current*/) {}
  // The part of the view under a point (view coordinates); 0: none.
  virtual int16_t hitTest(Point) { return 0; }
  // Copies what the view keeps under the tag into data (size bytes at
  // most) and reports its size; kControlPropertyNotFoundErr here.
  virtual int32_t getData(FourCC tag, size_t size, void* data, size_t* outSize);
  virtual int32_t setData(FourCC tag, size_t size, const void* data);

 private:
  friend class View;
  View* m_view = nullptr;
};

// Tagged data of a view through its subclass; kControlPropertyNotFoundErr
// for a view without one.
int32_t getViewData(View* view, FourCC tag, size_t size, void* data, size_t* outSize);
int32_t setViewData(View* view, FourCC tag, size_t size, const void* data);

}  // namespace plat
