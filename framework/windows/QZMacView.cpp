// The hosting views of framework objects that draw themselves.
#include "framework/windows/QZMacView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/drawing/CDC.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWnd.h"
#include "platform/windows/Handles.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

constexpr plat::FourCC kViewKind = plat::fourCC("TtsV");
constexpr plat::FourCC kStatusBarKind = plat::fourCC("TStB");

// The opacity lives with the view's handle ('ORKN'/'MVTr', the float's
// bits), where the device contexts of the view's window object read it.
constexpr plat::FourCC kHostCreator = plat::fourCC("ORKN");

// The float travels as its bit pattern, not as a rounded number: 1.0f is kept as 0x3F800000.
// QZMacView::getData undoes the same copy, so both ends must keep to a 32-bit word.
void StoreOpacity(plat::View* view, float alpha) {
  uint32_t bits = 0;
  std::memcpy(&bits, &alpha, sizeof bits);
  plat::setProperty(view->handle(), kHostCreator, kHostOpacityTag, intptr_t(bits));
}

}  // namespace

// ---- QZMacHostView ---------------------------------------------------------------

void QZMacHostView::draw(plat::GraphicsContext* context) {
  if (!m_owner) return;
  CDC dc(m_owner, AfxHdcFromContext(context));
  // Remembered so that a draw started inside another draw of the same owner gives the outer
  // context back afterwards.
  CDC* previous = m_owner->m_pCachedDC;
  // The cached pointer refers to the local dc, so it has to be taken back before this method is
  // left. The catch branch does that when OnDraw throws, then passes the exception on.
  if (m_traits.usesCachedDC) m_owner->m_pCachedDC = &dc;
  try {
    m_owner->OnDraw(&dc);
  } catch (...) {
    if (m_traits.usesCachedDC) m_owner->m_pCachedDC = previous;
    throw;
  }
  if (m_traits.usesCachedDC) m_owner->m_pCachedDC = previous;
}

void QZMacHostView::boundsChanged(const plat::Rect&, const plat::Rect& current) {
  if (!m_owner || !m_traits.forwardsSize) return;
  // Fractions are cut off, not rounded: a width of 100.9 reaches the owner as 100.
  m_owner->OnSize(0, int(std::trunc(current.size.width)), int(std::trunc(current.size.height)));
}

int32_t QZMacHostView::getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) {
  if (tag != kHostOwnerTag) return plat::ViewSubclass::getData(tag, size, data, outSize);
  // With ownerNeedsFullBuffer a short buffer is left untouched; without it the buffer receives as
  // many leading bytes as fit. Both cases return kNoErr, so a caller compares *outSize with its
  // own buffer size.
  if (data && (!m_traits.ownerNeedsFullBuffer || size >= sizeof(CWnd*)))
    std::memcpy(data, &m_owner, std::min(size, sizeof m_owner));
  if (outSize) *outSize = sizeof m_owner;
  return plat::kNoErr;
}

int32_t QZMacHostView::setData(plat::FourCC tag, size_t size, const void* data) {
  if (tag != kHostOwnerTag) return plat::ViewSubclass::setData(tag, size, data);
  // To clear the owner, pass the address of a null pointer; null data leaves the present owner in
  // place.
  if (data) std::memcpy(&m_owner, data, sizeof m_owner);
  return plat::kNoErr;
}

// Takes over the subclass whatever the outcome: it is deleted here on the failures before attach,
// so callers can pass a fresh object and must not touch it after an error.
int32_t QZMacHostView::CreateHosting(plat::View** outView, QZMacHostView* subclass, CWnd* owner,
                                     const plat::Rect& frame, plat::Window* window) {
  if (outView) *outView = nullptr;
  if (!outView || !window || !window->contentView()) {
    delete subclass;
    return plat::kParamErr;
  }
  plat::View* view = plat::View::create(window->contentView(), frame);
  if (!view) {
    delete subclass;
    return plat::kParamErr;
  }
  plat::ViewSubclass::attach(view, subclass);
  // The owner is still null at this point, so a bounds change raised by this call ends at once in
  // boundsChanged and no OnSize reaches a half-prepared owner.
  view->setFrame(frame);
  // The bytes stored are those of a CWnd*, because derived owners were converted when they were
  // passed in. Readers of the tag must copy into a CWnd* too.
  subclass->setData(kHostOwnerTag, sizeof owner, &owner);
  *outView = view;
  return plat::kNoErr;
}

// ---- QZMacView -------------------------------------------------------------------

QZMacView::QZMacView() : QZMacHostView({kViewKind, kViewKind, true, true, true}), m_opacity(1.0f) {}

int32_t QZMacView::Create(plat::View** outView, CView* owner, const plat::Rect& frame, plat::Window* window) {
  int32_t err = CreateHosting(outView, new QZMacView, owner, frame, window);
  if (err != plat::kNoErr) return err;
  // The constructor set only the member; this puts the starting value on the handle as well.
  StoreOpacity(*outView, 1.0f);
  (*outView)->setFocusOnClick(true);
  return plat::kNoErr;
}

float QZMacView::OpacityOf(plat::View* view) {
  float alpha = 1.0f;
  size_t size = 0;
  // Asking by tag needs no cast to QZMacView: a view that does not answer the tag returns an error
  // and counts as opaque.
  if (plat::getViewData(view, kHostOpacityTag, sizeof alpha, &alpha, &size) != plat::kNoErr) return 1.0f;
  return alpha;
}

int32_t QZMacView::getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) {
  if (tag != kHostOpacityTag) return QZMacHostView::getData(tag, size, data, outSize);
  intptr_t bits = 0;
  // The property on the handle takes precedence and refreshes the member, so a value written there
  // directly is seen here. Without a view or a property the member's last value stands.
  if (view() && plat::getProperty(view()->handle(), kHostCreator, kHostOpacityTag, &bits)) {
    const uint32_t word = uint32_t(bits);
    std::memcpy(&m_opacity, &word, sizeof m_opacity);
  }
  // The value is copied only into a buffer of exactly four bytes.
  if (data && size == sizeof m_opacity) std::memcpy(data, &m_opacity, sizeof m_opacity);
  if (outSize) *outSize = 4;
  return plat::kNoErr;
}

int32_t QZMacView::setData(plat::FourCC tag, size_t size, const void* data) {
  if (tag != kHostOpacityTag) return QZMacHostView::setData(tag, size, data);
  if (data && size >= sizeof m_opacity) {
    std::memcpy(&m_opacity, data, sizeof m_opacity);
    // Before the subclass is attached there is no handle to write to, and only the member changes.
    if (view()) StoreOpacity(view(), m_opacity);
  }
  return plat::kNoErr;
}

// ---- The other hosting views -------------------------------------------------------

QZMacStatusBar::QZMacStatusBar() : QZMacHostView({kStatusBarKind, kStatusBarKind, true, false, true}) {}

int32_t QZMacStatusBar::Create(plat::View** outView, CStatusBarMac* owner, const plat::Rect& frame,
                               plat::Window* window) {
  int32_t err = CreateHosting(outView, new QZMacStatusBar, owner, frame, window);
  if (err != plat::kNoErr) return err;
  (*outView)->setFocusOnClick(true);
  return plat::kNoErr;
}

// The three false traits mean that size changes stop here, the owner's cached context stays as it
// was during a draw, and the owner tag accepts short buffers.
QZMacTaskBtn::QZMacTaskBtn() : QZMacHostView({kViewKind, kViewKind, false, false, false}) {}

int32_t QZMacTaskBtn::Create(plat::View** outView, CWnd* owner, const plat::Rect& frame, plat::Window* window) {
  return CreateHosting(outView, new QZMacTaskBtn, owner, frame, window);
}

QZMacToolboxCtrl::QZMacToolboxCtrl() : QZMacHostView({kViewKind, kViewKind, false, false, false}) {}

int32_t QZMacToolboxCtrl::Create(plat::View** outView, CWnd* owner, const plat::Rect& frame, plat::Window* window) {
  return CreateHosting(outView, new QZMacToolboxCtrl, owner, frame, window);
}
