/*
 * Creating the dialog runs OnInitDialog, which lays the picture over the content and centres the
 * window; Show then draws it by hand and Finalize destroys it. Without a platform window, the
 * layout, the drawing and the closing are skipped.
 */
#include "ui/CSplash.h"

#include "framework/windows/CPicture.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

const char* const CSplash::kPicture = "Splash.png";

CSplash::CSplash(CWnd* parent) : CDialog(UINT(IDD), parent) {}

CSplash::~CSplash() = default;

BOOL CSplash::OnInitDialog() {
  CDialog::OnInitDialog();
  plat::Window* window = PlatformWindow();
  if (window == nullptr) return TRUE;
  plat::Rect content;
  if (window->getBounds(plat::Window::kContentRegion, &content) != 0) return TRUE;
  // The picture is placed relative to the content, so it takes the content's size but not its
  // origin.
  const plat::Rect frame{0, 0, content.size.width, content.size.height};
  plat::View* view = nullptr;
  CPicture::Create(&view, kPicture, &frame, window);
  // In the middle of the screen's usable area.
  plat::Rect desk;
  if (plat::Window::desktopWorkArea(&desk)) {
    // A content 600 wide on a desk 1440 wide starting at 0 gets x = 420.
    content.origin.x = desk.origin.x + (desk.size.width - content.size.width) / 2;
    content.origin.y = desk.origin.y + (desk.size.height - content.size.height) / 2;
    window->setBounds(plat::Window::kContentRegion, content);
  }
  return TRUE;
}

void CSplash::Show() {
  ShowWindow(SW_SHOW);
  // The event loop is not running during start-up: the picture is drawn
  // now or never.
  if (plat::Window* window = PlatformWindow()) {
    window->contentView()->setNeedsDisplay();
    window->update();
  }
}

void CSplash::Finalize() {
  if (PlatformWindow() == nullptr) return;
  OnOK();
  DestroyWindow();
}
