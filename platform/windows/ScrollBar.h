// Scroll bars: the view's value, minimum and maximum are the position and
// range, the view size is the visible part (the thumb's share). Drawn with
// cairo: arrows at both ends, a track and a thumb. The mouse tracks the
// parts as the action procedure hears them: the arrows (parts 20 up/left,
// 21 down/right), the page areas (22, 23) and the thumb (129, which moves
// the value as it is dragged; live tracking). Main thread only.
#pragma once

#include <cstdint>

#include "platform/windows/ViewSubclass.h"

namespace plat {

class View;

constexpr uint32_t kScrollBarKind = 0x73626172;  // 'sbar'

class ScrollBar : public ViewSubclass {
 public:
  enum : int16_t { kPartUp = 20, kPartDown = 21, kPartPageUp = 22, kPartPageDown = 23, kPartThumb = 129 };

  static ScrollBar* attachTo(View* view);
  static ScrollBar* of(View* view);

  int32_t viewSize() const { return m_viewSize; }
  void setViewSize(int32_t size);
  bool isVertical() const;

  // The part under a point in view coordinates; 0 outside.
  int16_t hitTest(Point p) override;
  // A press on a part, as the mouse makes it: the action procedure hears
  // the part; a page or arrow also moves the value (by the view size or 1).
  void press(Point p);
  // Dragging the thumb to a point.
  void dragThumb(Point p);
  // A part the user pressed on the toolkit's bar, as press() reports it:
  // an arrow or page moves the value, then the action procedure hears it.
  void pressPart(int16_t part);
  // The thumb dragged to a value: the value moves, then the action
  // procedure hears the thumb.
  void moveThumbTo(int32_t value);
  void draw(GraphicsContext* context) override;
  // The bar with nothing to scroll: grey arrows around an empty track.
  void drawNothingToScroll(GraphicsContext* context);

 private:
  ScrollBar() = default;
  void install();
  void drawBar(GraphicsContext* context, bool nothingToScroll);
  // The track between the arrows and the thumb inside it, along the bar.
  void geometry(double* trackStart, double* trackLength, double* thumbStart, double* thumbLength) const;

  int32_t m_viewSize = 100;
  bool m_draggingThumb = false;
  double m_dragOffset = 0;
};

}  // namespace plat
