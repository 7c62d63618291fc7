// The bracket dialog on a four-staff part: grouping the selected staves
// into a brace and re-grouping one of them, deriving barline groups by
// staff and by bracket, the barline group over all staves, and the check
// that finds a brace started twice.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include <string>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/windows/View.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "score-model/structure/CBracketingInfo.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/NotationTestSupport.h"
#include "ui/CBracketDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression gives the call a value, so it can run as an initialiser, before any test in
// the file starts.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

class BracketDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can take a display for
    // granted.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    CSystemManager* grid = n.bench.Grid();
    // Inserting at positions 1 to 3 brings the part to the four staves the tests count on. The new
    // staves get their measures first, and the measures are linked to the staves last.
    for (unsigned long pos = 1; pos < 4; ++pos) grid->InsertNewStaff(0u, 0, pos);
    for (unsigned long pos = 1; pos < 4; ++pos) grid->CreateMissingMeasures(pos);
    grid->LinkMeasuresToStaves();
  }
  // Collects the flag words in staff order, so that one comparison covers the state of the whole
  // part.
  std::vector<unsigned long> Words(const CBracketingInfo& info) {
    std::vector<unsigned long> words;
    for (int i = 0; i < info.GetCount(); ++i) words.push_back(info.GetEntry(i).m_nFlags);
    return words;
  }
  // Index -1 clears the old selection, so an empty list of rows means nothing selected. The
  // handler is called by hand at the end, because the buttons' enabled state is tested right
  // afterwards.
  void Select(CBracketDlg& dialog, std::initializer_list<int> rows) {
    dialog.m_list.SetSel(-1, FALSE);
    for (int r : rows) dialog.m_list.SetSel(r, TRUE);
    dialog.OnSelChangeList();
  }
  NotationBench n;
};

}  // namespace

TEST_F(BracketDlgTest, ABraceOverThreeStavesAndThenOneOfThemAlone) {
  CBracketingInfo info(n.bench.Part());
  // Starts from clear words, so the results below do not depend on brackets the part may already
  // have.
  for (int i = 0; i < info.GetCount(); ++i) info.GetEntry(i).m_nFlags = 0;
  ASSERT_EQ(info.GetCount(), 4);
  CBracketDlg dialog(&info);
  ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
  EXPECT_TRUE(dialog.IsDlgButtonChecked(CBracketDlg::IDC_AUTO_VERIFY) != 0) << "verification starts on";
  EXPECT_FALSE(dialog.GetDlgItem(CBracketDlg::IDC_BRACE)->IsWindowEnabled()) << "nothing selected";
  Select(dialog, {1, 2, 3});
  EXPECT_TRUE(dialog.GetDlgItem(CBracketDlg::IDC_BRACE)->IsWindowEnabled());
  dialog.OnBrace();
  // Each braced staff has 0x10; the first adds 0x20 for the start and the last 0x40 for the end.
  // Hence 0x30, 0x10, 0x50.
  EXPECT_EQ(Words(info), (std::vector<unsigned long>{0, 0x30, 0x10, 0x50}));
  Select(dialog, {2});
  dialog.OnBrace();
  // Bracing the middle staff alone cuts the old brace in two. The staff above gains an end (0x30 +
  // 0x40), the one below a start (0x50 + 0x20), and the middle one gets both.
  EXPECT_EQ(Words(info), (std::vector<unsigned long>{0, 0x70, 0x70, 0x70})) << "three one-staff braces";
  // The rows as drawn: the staves in a one-staff brace carry its yellow
  // mark, the first staff none. Kept as bracket-dialog.png.
  dialog.ShowWindow(SW_SHOW);
  Select(dialog, {});
  dialog.m_list.Invalidate(TRUE);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Waits until the list can be captured at full height. Four whole rows are needed, or the pixel
  // index below would run past the buffer.
  ASSERT_TRUE(test_support::pumpUntil([&] {
    return dialog.m_list.PlatformView()->capture(&px, &w, &h) && w > 0 && h >= 4 * CBracketDlg::kRowHeight;
  }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/bracket-dialog.png", px.data(), w, h, size_t(w) * 4));
  // Counts the pixels of a row with high red and green and low blue. The buffer has four bytes a
  // pixel and no padding between lines.
  auto yellow = [&](int row) {
    int n = 0;
    for (int y = row * CBracketDlg::kRowHeight; y < (row + 1) * CBracketDlg::kRowHeight; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        n += p[0] > 200 && p[1] > 200 && p[2] < 80;
      }
    return n;
  };
  EXPECT_EQ(yellow(0), 0);
  for (int row = 1; row < 4; ++row) EXPECT_GT(yellow(row), 100) << "row " << row + 1;
  dialog.DestroyWindow();
}

TEST_F(BracketDlgTest, BarlineGroupsByStaffByBracketAndOverAllStaves) {
  // Barline groups use the low bits as braces use the next four: 0x1 member, 0x2 start, 0x4 end.
  // By staff, each word gains 0x7, so 0x30 becomes 0x37. By bracket, the brace on staves 1 and 2
  // gives 0x3 and 0x5, and the two unbraced staves below form a second group.
  const struct {
    const char* what;
    std::vector<unsigned long> before;
    int box;  // 0: none, the barline group over all staves
    std::vector<unsigned long> after;
  } cases[] = {
      {"by staff", {0, 0x30, 0x50, 0}, CBracketDlg::IDC_BREAK_BY_STAFF, {0x7, 0x37, 0x57, 0x7}},
      {"by bracket", {0x30, 0x50, 0, 0}, CBracketDlg::IDC_BREAK_BY_BRACKET, {0x33, 0x55, 0x3, 0x5}},
      {"over all", {0, 0, 0, 0}, 0, {0x3, 0x1, 0x1, 0x5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CBracketingInfo info(n.bench.Part());
    for (int i = 0; i < info.GetCount(); ++i) info.GetEntry(i).m_nFlags = c.before[size_t(i)];
    CBracketDlg dialog(&info);
    ASSERT_TRUE(dialog.Create(CBracketDlg::IDD));
    if (c.box != 0) {
      dialog.CheckDlgButton(c.box, 1);
      if (c.box == CBracketDlg::IDC_BREAK_BY_STAFF)
        dialog.OnBreakBarlineByStaff();
      else
        dialog.OnBreakBarlineByBracket();
      // With a row selected, the disabled buttons cannot be put down to an empty selection.
      Select(dialog, {0});
      EXPECT_FALSE(dialog.GetDlgItem(CBracketDlg::IDC_BARLINE)->IsWindowEnabled());
      EXPECT_FALSE(dialog.GetDlgItem(CBracketDlg::IDC_CLEAR_BARLINE)->IsWindowEnabled());
    } else {
      EXPECT_EQ(Bracket_VerifyBrackets(&info, 0), -1) << "all clear passes";
      Select(dialog, {0, 1, 2, 3});
      dialog.OnBarline();
    }
    EXPECT_EQ(Words(info), c.after);
    dialog.DestroyWindow();
  }
}

TEST_F(BracketDlgTest, TheCheckFindsABraceStartedTwice) {
  CBracketingInfo info(n.bench.Part());
  const unsigned long words[] = {0x30, 0x30, 0x50, 0};
  for (int i = 0; i < 4; ++i) info.GetEntry(i).m_nFlags = words[i];
  // The result is the index of the offending staff: entry 1 starts a brace while the one from
  // entry 0 is still open.
  EXPECT_EQ(Bracket_VerifyBrackets(&info, 0), 1);
  EXPECT_EQ(Words(info), (std::vector<unsigned long>{0x30, 0x30, 0x50, 0})) << "the check alone changes nothing";
  // A second argument of 1 repairs as well: entry 0 gains the end bit, 0x30 + 0x40 = 0x70, and the
  // brace from entry 1 to 2 stays.
  Bracket_VerifyBrackets(&info, 1);
  EXPECT_EQ(Words(info), (std::vector<unsigned long>{0x70, 0x30, 0x50, 0})) << "the first brace closed";
  EXPECT_EQ(Bracket_VerifyBrackets(&info, 0), -1);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
