// Drawing contexts of the platform layer: paths, fills and strokes, colours
// with alpha, line widths and dashes, saved graphics states, clipping,
// transforms and images, drawn by cairo.
//
// Contexts are reference-counted: a new context has one reference;
// retain() adds one and release() drops one, destroying the context at 0.
//
// Orientation: contexts this layer makes for pixel buffers and PDF pages
// have their origin at the bottom left with y growing upwards (the drawing
// code flips them where it wants y downwards). A context wrapped around a
// toolkit's drawing context (a view's draw callback) keeps that context's
// space: origin at the top left, y downwards.
//
// Pixel buffers handed to the layer are premultiplied RGBA in memory order
// red, green, blue, alpha, rows from the top of the picture. A context over
// such a buffer draws into an internal surface; the buffer holds the drawing
// after flush(), after the last release(), and whenever the layer itself reads
// the buffer (drawing an image over it, SyncPixelBuffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace plat {

class Image;

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
};

enum class PathDrawingMode { Fill, EvenOddFill, Stroke, FillStroke, EvenOddFillStroke };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

class GraphicsContext {
 public:
  // A context over a caller's pixel buffer of width x height premultiplied
  // RGBA pixels, bytesPerRow apart (at least width x 4). The buffer is not
  // copied and must outlive the context. Null for a null buffer or a bad size.
  static GraphicsContext* CreateBitmap(void* rgba, int width, int height, size_t bytesPerRow);

  // A context over an existing cairo context (cairo_t*), which is retained.
  // Nothing above the platform layer knows the type; the toolkit glue hands
  // its draw callback's context through here.
  static GraphicsContext* Wrap(void* cairoContext);

  void retain();
  void release();

  // Size in pixels of a bitmap context; 0 for other contexts.
  int bitmapWidth() const;
  int bitmapHeight() const;
  // The caller's buffer of a bitmap context, or null.
  void* bitmapData() const;

  // Copies the drawing into the buffer of a bitmap context; pending output of
  // other contexts reaches their targets.
  void flush();

  // Graphics state: colours, alpha, line settings, transform, clip, font
  // smoothing. Saves nest; a restore without a save does nothing.
  void saveGState();
  void restoreGState();

  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  Color fillColor() const;
  Color strokeColor() const;
  // Multiplies everything drawn afterwards (0 to 1).
  void setAlpha(double alpha);
  double alpha() const;
  void setLineWidth(double width);
  double lineWidth() const;
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  // No lengths: solid lines.
  void setLineDash(double phase, const double* lengths, size_t count);
  void setShouldAntialias(bool on);

  // Transform of user space to the context's own space.
  void translateCTM(double tx, double ty);
  void scaleCTM(double sx, double sy);
  void rotateCTM(double radians);
  void concatCTM(const AffineTransform& t);
  AffineTransform getCTM() const;

  // The current path, in user space at the time each element is added.
  void beginPath();
  void moveToPoint(double x, double y);
  void addLineToPoint(double x, double y);
  void addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void addRect(const Rect& r);
  void addRects(const Rect* rects, size_t count);
  void addEllipseInRect(const Rect& r);
  // An arc around (x, y) from startAngle to endAngle (radians, measured
  // from the x axis towards the y axis); clockwise as in a y-up space.
  void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
  void closePath();
  bool isPathEmpty() const;
  Point pathCurrentPoint() const;
  Rect pathBoundingBox() const;

  // Drawing the current path consumes it.
  void fillPath();
  void eoFillPath();
  void strokePath();
  void drawPath(PathDrawingMode mode);

  // These leave the current path alone.
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  void strokeRectWithWidth(const Rect& r, double width);
  void fillEllipseInRect(const Rect& r);
  void strokeEllipseInRect(const Rect& r);
  void strokeLineSegments(const Point* points, size_t count);
  // Makes the rectangle fully transparent (clip and transform apply).
  void clearRect(const Rect& r);

  // Clipping intersects the clip with the current path (consumed) or shapes.
  void clip();
  void eoClip();
  void clipToRect(const Rect& r);
  void clipToRects(const Rect* rects, size_t count);
  // The clip's bounding box in user space.
  Rect getClipBoundingBox() const;

  // Draws an image stretched into r, bottom-up: the
  // picture's top row lies along r's larger y, so it appears upright in a
  // y-up space.
  void drawImage(const Rect& r, const Image* image);
  // Draws the picture with its top row along r's smaller y: upright in a
  // y-down space (a view's space).
  void drawImageTopDown(const Rect& r, const Image* image);

  // A copy of a bitmap context's current pixels as an image; null otherwise.
  Image* createImageFromBitmap();

  struct Impl;
  Impl* impl() const { return impl_; }

 private:
  explicit GraphicsContext(Impl* impl);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  Impl* impl_;
};

// Brings pending drawing of every bitmap context over this buffer into it,
// so that it may be read directly.
void SyncPixelBuffer(const void* rgba);
// Tells the bitmap contexts over this buffer that it was written directly,
// so that their next drawing starts from its contents.
void PixelBufferChanged(const void* rgba);

}  // namespace plat
