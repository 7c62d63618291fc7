// QZMacHostView: the common half of the views that host framework objects
// drawing themselves (a view, the status bar, a task button, a tool-box
// control). The hosting view keeps its owner (tag 'MFCp', a pointer, not
// owned), forwards drawing to the owner's OnDraw with a device context on
// the draw event's graphics context, and reports no part on hit tests.
// Drawing and size changes reach it only when the handlers the owner's
// message map installed on the same view left the event unhandled.
// Without an owner it draws nothing and ignores size changes.
#pragma once

#include "framework/foundation/WinTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/ViewSubclass.h"

namespace plat {
class View;
class Window;
}  // namespace plat

class CWnd;

// Tags of the data the hosting views keep.
constexpr plat::FourCC kHostOwnerTag = plat::fourCC("MFCp");
constexpr plat::FourCC kHostOpacityTag = plat::fourCC("MVTr");

class QZMacHostView : public plat::ViewSubclass {
 public:
  struct Traits {
    plat::FourCC signature;     // control kind
    plat::FourCC kind;
    bool forwardsSize;          // size changes go to the owner's OnSize
    bool usesCachedDC;          // the owner's GetDC answers the draw context meanwhile
    bool ownerNeedsFullBuffer;  // 'MFCp' is copied only into a buffer that holds a whole pointer
  };

  explicit QZMacHostView(const Traits& traits) : m_traits(traits) {}

  CWnd* owner() const { return m_owner; }
  const Traits& traits() const { return m_traits; }

  void draw(plat::GraphicsContext* context) override;
  void boundsChanged(const plat::Rect& previous, const plat::Rect& current) override;
  int16_t hitTest(plat::Point) override { return 0; }
  int32_t getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) override;
  int32_t setData(plat::FourCC tag, size_t size, const void* data) override;

  // The steps every hosting view's Create shares: a new view in the
  // window's root view (or loose without a window) with this subclass,
  // the frame set and the owner stored. The platform's error, or noErr with
  // *outView set.
  static int32_t CreateHosting(plat::View** outView, QZMacHostView* subclass, CWnd* owner, const plat::Rect& frame,
                               plat::Window* window);

 protected:
  CWnd* m_owner = nullptr;
  Traits m_traits;
};
