/*
 * Makes a view work as a scroll bar with two arrows, a track and a thumb. The view holds value,
 * minimum and maximum, while the bar adds the view size and the state of a thumb drag. Drawing,
 * hit testing and dragging take their measurements from geometry, so what is drawn and what
 * responds to the mouse agree. Presses and drags end in a new view value, a redraw and then the
 * view's action procedure.
 */
#include "platform/windows/ScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/View.h"

namespace plat {

namespace {

// Draw events that name another view are not taken as this bar's own.
bool isScrollBarEvent(Event* e, const View* v) {
  Handle h = 0;
  return e->get(kEventParamDirectObject, typeViewRef, h) && h == v->handle();
}

}  // namespace

ScrollBar* ScrollBar::attachTo(View* view) {
  if (!view) return nullptr;
  auto* bar = new ScrollBar;
  ViewSubclass::attach(view, bar);
  view->setKind(kScrollBarKind);
  bar->install();
  view->makeControl(view->kind());
  return bar;
}

ScrollBar* ScrollBar::of(View* view) { return dynamic_cast<ScrollBar*>(ViewSubclass::of(view)); }

void ScrollBar::install() {
  View* v = view();
  v->target()->setStandardHandler([v](Event* e) -> int32_t {
    ScrollBar* self = ScrollBar::of(v);
    if (!self) return kEventNotHandledErr;
    if (e->eventClass() == kEventClassControl && e->kind() == kEventControlDraw && isScrollBarEvent(e, v)) {
      GraphicsContext* gc = nullptr;
      if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
      self->draw(gc);
      return kNoErr;
    }
    if (e->eventClass() != kEventClassMouse) return kEventNotHandledErr;
    Point local;
    if (!e->get(kEventParamWindowMouseLocation, typeHIPoint, local)) return kEventNotHandledErr;
    Point p = View::convertPoint(local, nullptr, v);
    if (e->kind() == kEventMouseDown) {
      self->press(p);
      return kNoErr;
    }
    // A drag counts only if the press landed on the thumb; one begun on an arrow or the track is
    // left unhandled.
    if (e->kind() == kEventMouseDragged && self->m_draggingThumb) {
      self->dragThumb(p);
      return kNoErr;
    }
    if (e->kind() == kEventMouseUp) {
      self->m_draggingThumb = false;
      return kNoErr;
    }
    return kEventNotHandledErr;
  });
}

void ScrollBar::setViewSize(int32_t size) {
  m_viewSize = std::max(0, size);
  view()->setNeedsDisplay();
}

// A square frame counts as horizontal.
bool ScrollBar::isVertical() const {
  Rect f = view()->frame();
  return f.size.height > f.size.width;
}

// The thumb's share of the track is the view size against range plus view size. With a track of
// 200, values 0 to 300 and a view size of 100 the thumb is 50 long; at value 150 it starts 75 into
// the track.
void ScrollBar::geometry(double* trackStart, double* trackLength, double* thumbStart, double* thumbLength) const {
  Rect f = view()->frame();
  double length = isVertical() ? f.size.height : f.size.width;
  double arrow = View::kScrollBarWidth;
  *trackStart = arrow;
  *trackLength = std::max(0.0, length - 2 * arrow);
  // Widened to double before subtracting, as the difference of two extreme 32-bit values would
  // overflow.
  double range = double(view()->maximum()) - double(view()->minimum());
  // A thumb length of 0 tells hitTest and drawBar that there is no thumb. Tracks under 16 must
  // leave here, since the clamp below needs an upper bound of at least 16.
  if (range <= 0 || *trackLength < 16) {
    *thumbStart = *trackStart;
    *thumbLength = 0;
    return;
  }
  *thumbLength = std::clamp(*trackLength * m_viewSize / (range + m_viewSize), 16.0, *trackLength);
  *thumbStart = *trackStart + (*trackLength - *thumbLength) * (view()->value() - view()->minimum()) / range;
}

// Returns 0 outside the bar, and on the track when there is no thumb; the arrows are tested first
// and still answer then.
int16_t ScrollBar::hitTest(Point p) {
  Rect f = view()->frame();
  double along = isVertical() ? p.y : p.x, across = isVertical() ? p.x : p.y;
  double length = isVertical() ? f.size.height : f.size.width;
  double thickness = isVertical() ? f.size.width : f.size.height;
  if (along < 0 || along >= length || across < 0 || across >= thickness) return 0;
  double ts, tl, hs, hl;
  geometry(&ts, &tl, &hs, &hl);
  if (along < ts) return kPartUp;
  if (along >= ts + tl) return kPartDown;
  if (hl <= 0) return 0;
  if (along < hs) return kPartPageUp;
  if (along >= hs + hl) return kPartPageDown;
  return kPartThumb;
}

void ScrollBar::press(Point p) {
  View* v = view();
  if (!v->isEnabled()) return;
  int16_t part = hitTest(p);
  if (part == 0) return;
  if (part == kPartThumb) {
    double ts, tl, hs, hl;
    geometry(&ts, &tl, &hs, &hl);
    m_draggingThumb = true;
    // Remembers where the thumb was gripped, so it does not jump to the pointer when the drag
    // begins.
    m_dragOffset = (isVertical() ? p.y : p.x) - hs;
    return;
  }
  pressPart(part);
}

void ScrollBar::pressPart(int16_t part) {
  View* v = view();
  if (!v->isEnabled() || part < kPartUp || part > kPartPageDown) return;
  // Arrows move by 1 and the track by one view size, so with a view size of 0 a page press moves
  // nothing.
  int32_t step = part == kPartUp ? -1 : part == kPartDown ? 1 : part == kPartPageUp ? -m_viewSize : m_viewSize;
  v->setValue(v->value() + step);
  v->setNeedsDisplay();
  // Called after the value is set, so the procedure sees the new position.
  if (View::ActionProc proc = v->actionProc()) proc(v, part);
}

// Turns the thumb's place along its free travel into a value. With a track of 200, a thumb of 50
// and a range of 0 to 300, 75 along the travel of 150 gives 150. Positions past either end are
// held to the minimum or maximum.
void ScrollBar::dragThumb(Point p) {
  View* v = view();
  double ts, tl, hs, hl;
  geometry(&ts, &tl, &hs, &hl);
  // Without free travel there is nothing to drag, and the division below would be by zero.
  if (tl - hl <= 0) return;
  double at = (isVertical() ? p.y : p.x) - m_dragOffset - ts;
  double range = double(v->maximum()) - double(v->minimum());
  moveThumbTo(int32_t(std::lround(v->minimum() + std::clamp(at / (tl - hl), 0.0, 1.0) * range)));
}

void ScrollBar::moveThumbTo(int32_t value) {
  View* v = view();
  if (!v->isEnabled()) return;
  v->setValue(value);
  v->setNeedsDisplay();
  if (View::ActionProc proc = v->actionProc()) proc(v, kPartThumb);
}

void ScrollBar::draw(GraphicsContext* gc) { drawBar(gc, false); }

void ScrollBar::drawNothingToScroll(GraphicsContext* gc) { drawBar(gc, true); }

void ScrollBar::drawBar(GraphicsContext* gc, bool nothingToScroll) {
  View* v = view();
  Rect f = v->frame();
  const bool vertical = isVertical();
  const double w = f.size.width, h = f.size.height;
  gc->saveGState();
  gc->setFillColor(Color{0.9, 0.9, 0.9, 1});
  gc->fillRect(makeRect(0, 0, w, h));
  double ts, tl, hs, hl;
  geometry(&ts, &tl, &hs, &hl);
  // Hides the thumb and greys the arrows whatever the view's range says.
  if (nothingToScroll) hl = 0;
  const bool active = v->isEnabled() && hl > 0;
  if (hl > 0) {
    gc->setFillColor(Color{0.62, 0.62, 0.62, 1});
    gc->fillRect(vertical ? makeRect(3, hs, w - 6, hl) : makeRect(hs, 3, hl, h - 6));
  }
  // The arrows: triangles at both ends, grey when there is nothing to scroll.
  gc->setFillColor(active ? Color{0.2, 0.2, 0.2, 1} : Color{0.65, 0.65, 0.65, 1});
  // The arrows are centred in the end boxes that geometry leaves outside the track.
  const double a = View::kScrollBarWidth, c = a / 2, s = 4;
  auto triangle = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
    gc->beginPath();
    gc->moveToPoint(x0, y0);
    gc->addLineToPoint(x1, y1);
    gc->addLineToPoint(x2, y2);
    gc->closePath();
    gc->fillPath();
  };
  if (vertical) {
    triangle(w / 2 - s, c + 2, w / 2 + s, c + 2, w / 2, c - 3);
    triangle(w / 2 - s, h - c - 2, w / 2 + s, h - c - 2, w / 2, h - c + 3);
  } else {
    triangle(c + 2, h / 2 - s, c + 2, h / 2 + s, c - 3, h / 2);
    triangle(w - c - 2, h / 2 - s, w - c - 2, h / 2 + s, w - c + 3, h / 2);
  }
  gc->setStrokeColor(Color{0.6, 0.6, 0.6, 1});
  gc->setLineWidth(1);
  gc->strokeRect(makeRect(0.5, 0.5, w - 1, h - 1));
  gc->restoreGState();
}

}  // namespace plat
