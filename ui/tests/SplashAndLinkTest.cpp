// The splash window and the link text under the private X server. The
// splash is a window without a title bar filled by its picture, drawn as
// soon as it shows, and gone after Finalize (kept as splash.png in the
// build folder). A link draws its text in blue, underlined, and a click
// inside it hands its address (or its text, as a mail address when it
// holds "@") to the desktop's opener, which here is a recording script
// first on the path; texts that are no web or mail address open nothing
// (kept as link.png). The opener records how many arguments it got and the
// first: an address reaches it whole, as one argument.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/drawing/CFont.h"
#include "framework/windows/CDialog.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CAboutDlg.h"
#include "ui/CLinkStatic.h"
#include "ui/CSplash.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

bool Capture(plat::View* view, std::vector<uint8_t>& px, int& w, int& h) {
  return test_support::pumpUntil([&] { return view->capture(&px, &w, &h) && w > 1 && h > 1; });
}

// Pixels much bluer than they are red or green.
int BluePixels(const std::vector<uint8_t>& px) {
  int n = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i + 2] > 150 && px[i] < 100 && px[i + 1] < 100) ++n;
  return n;
}

}  // namespace

TEST(SplashTest, ItShowsItsPictureWithoutATitleBarAndFinalizeEndsIt) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CSplash splash;
  ASSERT_TRUE(splash.Create(CSplash::IDD));
  splash.Show();
  plat::Window* window = splash.PlatformWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(window->attributes() & plat::Window::kNoTitleBar, 0u);
  EXPECT_EQ(window->windowClass(), plat::Window::kPlainWindow);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(window->contentView(), px, w, h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/splash.png", px.data(), w, h, size_t(w) * 4));
  // The picture covers the window: its paper in the corners, and dark ink
  // (the name and the staff) inside.
  ASSERT_EQ(w, 400);
  ASSERT_EQ(h, 240);
  int dark = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i] < 80 && px[i + 1] < 80 && px[i + 2] < 140) ++dark;
  EXPECT_GT(dark, 2000);
  const size_t corner = (size_t(h - 3) * w + 3) * 4;
  EXPECT_GT(px[corner], 230);
  splash.Finalize();
  EXPECT_EQ(splash.PlatformWindow(), nullptr);
  splash.Finalize();  // once gone, nothing more happens
}

class LinkStaticTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    char folder[] = "/tmp/orkenna-link-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_dir = folder;
    m_log = m_dir + "/opened";
    const std::string opener = m_dir + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> \"" << m_log << "\"\n";
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
    const char* path = getenv("PATH");
    m_savedPath = path != nullptr ? path : "";
    setenv("PATH", (m_dir + ":" + *m_savedPath).c_str(), 1);
    ASSERT_TRUE(host.Create(CAboutDlg::IDD));
    host.ShowWindow(SW_SHOW);
    // Placed on the screen: clicks are read in screen coordinates.
    ASSERT_TRUE(test_support::pumpUntilShown(host.PlatformWindow()->contentView()));
    font.CreateFont(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
  }
  void TearDown() override {
    if (m_savedPath) setenv("PATH", m_savedPath->c_str(), 1);
    if (host.PlatformWindow() != nullptr) host.DestroyWindow();
    if (!m_dir.empty()) {
      unlink(m_log.c_str());
      unlink((m_dir + "/xdg-open").c_str());
      rmdir(m_dir.c_str());
    }
  }
  std::vector<std::string> Opened() const {
    std::ifstream in(m_log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void Click(CLinkStatic& link, plat::Point press, plat::Point release) {
    plat::synthesizeMouse(link.PlatformView(), plat::MouseAction::kPress, press, 1);
    EXPECT_TRUE(link.IsPressed());
    plat::synthesizeMouse(link.PlatformView(), plat::MouseAction::kRelease, release, 1);
    EXPECT_FALSE(link.IsPressed());
  }

  std::string m_dir, m_log;
  std::optional<std::string> m_savedPath;
  CDialog host{UINT(CAboutDlg::IDD)};
  CFont font;
};

TEST_F(LinkStaticTest, AClickInsideOpensTheAddressOrTheMailAddressOfItsText) {
  struct Case {
    const char* text;
    const char* address;
    const char* opened;  // null: nothing opens
  };
  const char* const manual = "https://orkenna.example/manual?a=1&b=$(touch x)";
  const Case cases[] = {
      {"www.example.org", "", nullptr},          // no scheme: refused
      {"-x", "", nullptr},                       // an option: refused
      {"Manual", "file:///etc/passwd", nullptr},  // not a web address
      {"help@orkenna.example", "", "mailto:help@orkenna.example"},
      {"The manual", manual, manual},
  };
  std::vector<std::string> expected;
  int y = 150;
  std::vector<std::unique_ptr<CLinkStatic>> links;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto link = std::make_unique<CLinkStatic>();
    ASSERT_TRUE(link->Create(c.text, WS_CHILD | WS_VISIBLE, CRect(160, y, 400, y + 20), &host, 3000 + UINT(y)));
    link->SetFont(&font);
    link->SetURL(c.address);
    ASSERT_TRUE(test_support::pumpUntilShown(link->PlatformView()));
    // Released outside: nothing opens.
    Click(*link, plat::Point{10, 10}, plat::Point{300, 10});
    Click(*link, plat::Point{10, 10}, plat::Point{12, 10});
    if (c.opened != nullptr) {
      expected.push_back(std::string("1:") + c.opened);
      EXPECT_TRUE(test_support::pumpUntil([&] { return Opened().size() == expected.size(); }));
    }
    EXPECT_EQ(Opened(), expected);
    links.push_back(std::move(link));
    y += 12;
  }
}

TEST_F(LinkStaticTest, TheTextIsDrawnBlueAndUnderlinedAndNothingWithoutAFont) {
  CLinkStatic link, plain;
  ASSERT_TRUE(link.Create("help@orkenna.example", WS_CHILD | WS_VISIBLE, CRect(160, 160, 400, 184), &host, 3001));
  ASSERT_TRUE(plain.Create("no font", WS_CHILD | WS_VISIBLE, CRect(160, 186, 400, 210), &host, 3002));
  link.SetFont(&font);
  EXPECT_EQ(link.AddressToOpen(), CString("mailto:help@orkenna.example"));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Capture(host.PlatformWindow()->contentView(), px, w, h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/link.png", px.data(), w, h, size_t(w) * 4));
  std::vector<uint8_t> lpx, ppx;
  int lw = 0, lh = 0, pw = 0, ph = 0;
  ASSERT_TRUE(Capture(link.PlatformView(), lpx, lw, lh));
  ASSERT_TRUE(Capture(plain.PlatformView(), ppx, pw, ph));
  EXPECT_GT(BluePixels(lpx), 60);
  // The underline: a row of blue across much of the text's width.
  int longestRow = 0;
  for (int row = 0; row < lh; ++row) {
    int run = 0;
    for (int x = 0; x < lw; ++x) {
      const uint8_t* p = &lpx[(size_t(row) * lw + x) * 4];
      run += p[2] > 150 && p[0] < 100 && p[1] < 100 ? 1 : 0;
    }
    longestRow = std::max(longestRow, run);
  }
  EXPECT_GT(longestRow, 100);
  EXPECT_EQ(BluePixels(ppx), 0);
  link.DestroyWindow();
  plain.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
