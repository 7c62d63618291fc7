// SplitView: the view a splitter window lives on. It holds two pane views
// and up to three scroll bars, lays them out one above the other (0), side
// by side (1) or overlaid (2), draws the splitter bar from the pictures
// "HSplitter.png" ... "VRidgesDisabled.png" of the resources folder and lets
// the user drag the bar. The bar's place is a ratio (0 ... 1) of the
// available length, so the panes keep their proportions when the view is
// resized.
//
// Contract:
// - Everything the splitter window and the application tell it goes through
//   tagged data (plat::setViewData): 'svsr' ratio (float), 'svot'
//   orientation (int32, 0 ... 2), 'sv_a' / 'sv_b' the first and second pane,
//   'svsa' / 'svsb' their vertical scroll bars, 'svso' the shared scroll bar
//   (each a plat::View*), 'MFCp' the owning splitter window. Every change of
//   one of the seven layout tags lays the panes out at once.
// - The pictures are loaded by the first instance and released with the
//   last; a missing picture makes Create fail with kParamErr (-50), one that
//   cannot be decoded with kMemFullErr (-108), and no view is left behind.
// - In the overlaid arrangement the second pane draws with the opacity
//   1 - ratio and no bar is drawn or dragged.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/events/FourCC.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/ViewSubclass.h"

namespace plat {
class Image;
class View;
class Window;
}  // namespace plat

class CSplitterWnd;

class SplitView : public plat::ViewSubclass {
 public:
  enum : int32_t { kErrDataSizeMismatch = -30591, kMemFullErr = -108 };
  // Hit-test parts.
  enum : int16_t { kPartNone = 0, kPartFirst = 1, kPartBar = 2, kPartSecond = 3 };
  static constexpr plat::FourCC kRatioTag = plat::fourCC("svsr");
  static constexpr plat::FourCC kOrientationTag = plat::fourCC("svot");
  static constexpr plat::FourCC kFirstPaneTag = plat::fourCC("sv_a");
  static constexpr plat::FourCC kSecondPaneTag = plat::fourCC("sv_b");
  static constexpr plat::FourCC kFirstBarTag = plat::fourCC("svsa");
  static constexpr plat::FourCC kSecondBarTag = plat::fourCC("svsb");
  static constexpr plat::FourCC kSharedBarTag = plat::fourCC("svso");
  // The scroll bars' thickness.
  static constexpr double kScrollBarThickness = 15;

  // A split view with this frame in the window's content view (loose
  // without a window), owner stored. kNoErr with *outView set, else the
  // error (pictures missing or unreadable) and no view.
  static int32_t Create(plat::View** outView, CSplitterWnd* owner, const plat::Rect& frame, plat::Window* window);
  static SplitView* of(plat::View* view);

  ~SplitView() override;

  // The first pane's, the second pane's and the bar's rectangles in the
  // view's coordinates (each may be null).
  void CalculateRects(plat::Rect* first, plat::Rect* second, plat::Rect* bar) const;
  // Places the panes and scroll bars and sets the panes' opacities.
  void SetSubViewBounds();

  void draw(plat::GraphicsContext* context) override;
  void boundsChanged(const plat::Rect& previous, const plat::Rect& current) override;
  int16_t hitTest(plat::Point point) override;
  int32_t getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) override;
  int32_t setData(plat::FourCC tag, size_t size, const void* data) override;

  // Dragging the bar: a press on the bar starts it (true), each drag moves
  // it, the release ends it. Points are in the view's coordinates.
  bool BeginTrack(plat::Point where);
  void TrackTo(plat::Point where);
  void EndTrack();
  bool IsTracking() const { return m_tracking; }

  // The bar thicknesses from the pictures (hb, vb); -1 before the first
  // instance loaded them.
  static double HorizontalBarHeight() { return s_hb; }
  static double VerticalBarWidth() { return s_vb; }

  float m_ratio = 0;
  int32_t m_orientation = 0;
  plat::View* m_first = nullptr;
  plat::View* m_second = nullptr;
  plat::View* m_firstBar = nullptr;
  plat::View* m_secondBar = nullptr;
  plat::View* m_sharedBar = nullptr;
  CSplitterWnd* m_owner = nullptr;

 private:
  // The member a tagged-data tag reads and writes, with its size; null for
  // the tags the base view answers.
  void* TaggedField(plat::FourCC tag, size_t& fieldSize);
  SplitView() = default;
  // Loads the pictures for the first instance and counts this one.
  int32_t Initialize();
  void InstallTracking();
  double AvailableLength() const;
  double BarThickness() const;

  bool m_counted = false;
  bool m_tracking = false;
  double m_grab = 0;  // mouse minus the bar's leading edge
  double m_rest = 0;  // bar thickness minus the grab
  double m_last = 0;  // the coordinate last used

  static plat::Image** s_images;  // eight pictures, while instances exist
  static int s_instances;
  static double s_hb;
  static double s_vb;
};
