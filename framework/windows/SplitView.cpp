// The split view: layout of the panes and bars, drawing and dragging of the
// splitter bar, its tagged data.
#include "framework/windows/SplitView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/events/Event.h"
#include "platform/events/EventTarget.h"
#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

plat::Image** SplitView::s_images = nullptr;
int SplitView::s_instances = 0;
// A negative value means not yet measured. The thicknesses outlive the pictures: once set they are
// kept when the last instance goes and are not measured again on a later load.
double SplitView::s_hb = -1.0;
double SplitView::s_vb = -1.0;

namespace {

// These must stay equal to kHostOwnerTag and kHostOpacityTag, since SetOpacity reaches a hosted
// pane by this code.
constexpr plat::FourCC kOwnerTag = plat::fourCC("MFCp");
constexpr plat::FourCC kOpacityTag = plat::fourCC("MVTr");
constexpr int kPictureCount = 8;
// Enabled: bar (horizontal, vertical), ridges (horizontal, vertical); then
// the same disabled.
const char* const kPictureNames[kPictureCount] = {
    "HSplitter.png",         "VSplitter.png",         "HRidges.png",         "VRidges.png",
    "HSplitterDisabled.png", "VSplitterDisabled.png", "HRidgesDisabled.png", "VRidgesDisabled.png"};

// Left and top edges inside, right and bottom outside.
bool Contains(const plat::Rect& r, plat::Point p) {
  // The half-open test gives a shared edge to one rectangle only: with a pane ending at x = 117
  // and the bar starting there, 117 belongs to the bar.
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

void PlaceView(plat::View* v, const plat::Rect& r) {
  if (v) v->setFrame(r);
}

void SetOpacity(plat::View* v, float alpha) {
  if (v) plat::setViewData(v, kOpacityTag, sizeof alpha, &alpha);
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------

int32_t SplitView::Create(plat::View** outView, CSplitterWnd* owner, const plat::Rect& frame, plat::Window* window) {
  if (!outView) return plat::kParamErr;
  *outView = nullptr;
  plat::View* view = window ? plat::View::create(window->contentView(), frame) : nullptr;
  if (!view) return plat::kParamErr;
  auto* split = new SplitView;
  plat::ViewSubclass::attach(view, split);
  if (int32_t err = split->Initialize()) {
    // After attach the subclass is no longer deleted directly, unlike in a plain failure to create
    // the view; disposing of the view is the only step taken.
    view->dispose();
    return err;
  }
  // Needs view(), so it can come only after attach.
  split->InstallTracking();
  view->setFrame(frame);
  // The owner is not a layout tag, so storing it places nothing.
  int32_t result = split->setData(kOwnerTag, sizeof owner, &owner);
  *outView = view;
  return result;
}

// Null for a view whose subclass is of another type, or that has none.
SplitView* SplitView::of(plat::View* view) { return dynamic_cast<SplitView*>(plat::ViewSubclass::of(view)); }

int32_t SplitView::Initialize() {
  if (s_instances == 0) {
    // The trailing parentheses set all the slots to null.
    s_images = new plat::Image*[kPictureCount]();
    for (int i = 0; i < kPictureCount; ++i) {
      const std::string path = plat::BundleResourcePath(kPictureNames[i]);
      int32_t err = plat::kNoErr;
      if (!plat::PathExists(path.c_str()))
        err = plat::kParamErr;
      else if (!(s_images[i] = plat::Image::CreateFromPngFile(path, true)))
        err = kMemFullErr;
      if (err) {
        // When picture i fails, only those before it were loaded. They are released and the array
        // dropped, and the instance count stays at 0, so the next Create tries the whole load
        // again.
        for (int k = 0; k < i; ++k) s_images[k]->release();
        delete[] s_images;
        s_images = nullptr;
        return err;
      }
    }
    // A horizontal bar is as thick as its picture is high, a vertical one as its picture is wide;
    // fractions are cut off.
    if (s_hb < 0) s_hb = double(int32_t(s_images[0]->height()));
    if (s_vb < 0) s_vb = double(int32_t(s_images[1]->width()));
  }
  ++s_instances;
  // Tells the destructor that this instance is in the count. One whose Initialize failed must not
  // lower it.
  m_counted = true;
  return plat::kNoErr;
}

SplitView::~SplitView() {
  if (!m_counted) return;
  if (--s_instances > 0 || !s_images) return;
  // A non-null array implies that all the pictures loaded, so no slot needs a null check here.
  for (int i = 0; i < kPictureCount; ++i) s_images[i]->release();
  delete[] s_images;
  s_images = nullptr;
}

// ---- Layout -------------------------------------------------------------------------

void SplitView::CalculateRects(plat::Rect* first, plat::Rect* second, plat::Rect* bar) const {
  // Takes only the frame's size and puts the origin at 0,0, which gives the view's own coordinates
  // wherever the view sits in its parent.
  const plat::Rect bounds = plat::makeRect(0, 0, view()->frame().size.width, view()->frame().size.height);
  const double x = bounds.minX(), y = bounds.minY(), w = bounds.size.width, h = bounds.size.height;
  const double s = kScrollBarThickness;
  double W = w, H = h;
  // The shared scroll bar takes its 15 from the axis being split: the width side by side, else the
  // height.
  if (m_sharedBar) (m_orientation == 1 ? W : H) -= s;
  plat::Rect a, b, c;
  if (m_orientation == 1) {
    // Example: width 415 with a shared bar leaves W = 400. With a bar 8 wide and ratio 0.3, a is
    // trunc(392 * 0.3) = 117 wide, the bar covers 117 to 125, and b gets the remaining 275 up to
    // 400. Giving b the remainder, not its own rounded share, leaves no gap.
    a = plat::makeRect(x, y, std::trunc((W - s_vb) * m_ratio), h);
    c = plat::makeRect(a.maxX(), y, s_vb, a.size.height);
    b = plat::makeRect(c.maxX(), y, (W - s_vb) - a.size.width, h);
  } else if (m_orientation == 0) {
    a = plat::makeRect(x, y, w, std::trunc((H - s_hb) * m_ratio));
    c = plat::makeRect(x, a.maxY(), a.size.width, s_hb);
    b = plat::makeRect(x, c.maxY(), w, (H - s_hb) - a.size.height);
  } else {
    // Overlaid: both panes get the same rectangle and the bar has no height, so no point can hit
    // it.
    a = plat::makeRect(x, y, w, H);
    c = plat::makeRect(x, y, w, 0);
    b = a;
  }
  if (first) *first = a;
  if (second) *second = b;
  if (bar) *bar = c;
}

void SplitView::SetSubViewBounds() {
  plat::Rect a, b;
  CalculateRects(&a, &b, nullptr);
  const double s = kScrollBarThickness;
  if (m_orientation == 1) {
    // The first pane on the right, the second on the left; each pane's own
    // bar along its bottom, the shared one right of the second rectangle.
    auto place = [s](plat::View* pane, plat::View* bar, plat::Rect r) {
      if (bar) {
        r.size.height -= s;
        PlaceView(bar, plat::makeRect(r.minX(), r.maxY(), r.size.width, s));
      }
      PlaceView(pane, r);
    };
    // Side by side the ratio is therefore the share of m_second, which lies in the left rectangle;
    // in the other arrangement it is the share of m_first.
    place(m_first, m_firstBar, b);
    place(m_second, m_secondBar, a);
    // Shortened by one thickness, so the shared bar ends level with the top of a pane's own bottom
    // bar and the corner stays free.
    PlaceView(m_sharedBar, plat::makeRect(b.maxX(), b.minY(), s, b.size.height - s));
  } else {
    // Each pane's own bar along its right edge, the shared one below.
    auto place = [s](plat::View* pane, plat::View* bar, plat::Rect r) {
      if (bar) {
        r.size.width -= s;
        PlaceView(bar, plat::makeRect(r.maxX(), r.minY(), s, r.size.height));
      }
      PlaceView(pane, r);
    };
    // The overlaid arrangement comes through here too: a and b are equal then, so the panes lie on
    // top of each other.
    place(m_first, m_firstBar, a);
    place(m_second, m_secondBar, b);
    PlaceView(m_sharedBar, plat::makeRect(b.minX(), b.maxY(), b.size.width - s, s));
  }
  SetOpacity(m_first, 1.0f);
  // Overlaid with ratio 0.25, the second pane draws at 0.75. The other arrangements set it back to
  // 1, or a pane would stay translucent after a change of orientation.
  SetOpacity(m_second, m_orientation == 2 ? 1.0f - m_ratio : 1.0f);
  view()->setNeedsDisplay();
  // An overlaid pane shows what lies beneath it: both redraw.
  if (m_first) m_first->setNeedsDisplay();
  if (m_second) m_second->setNeedsDisplay();
}

void SplitView::boundsChanged(const plat::Rect&, const plat::Rect&) {
  SetSubViewBounds();
  view()->setNeedsDisplay();
}

// ---- Drawing and hit testing ------------------------------------------------------------

void SplitView::draw(plat::GraphicsContext* context) {
  if (m_orientation == 2 || !s_images) return;
  const bool on = view()->isEnabled() && view()->isActive();
  // Index into kPictureNames: a disabled vertical bar takes 4 + 1 = 5, "VSplitterDisabled.png",
  // and its ridges 4 + 2 + 1 = 7, "VRidgesDisabled.png".
  const int set = on ? 0 : 4;
  const int axis = m_orientation == 1 ? 1 : 0;
  plat::Rect bar;
  CalculateRects(nullptr, nullptr, &bar);
  if (bar.size.width <= 0 || bar.size.height <= 0) return;
  context->drawImageTopDown(bar, s_images[set + axis]);
  const plat::Image* grip = s_images[set + 2 + axis];
  const double gw = grip->width(), gh = grip->height();
  // The ridges are centred, then moved to whole coordinates: 5 wide on a bar 8 wide starting at
  // 117 gives 118.5, drawn at 118.
  context->drawImageTopDown(plat::makeRect(std::floor(bar.minX() + (bar.size.width - gw) / 2),
                                            std::floor(bar.minY() + (bar.size.height - gh) / 2), gw, gh), grip);
}

int16_t SplitView::hitTest(plat::Point point) {
  plat::Rect a, b, bar;
  CalculateRects(&a, &b, &bar);
  // The parts name rectangles, not panes: side by side, rectangle a holds m_second. Overlaid, a
  // covers both panes, so the later tests find nothing inside it.
  if (Contains(a, point)) return kPartFirst;
  if (Contains(bar, point)) return kPartBar;
  if (Contains(b, point)) return kPartSecond;
  return kPartNone;
}

// ---- Tagged data --------------------------------------------------------------------------

void* SplitView::TaggedField(plat::FourCC tag, size_t& fieldSize) {
  // The default suits the five view pointers; the ratio and the orientation replace it with their
  // own sizes.
  fieldSize = sizeof(plat::View*);
  if (tag == kRatioTag) {
    fieldSize = sizeof m_ratio;
    return &m_ratio;
  }
  if (tag == kOrientationTag) {
    fieldSize = sizeof m_orientation;
    return &m_orientation;
  }
  if (tag == kFirstPaneTag) return &m_first;
  if (tag == kSecondPaneTag) return &m_second;
  if (tag == kFirstBarTag) return &m_firstBar;
  if (tag == kSecondBarTag) return &m_secondBar;
  if (tag == kSharedBarTag) return &m_sharedBar;
  return nullptr;
}

int32_t SplitView::setData(plat::FourCC tag, size_t size, const void* data) {
  if (tag == kOwnerTag) {
    if (data) std::memcpy(&m_owner, data, sizeof m_owner);
    return plat::kNoErr;
  }
  size_t fieldSize = 0;
  void* field = TaggedField(tag, fieldSize);
  if (field == nullptr) return plat::ViewSubclass::setData(tag, size, data);
  if (!data) return plat::kNoErr;
  // The size must match exactly, as the copy goes through an untyped pointer into the member.
  if (size != fieldSize) return kErrDataSizeMismatch;
  std::memcpy(field, data, fieldSize);
  // Runs for any layout tag, even if the value is unchanged, so setting several tags in a row lays
  // the panes out after each.
  SetSubViewBounds();
  return plat::kNoErr;
}

int32_t SplitView::getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) {
  if (tag == kOwnerTag) {
    if (data) std::memcpy(data, &m_owner, std::min(size, sizeof m_owner));
    if (outSize) *outSize = sizeof m_owner;
    return plat::kNoErr;
  }
  size_t fieldSize = 0;
  const void* field = TaggedField(tag, fieldSize);
  if (field == nullptr) return plat::ViewSubclass::getData(tag, size, data, outSize);
  // Reported before the size is checked, so a caller can ask with null data, or learn the right
  // size from a mismatch.
  if (outSize) *outSize = fieldSize;
  if (!data) return plat::kNoErr;
  if (size != fieldSize) return kErrDataSizeMismatch;
  std::memcpy(data, field, fieldSize);
  return plat::kNoErr;
}

// ---- Dragging the bar -------------------------------------------------------------------

double SplitView::BarThickness() const { return m_orientation == 1 ? s_vb : s_hb; }

// Must agree with the length that CalculateRects multiplies by the ratio; otherwise the bar would
// drift away from the mouse during a drag.
double SplitView::AvailableLength() const {
  const plat::Rect f = view()->frame();
  double length = m_orientation == 1 ? f.size.width - s_vb : f.size.height - s_hb;
  if (m_sharedBar) length -= kScrollBarThickness;
  return length;
}

bool SplitView::BeginTrack(plat::Point where) {
  if (hitTest(where) != kPartBar) return false;
  plat::Rect bar;
  CalculateRects(nullptr, nullptr, &bar);
  const double at = m_orientation == 1 ? where.x : where.y;
  // With a bar from 98 to 106 pressed at 101, the grab is 3 and the rest 5. TrackTo uses the two
  // to keep the whole bar inside the view.
  m_grab = at - (m_orientation == 1 ? bar.minX() : bar.minY());
  m_rest = BarThickness() - m_grab;
  m_last = at;
  m_tracking = true;
  return true;
}

void SplitView::TrackTo(plat::Point where) {
  if (!m_tracking) return;
  const plat::Rect f = view()->frame();
  const double lo = m_grab, hi = (m_orientation == 1 ? f.size.width : f.size.height) - m_rest;
  // The mouse is limited, not the bar: with grab 3 and rest 5 in a view 400 wide it counts from 3
  // to 395. The inner max covers a view smaller than the bar, because std::clamp needs its lower
  // limit not to exceed the upper.
  const double at = std::clamp(m_orientation == 1 ? where.x : where.y, lo, std::max(lo, hi));
  if (at == m_last) return;
  const double length = AvailableLength();
  // The orientation and the size can change while a drag is running; the length test also keeps
  // the division below from dividing by zero.
  if (m_orientation == 2 || length <= 0) return;
  // Adds the movement since the last applied position. With length 392 and ratio 0.25, going from
  // 101 to 150 adds 49 / 392 = 0.125; the new 0.375 puts the bar at 147, still 3 before the mouse.
  const float ratio = std::clamp(float(m_ratio - (m_last - at) / length), 0.0f, 1.0f);
  if (ratio != m_ratio) {
    m_ratio = ratio;
    SetSubViewBounds();
    // Advances only with an applied ratio, so a movement too small to change the float is counted
    // again with the next one.
    m_last = at;
  }
}

void SplitView::EndTrack() { m_tracking = false; }

// Presses on the bar start a drag; drags and the release reach the view
// while the toolkit holds the pointer for it. Everything else goes on to
// the view's standard handling (drawing, bounds changes).
void SplitView::InstallTracking() {
  plat::View* v = view();
  // Kept by the new handler, which wraps it instead of replacing it; without it the view would
  // lose its standard behaviour.
  plat::EventTarget::StandardHandler previous = v->target()->standardHandler();
  v->target()->setStandardHandler([v, previous](plat::Event* e) -> int32_t {
    // Looked up anew for each event; if the view has no SplitView, the event goes straight to the
    // previous handler.
    SplitView* self = SplitView::of(v);
    if (self && e->eventClass() == plat::kEventClassMouse) {
      plat::Point local;
      if (e->get(plat::kEventParamWindowMouseLocation, plat::typeHIPoint, local)) {
        // The event gives the mouse in window coordinates, while BeginTrack and TrackTo expect the
        // view's own.
        const plat::Point p = plat::View::convertPoint(local, nullptr, v);
        // BeginTrack refuses a press outside the bar, which then falls through to the previous
        // handler.
        if (e->kind() == plat::kEventMouseDown && self->BeginTrack(p)) return plat::kNoErr;
        if (e->kind() == plat::kEventMouseDragged && self->IsTracking()) {
          self->TrackTo(p);
          return plat::kNoErr;
        }
        if (e->kind() == plat::kEventMouseUp && self->IsTracking()) {
          self->EndTrack();
          return plat::kNoErr;
        }
      }
    }
    return previous ? previous(e) : plat::kEventNotHandledErr;
  });
}
