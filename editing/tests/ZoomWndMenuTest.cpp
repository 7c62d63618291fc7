// The magnifier's context menu: its zoom item of the present zoom is checked,
// and choosing an item sets that zoom.
#include <gtest/gtest.h>

#include "editing/CZoomWnd.h"
#include "framework/windows/CMenu.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"

namespace {
// The comma expression sets the folder while the program's statics are initialised, so it is in
// place before the test body runs; the bool only gives the call somewhere to stand.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);
}  // namespace

TEST(ZoomWndMenu, TheCheckedItemFollowsTheZoomAndAnItemSetsIt) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(theZoomWnd.CreateEx());
  theZoomWnd.SetOptions(CZoomWnd::kDefaultOptions);
  const struct {
    UINT item;
    int zoom;
  } cases[] = {{1024, 50}, {1280, 25}, {768, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    theZoomWnd.SendMessage(WM_COMMAND, c.item, 0);
    EXPECT_EQ(theZoomWnd.GetZoom(), c.zoom);
    // Both sides are masked because the command may change the zoom bits but no other option bit.
    EXPECT_EQ(theZoomWnd.GetOptions() & ~CZoomWnd::kZoomMask, CZoomWnd::kDefaultOptions & ~CZoomWnd::kZoomMask)
        << "the other options stay";
    // A fresh menu each round keeps check marks of the round before from counting.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CZoomWnd::IDR_CONTEXT_MENU));
    theZoomWnd.OnInitMenu(&menu);
    for (UINT item : {768u, 1024u, 1280u})
      EXPECT_EQ((menu.GetMenuState(item, MF_BYCOMMAND) & MF_CHECKED) != 0, item == c.item) << item;
    menu.DestroyMenu();
  }
  theZoomWnd.DestroyWindow();
}
