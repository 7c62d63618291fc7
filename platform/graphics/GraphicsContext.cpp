/*
 * Turns drawing calls into cairo calls and keeps bitmap contexts in step with their callers'
 * buffers. A bitmap context draws on a surface of its own, the shadow; a registry keyed by buffer
 * address lets SyncPixelBuffer and PixelBufferChanged find the shadows to copy out or in. A
 * wrapped context has no shadow, which is how methods tell the two kinds apart. Colours and alpha
 * wait in Impl's state until something is painted, while path, line settings, clip and transform
 * live in the cairo context. Fill and stroke helpers set the current path aside, build their own
 * and finish in drawPath, which consumes it.
 */
#include "platform/graphics/GraphicsContext.h"

#include <cmath>
#include <numbers>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/graphics/internal/GraphicsInternal.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

// ---------------------------------------------------------------------------
// Pixel formats

void RgbaToArgb32(const void* src, size_t srcStride, void* dst, size_t dstStride, int width,
                  int height) {
  // Both formats are premultiplied, so channels are only rearranged. A destination pixel is one
  // native 32-bit word with alpha in the top byte: the bytes 10 20 30 FF (hex) become 0xFF102030.
  // Strides are in bytes, so row addresses are worked out on byte pointers.
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = static_cast<const uint8_t*>(src) + y * srcStride;
    uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + y * dstStride);
    for (int x = 0; x < width; ++x, s += 4) {
      d[x] = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
    }
  }
}

// The inverse of RgbaToArgb32. Shifting the word instead of reading its bytes gives the same
// result on either byte order: 0xFF102030 is written as 10 20 30 FF.
void Argb32ToRgba(const void* src, size_t srcStride, void* dst, size_t dstStride, int width,
                  int height) {
  for (int y = 0; y < height; ++y) {
    const uint32_t* s =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src) + y * srcStride);
    uint8_t* d = static_cast<uint8_t*>(dst) + y * dstStride;
    for (int x = 0; x < width; ++x, d += 4) {
      uint32_t p = s[x];
      d[0] = uint8_t(p >> 16);
      d[1] = uint8_t(p >> 8);
      d[2] = uint8_t(p);
      d[3] = uint8_t(p >> 24);
    }
  }
}

// ---------------------------------------------------------------------------
// Buffers drawn into by bitmap contexts

namespace {

// Guards the registry and the copies started through it. The mutex is not recursive, so
// exportPixels and importPixels, which run while it is held, must not call SyncPixelBuffer or
// PixelBufferChanged.
std::mutex& registryLock() {
  static std::mutex m;
  return m;
}

// Several contexts may draw over one buffer, hence a multimap. The key is the buffer's start
// address, so a pointer into its middle finds nothing. The map is never freed and still exists for
// a context released during program exit. Callers hold registryLock().
std::multimap<const void*, GraphicsContext::Impl*>& registry() {
  static auto* r = new std::multimap<const void*, GraphicsContext::Impl*>;
  return *r;
}

void registerBitmap(GraphicsContext::Impl* impl) {
  std::lock_guard<std::mutex> lock(registryLock());
  registry().emplace(impl->buffer, impl);
}

void unregisterBitmap(GraphicsContext::Impl* impl) {
  std::lock_guard<std::mutex> lock(registryLock());
  // Contexts over the same buffer share a key, so the entry is matched by its Impl too; erasing by
  // key would drop the others.
  auto range = registry().equal_range(impl->buffer);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == impl) {
      registry().erase(it);
      return;
    }
  }
}

// A rectangle with a positive width and height.
Rect standardized(const Rect& r) {
  return makeRect(r.minX(), r.minY(), std::fabs(r.size.width), std::fabs(r.size.height));
}

// Draws shapes without disturbing the path being built.
class PathKeeper {
 public:
  // Copies the current path, then empties it so that the caller's shape stands alone. The copy is
  // in user space, so the transform must be the same again when the destructor appends it.
  explicit PathKeeper(cairo_t* cr) : cr_(cr) {
    if (cairo_has_current_point(cr_)) {
      path_ = cairo_copy_path(cr_);
    }
    cairo_new_path(cr_);
  }
  ~PathKeeper() {
    cairo_new_path(cr_);
    if (path_) {
      cairo_append_path(cr_, path_);
      cairo_path_destroy(path_);
    }
  }

 private:
  cairo_t* cr_;
  cairo_path_t* path_ = nullptr;
};

// Adds a unit circle under a transform that stretches it to the rectangle. For x 10, y 20, width
// 40, height 20 the centre is (30, 30) and the scale (20, 10), so the arc starts at (50, 30).
void ellipsePath(cairo_t* cr, const Rect& rect) {
  Rect r = standardized(rect);
  // A zero scale would put the cairo context into an error state, so an empty rectangle adds
  // nothing.
  if (r.size.width <= 0 || r.size.height <= 0) {
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
  cairo_scale(cr, r.size.width / 2, r.size.height / 2);
  // Without a new sub-path cairo would join the current point to the start of the arc with a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  // Points are transformed as they are added, so the ellipse keeps its shape while a later stroke
  // gets an even line width.
  cairo_restore(cr);
}

}  // namespace

// A shadow that is not dirty is not copied, so it cannot overwrite what was written to the buffer
// directly.
void GraphicsContext::Impl::exportPixels() {
  if (!shadow || !dirty) {
    return;
  }
  cairo_surface_flush(shadow);
  Argb32ToRgba(cairo_image_surface_get_data(shadow), cairo_image_surface_get_stride(shadow), buffer,
               stride, width, height);
  dirty = false;
}

// Replaces the whole shadow; drawing not yet exported is lost, so it has to be synced before the
// buffer is written directly.
void GraphicsContext::Impl::importPixels() {
  if (!shadow) {
    return;
  }
  // cairo must finish its own work before the pixels are written behind its back, and be told
  // afterwards, or it may use stale contents.
  cairo_surface_flush(shadow);
  RgbaToArgb32(buffer, stride, cairo_image_surface_get_data(shadow),
               cairo_image_surface_get_stride(shadow), width, height);
  cairo_surface_mark_dirty(shadow);
  dirty = false;
}

void SyncPixelBuffer(const void* rgba) {
  if (!rgba) {
    return;
  }
  std::lock_guard<std::mutex> lock(registryLock());
  auto range = registry().equal_range(rgba);
  for (auto it = range.first; it != range.second; ++it) {
    it->second->exportPixels();
  }
}

void PixelBufferChanged(const void* rgba) {
  if (!rgba) {
    return;
  }
  std::lock_guard<std::mutex> lock(registryLock());
  auto range = registry().equal_range(rgba);
  for (auto it = range.first; it != range.second; ++it) {
    it->second->importPixels();
  }
}

// ---------------------------------------------------------------------------
// Creation and lifetime

GraphicsContext::GraphicsContext(Impl* impl) : impl_(impl) {}

GraphicsContext::~GraphicsContext() {
  // Unregistering comes first so that SyncPixelBuffer on another thread can no longer reach this
  // Impl. The export then delivers the last drawing, so the caller's buffer must still exist.
  if (impl_->shadow) {
    unregisterBitmap(impl_);
    impl_->exportPixels();
  } else {
    // Leave a wrapped context as it was handed over.
    for (size_t i = 0; i <= impl_->saved.size(); ++i) {
      // Runs once more than there are open saves, to undo the cairo_save made in Wrap: with two
      // saves left open, three restores.
      cairo_restore(impl_->cr);
    }
  }
  delete impl_;  // releases the context and the surface
}

GraphicsContext* GraphicsContext::CreateBitmap(void* rgba, int width, int height,
                                               size_t bytesPerRow) {
  // The width is widened before the multiplication, so the row size cannot overflow an int. A
  // width of 10 needs at least 40 bytes.
  if (!rgba || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4) {
    return nullptr;
  }
  ToolkitRef<cairo_surface_t> shadow(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(shadow) != CAIRO_STATUS_SUCCESS) return nullptr;
  Impl* impl = new Impl;
  impl->shadow = std::move(shadow);
  impl->buffer = rgba;
  impl->width = width;
  impl->height = height;
  impl->stride = bytesPerRow;
  // The shadow starts from what the buffer already holds, so new drawing lands on top of it.
  impl->importPixels();
  impl->cr.reset(cairo_create(impl->shadow));
  // The buffer's first row is the top of the picture; user space grows upwards.
  cairo_translate(impl->cr, 0, height);
  // With the translation this maps user y to height - y: for a height of 100, y 10 lies 90 pixels
  // below the top edge.
  cairo_scale(impl->cr, 1, -1);
  // The flip is part of the base, so getCTM reports the identity for a new context.
  cairo_get_matrix(impl->cr, &impl->base);
  cairo_set_line_width(impl->cr, 1);
  registerBitmap(impl);
  return new GraphicsContext(impl);
}

GraphicsContext* GraphicsContext::Wrap(void* cairoContext) {
  if (!cairoContext) {
    return nullptr;
  }
  Impl* impl = new Impl;
  impl->cr.reset(cairo_reference(static_cast<cairo_t*>(cairoContext)));
  // Pairs with the extra restore in the destructor. The host's transform becomes the base and its
  // clip stays in force, while the settings below get known values whatever the host left in them.
  cairo_save(impl->cr);
  cairo_get_matrix(impl->cr, &impl->base);
  cairo_new_path(impl->cr);
  cairo_set_line_width(impl->cr, 1);
  cairo_set_line_cap(impl->cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(impl->cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(impl->cr, nullptr, 0, 0);
  cairo_set_fill_rule(impl->cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_operator(impl->cr, CAIRO_OPERATOR_OVER);
  return new GraphicsContext(impl);
}

void GraphicsContext::retain() { impl_->refs.fetch_add(1); }

void GraphicsContext::release() {
  // fetch_sub returns the count before the drop, so 1 means the last reference has gone.
  if (impl_->refs.fetch_sub(1) == 1) {
    delete this;
  }
}

int GraphicsContext::bitmapWidth() const { return impl_->shadow ? impl_->width : 0; }
int GraphicsContext::bitmapHeight() const { return impl_->shadow ? impl_->height : 0; }
void* GraphicsContext::bitmapData() const { return impl_->shadow ? impl_->buffer : nullptr; }

void GraphicsContext::flush() {
  if (impl_->shadow) {
    // Keeps this copy from running alongside one started by SyncPixelBuffer on another thread.
    std::lock_guard<std::mutex> lock(registryLock());
    impl_->exportPixels();
  } else {
    cairo_surface_flush(cairo_get_target(impl_->cr));
  }
}

// ---------------------------------------------------------------------------
// State

void GraphicsContext::saveGState() {
  // Colours and alpha go on this stack, line settings, clip and transform on cairo's. The two must
  // stay equally deep, as the destructor counts cairo's saves by this one.
  impl_->saved.push_back(impl_->state);
  cairo_save(impl_->cr);
}

void GraphicsContext::restoreGState() {
  // Going on with no save open would undo the one made in Wrap, or raise a lasting cairo error in
  // a bitmap context.
  if (impl_->saved.empty()) {
    return;
  }
  impl_->state = impl_->saved.back();
  impl_->saved.pop_back();
  // The path is not part of the graphics state: it is carried across in
  // device space, where it stays put whatever the restored transform.
  cairo_t* cr = impl_->cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Under the identity the copy holds device coordinates: a point added at (5, 5) under a plain
  // scale of 2 is copied as (10, 10).
  cairo_identity_matrix(cr);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_set_matrix(cr, &m);
  cairo_restore(cr);
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, path);
  cairo_set_matrix(cr, &m);
  cairo_path_destroy(path);
}

// Colours are only recorded. drawPath hands them to cairo, so the colour in force when painting
// counts, not the one set while the path was built.
void GraphicsContext::setFillColor(const Color& c) { impl_->state.fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { impl_->state.stroke = c; }
Color GraphicsContext::fillColor() const { return impl_->state.fill; }
Color GraphicsContext::strokeColor() const { return impl_->state.stroke; }
void GraphicsContext::setAlpha(double alpha) {
  impl_->state.alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
}
double GraphicsContext::alpha() const { return impl_->state.alpha; }
void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(impl_->cr, width); }
double GraphicsContext::lineWidth() const { return cairo_get_line_width(impl_->cr); }

void GraphicsContext::setLineCap(LineCap cap) {
  cairo_set_line_cap(impl_->cr, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
  cairo_set_line_join(impl_->cr, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                 : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setMiterLimit(double limit) { cairo_set_miter_limit(impl_->cr, limit); }

void GraphicsContext::setLineDash(double phase, const double* lengths, size_t count) {
  // cairo refuses negative lengths and all-zero patterns: such a dash is solid.
  bool usable = lengths != nullptr && count > 0;
  // The sum catches all-zero patterns: {0, 0} gives 0 and a solid line, {0, 4} gives 4 and is
  // used. A negative length ends the loop and also means solid.
  double total = 0;
  for (size_t i = 0; usable && i < count; ++i) {
    usable = lengths[i] >= 0;
    total += lengths[i];
  }
  if (!usable || total <= 0) {
    cairo_set_dash(impl_->cr, nullptr, 0, 0);
  } else {
    cairo_set_dash(impl_->cr, lengths, int(count), phase);
  }
}

void GraphicsContext::setShouldAntialias(bool on) {
  cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// ---------------------------------------------------------------------------
// Transform

void GraphicsContext::translateCTM(double tx, double ty) { cairo_translate(impl_->cr, tx, ty); }

void GraphicsContext::scaleCTM(double sx, double sy) {
  // A degenerate scale would put cairo into an error state for good.
  if (sx == 0 || sy == 0) {
    return;
  }
  cairo_scale(impl_->cr, sx, sy);
}

void GraphicsContext::rotateCTM(double radians) { cairo_rotate(impl_->cr, radians); }

void GraphicsContext::concatCTM(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // A trial inversion. It fails for a singular matrix such as a 1, b 2, c 2, d 4 (1 * 4 - 2 * 2 =
  // 0), which would put the cairo context into an error state. On success it overwrites m, hence
  // the second initialisation.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(impl_->cr, &m);
}

// Takes the base back out of cairo's matrix. In a bitmap context 100 high, translateCTM(10, 20)
// makes cairo map y to 80 - y; undoing the base, 100 - y, leaves y + 20, so the result has tx 10
// and ty 20.
AffineTransform GraphicsContext::getCTM() const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr, &m);
  cairo_matrix_t inv = impl_->base;
  cairo_matrix_invert(&inv);
  cairo_matrix_t rel;
  cairo_matrix_multiply(&rel, &m, &inv);
  return AffineTransform{rel.xx, rel.yx, rel.xy, rel.yy, rel.x0, rel.y0};
}

// ---------------------------------------------------------------------------
// Paths

void GraphicsContext::beginPath() { cairo_new_path(impl_->cr); }
void GraphicsContext::moveToPoint(double x, double y) { cairo_move_to(impl_->cr, x, y); }

void GraphicsContext::addLineToPoint(double x, double y) {
  // With no current point cairo would treat the line as a move; here the call is ignored.
  if (cairo_has_current_point(impl_->cr)) {
    cairo_line_to(impl_->cr, x, y);
  }
}

void GraphicsContext::addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x,
                                      double y) {
  // Likewise, cairo would otherwise start the curve at its first control point.
  if (cairo_has_current_point(impl_->cr)) {
    cairo_curve_to(impl_->cr, c1x, c1y, c2x, c2y, x, y);
  }
}

void GraphicsContext::addRect(const Rect& r) {
  // Negative sizes are passed on as they are. If just one is negative the outline runs the other
  // way round, which matters under the winding rule.
  cairo_rectangle(impl_->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void GraphicsContext::addRects(const Rect* rects, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    addRect(rects[i]);
  }
}

void GraphicsContext::addEllipseInRect(const Rect& r) { ellipsePath(impl_->cr, r); }

void GraphicsContext::addArc(double x, double y, double radius, double startAngle,
                             double endAngle, bool clockwise) {
  // cairo_arc runs from the x axis towards the y axis, which is anticlockwise when y grows
  // upwards. In a wrapped y-down space the same call looks mirrored on screen.
  if (clockwise) {
    cairo_arc_negative(impl_->cr, x, y, radius, startAngle, endAngle);
  } else {
    cairo_arc(impl_->cr, x, y, radius, startAngle, endAngle);
  }
}

void GraphicsContext::closePath() {
  if (cairo_has_current_point(impl_->cr)) {
    cairo_close_path(impl_->cr);
  }
}

bool GraphicsContext::isPathEmpty() const {
  cairo_path_t* path = cairo_copy_path(impl_->cr);
  bool empty = path->num_data == 0;
  cairo_path_destroy(path);
  return empty;
}

Point GraphicsContext::pathCurrentPoint() const {
  double x = 0, y = 0;
  // Without a current point the answer is (0, 0), the same as for a point at the origin.
  if (cairo_has_current_point(impl_->cr)) {
    cairo_get_current_point(impl_->cr, &x, &y);
  }
  return Point{x, y};
}

Rect GraphicsContext::pathBoundingBox() const {
  double x1, y1, x2, y2;
  // Covers the outline only, not the line width; an empty path gives all zeros.
  cairo_path_extents(impl_->cr, &x1, &y1, &x2, &y2);
  return makeRect(x1, y1, x2 - x1, y2 - y1);
}

void GraphicsContext::fillPath() { drawPath(PathDrawingMode::Fill); }
void GraphicsContext::eoFillPath() { drawPath(PathDrawingMode::EvenOddFill); }
void GraphicsContext::strokePath() { drawPath(PathDrawingMode::Stroke); }

void GraphicsContext::drawPath(PathDrawingMode mode) {
  cairo_t* cr = impl_->drawing();
  bool evenOdd =
      mode == PathDrawingMode::EvenOddFill || mode == PathDrawingMode::EvenOddFillStroke;
  bool fill = mode != PathDrawingMode::Stroke;
  bool stroke = mode == PathDrawingMode::Stroke || mode == PathDrawingMode::FillStroke ||
                mode == PathDrawingMode::EvenOddFillStroke;
  if (fill) {
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    impl_->setSource(impl_->state.fill);
    // The preserving calls keep the path for the stroke, and cairo_new_path at the end consumes
    // it. The stroke comes second so that its inner half lies over the fill.
    cairo_fill_preserve(cr);
    // Winding is the rule left in place between calls; clearRect fills without setting one.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  }
  if (stroke) {
    impl_->setSource(impl_->state.stroke);
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
}

void GraphicsContext::fillRect(const Rect& r) {
  // Empties the path so that only the rectangle is painted, and puts the old path back after
  // drawPath has consumed the rectangle. The other shape helpers rely on the same order.
  PathKeeper keep(impl_->cr);
  addRect(r);
  drawPath(PathDrawingMode::Fill);
}

void GraphicsContext::strokeRect(const Rect& r) {
  PathKeeper keep(impl_->cr);
  addRect(r);
  drawPath(PathDrawingMode::Stroke);
}

void GraphicsContext::strokeRectWithWidth(const Rect& r, double width) {
  cairo_t* cr = impl_->cr;
  double old = cairo_get_line_width(cr);
  // No graphics state is saved here, so the old width has to be put back by hand.
  cairo_set_line_width(cr, width);
  strokeRect(r);
  cairo_set_line_width(cr, old);
}

void GraphicsContext::fillEllipseInRect(const Rect& r) {
  PathKeeper keep(impl_->cr);
  ellipsePath(impl_->cr, r);
  drawPath(PathDrawingMode::Fill);
}

void GraphicsContext::strokeEllipseInRect(const Rect& r) {
  PathKeeper keep(impl_->cr);
  ellipsePath(impl_->cr, r);
  drawPath(PathDrawingMode::Stroke);
}

void GraphicsContext::strokeLineSegments(const Point* points, size_t count) {
  PathKeeper keep(impl_->cr);
  // Points are taken in pairs and an odd last one is ignored: 5 points give 2 segments. Writing i
  // + 1 < count also avoids the wrap that count - 1 would cause at 0.
  for (size_t i = 0; i + 1 < count; i += 2) {
    cairo_move_to(impl_->cr, points[i].x, points[i].y);
    cairo_line_to(impl_->cr, points[i + 1].x, points[i + 1].y);
  }
  drawPath(PathDrawingMode::Stroke);
}

void GraphicsContext::clearRect(const Rect& r) {
  PathKeeper keep(impl_->cr);
  cairo_t* cr = impl_->drawing();
  cairo_save(cr);
  // The clear operator ignores colour and alpha, so no source is set. The save keeps the operator
  // from affecting later drawing.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// Clipping

void GraphicsContext::clip() {
  // Clipping to an empty path leaves nothing visible until restoreGState brings back an earlier
  // clip.
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(impl_->cr);
}

void GraphicsContext::eoClip() {
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(impl_->cr);
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
}

void GraphicsContext::clipToRect(const Rect& r) { clipToRects(&r, 1); }

void GraphicsContext::clipToRects(const Rect* rects, size_t count) {
  // Unlike clip(), this leaves the current path alone. A count of 0 makes the clip empty.
  PathKeeper keep(impl_->cr);
  // A union of rectangles: each adds its area, overlaps count once.
  for (size_t i = 0; i < count; ++i) {
    // Gives the rectangles one direction. Under the winding rule two overlapping ones with
    // opposite directions would count 1 - 1 = 0 and leave a hole.
    Rect r = standardized(rects[i]);
    cairo_rectangle(impl_->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  }
  cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(impl_->cr);
}

Rect GraphicsContext::getClipBoundingBox() const {
  double x1, y1, x2, y2;
  cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
  return makeRect(x1, y1, x2 - x1, y2 - y1);
}

// ---------------------------------------------------------------------------
// Images

namespace {

// Scales image pixels to the rectangle. A 10 x 20 image in a 100 x 100 rectangle at the origin
// gets the scales 10 and 5; without topDown the origin moves to y 100 and the y scale becomes -5,
// putting row 0 at 100 and the lower edge at 0.
void paintImage(GraphicsContext::Impl* impl, const Rect& rect, const Image* image, bool topDown) {
  if (!image || image->width() <= 0 || image->height() <= 0) {
    return;
  }
  Rect r = standardized(rect);
  if (r.size.width <= 0 || r.size.height <= 0) {
    return;
  }
  // An image over a caller's buffer syncs that buffer here and takes the registry lock, so the
  // lock must not be held. The reference returned is owned and dropped at the end.
  ToolkitRef<cairo_surface_t> surface(image->impl()->surface());
  if (!surface) {
    return;
  }
  cairo_t* cr = impl->drawing();
  // Made before cairo_save and ended after cairo_restore, so the path is copied and put back under
  // the same transform.
  PathKeeper keep(cr);
  cairo_save(cr);
  double sx = r.size.width / image->width();
  double sy = r.size.height / image->height();
  if (topDown) {
    cairo_translate(cr, r.origin.x, r.origin.y);
    cairo_scale(cr, sx, sy);
  } else {
    cairo_translate(cr, r.origin.x, r.origin.y + r.size.height);
    cairo_scale(cr, sx, -sy);
  }
  // The padded pattern has no edge of its own, so without this clip the paint would spread over
  // the whole clip area.
  cairo_rectangle(cr, 0, 0, image->width(), image->height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Repeats the border pixels outwards, so smoothing does not fade the edges to transparent. The
  // pattern belongs to the context and is not destroyed here.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern,
                           image->interpolates() ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, impl->state.alpha);
  cairo_restore(cr);
}

}  // namespace

void GraphicsContext::drawImage(const Rect& r, const Image* image) {
  paintImage(impl_, r, image, false);
}

void GraphicsContext::drawImageTopDown(const Rect& r, const Image* image) {
  paintImage(impl_, r, image, true);
}

}  // namespace plat
