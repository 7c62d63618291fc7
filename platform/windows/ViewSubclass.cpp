/*
 * Connects a view's event target to the ViewSubclass object that draws it and reacts to its frame
 * changes. Attaching stores the object in the view and installs a standard handler, which turns
 * draw and bounds events into calls on it. Tagged data takes a separate path, straight from the
 * free functions to the object, without an event.
 */
#include "platform/windows/ViewSubclass.h"

#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/View.h"

namespace plat {

namespace {

bool isSubclassEvent(Event* e, const View* v) {
  Handle h = 0;
  // An event without a direct object fails here too, and one naming another view, such as a
  // subview, is left unhandled.
  return e->get(kEventParamDirectObject, typeViewRef, h) && h == v->handle();
}

// The view's standard handling: its subclass draws and takes bounds changes
// that the installed handlers left alone.
int32_t subclassStandardHandler(View* v, Event* e) {
  ViewSubclass* sub = ViewSubclass::of(v);
  if (!sub || e->eventClass() != kEventClassControl || !isSubclassEvent(e, v)) return kEventNotHandledErr;
  if (e->kind() == kEventControlDraw) {
    GraphicsContext* gc = nullptr;
    if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
    sub->draw(gc);
    return kNoErr;
  }
  if (e->kind() == kEventControlBoundsChanged) {
    Rect previous, current;
    if (!e->get(kEventParamPreviousBounds, typeHIRect, previous) || !e->get(kEventParamCurrentBounds, typeHIRect, current))
      return kEventNotHandledErr;
    sub->boundsChanged(previous, current);
    return kNoErr;
  }
  return kEventNotHandledErr;
}

}  // namespace

int32_t ViewSubclass::attach(View* view, ViewSubclass* subclass) {
  if (!view || !subclass) return kParamErr;
  // The view owns its subclass, so a different earlier one is deleted, while attaching the same
  // one again must not free it.
  if (view->m_subclass && view->m_subclass != subclass) delete view->m_subclass;
  view->m_subclass = subclass;
  subclass->m_view = view;
  // Captures the view, not the subclass, which is looked up afresh for each event.
  view->target()->setStandardHandler([view](Event* e) { return subclassStandardHandler(view, e); });
  return kNoErr;
}

ViewSubclass* ViewSubclass::of(const View* view) { return view ? view->m_subclass : nullptr; }

// Same answer as for a view without a subclass.
int32_t ViewSubclass::getData(FourCC, size_t, void*, size_t*) { return kControlPropertyNotFoundErr; }
int32_t ViewSubclass::setData(FourCC, size_t, const void*) { return kControlPropertyNotFoundErr; }

int32_t getViewData(View* view, FourCC tag, size_t size, void* data, size_t* outSize) {
  ViewSubclass* sub = ViewSubclass::of(view);
  return sub ? sub->getData(tag, size, data, outSize) : kControlPropertyNotFoundErr;
}

int32_t setViewData(View* view, FourCC tag, size_t size, const void* data) {
  ViewSubclass* sub = ViewSubclass::of(view);
  return sub ? sub->setData(tag, size, data) : kControlPropertyNotFoundErr;
}

}  // namespace plat
