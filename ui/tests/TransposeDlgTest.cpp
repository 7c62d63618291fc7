// The transpose dialog under the test X server: its range without a
// selection, the voice combo enabled only for an interval on one staff,
// the key on the scroll bar with its names and page steps, the direction
// group following its check box, the remembered choices in the
// preferences, and the thumbnail of clef and key signature as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "framework/windows/CComboBox.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "ui/CTransposeDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Drives the transpose dialog on a small test score and reads back what its members, controls and
// pixels show after each change. The fixture joins the bench's score and operator with a view that
// does nothing into a score context, and hooks in-memory preferences into the global g_Properties
// for the length of one test. Tests that open the window set the transpose type before Create,
// then click controls, step the scroll bar or call handlers directly. The application folder is
// set during static initialisation, ahead of the tests, and without a display the tests are
// skipped.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// Lets a score context be built without an editor window: each call is accepted and ignored, and
// each getter answers null. Code reached from these tests has to manage without a device context
// or text styles from the view.
class NoView : public IScoreEditorView {
 public:
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return nullptr; }
  CETextStyleMgr* GetEditorTextStyles() override { return nullptr; }
  CDC* GetDrawingContext() override { return nullptr; }
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override {}
  void UpdateAllViews() override {}
};

class TransposeDlgTest : public ::testing::Test {
 protected:
  TransposeDlgTest() : context(&n.bench.m_Score, &n.bench.m_Operator, &view) {
    n.bench.Grid()->LinkMeasuresToStaves();
  }
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once and the test body does not run, but TearDown still does; it
    // only clears the owner, so it needs nothing that is set up below.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    BuildApplicationProperties(&application);
    // The remembered choices with their defaults, kept in memory only.
    application.InitializeHiddenProperties(false);
    // The values go to the ids 784 to 789 in this order. As the preferences test shows, 784 holds
    // option bits (6 is 2 + 4), 785 the type, 786 the direction, 787 the interval and 789 the
    // enharmonic mode.
    const int defaults[6] = {6, 1, 2, 0, 0, 1};
    for (UINT i = 0; i < 6; ++i) application.CreateItem_int(784 + i, false, defaults[i]);
    // g_Properties is global but application dies with the fixture, so TearDown has to take the
    // owner away again.
    g_Properties.SetOwner(&application);
  }
  void TearDown() override { g_Properties.SetOwner(nullptr); }

  static plat::View* Control(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item == nullptr ? nullptr : item->PlatformView();
  }
  // An id without a control reads as not enabled, so a missing control fails an EXPECT_TRUE
  // instead of crashing the test.
  static bool Enabled(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->IsWindowEnabled();
  }
  static std::string Text(CWnd& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
  }
  // The thumbnail's pixels; the count of dark pixels in columns from x on.
  static int DarkPixels(CTransposeDlg& dialog, int fromX, std::vector<uint8_t>* out = nullptr, int* width = nullptr,
                        int* height = nullptr) {
    // Redrawn before the capture, so that the pixels show the key and clef the dialog holds now.
    dialog.RedrawThumb();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // A failed capture gives -1, which no count can equal, and leaves the out parameters
    // untouched.
    if (!dialog.m_thumb.PlatformView()->capture(&px, &w, &h)) return -1;
    int dark = 0;
    for (int y = 0; y < h; ++y)
      for (int x = fromX; x < w; ++x) {
        // Four bytes a pixel and no padding between rows: in an image 100 wide, column 36 of row 2
        // starts at byte (2 * 100 + 36) * 4 = 944. The fourth byte plays no part in the test for
        // dark.
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        if (p[0] < 90 && p[1] < 90 && p[2] < 90) ++dark;
      }
    // The caller gets the whole image, including the columns left of fromX that were not counted.
    if (out != nullptr) *out = px;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return dark;
  }

  // The order matters: context is built from the addresses of the bench's members and of view, so
  // these come first, and being destroyed in reverse order they also outlive it.
  NotationBench n;
  NoView view;
  CScoreContext context;
  IPropertiesOwner application;
};

}  // namespace

TEST_F(TransposeDlgTest, WithoutASelectionTheRangeIsTheWholePartAndTheVoiceFollowsTheStaff) {
  CTransposeDlg dialog(&context, nullptr, 0);
  dialog.SetTransposeType(TRANSPOSE_INTERVAL);
  ASSERT_TRUE(dialog.Create(CTransposeDlg::IDD));
  EXPECT_EQ(dialog.m_nRangeMode, 0);
  EXPECT_TRUE(dialog.IsDlgButtonChecked(CTransposeDlg::IDC_RANGE_WHOLE) != 0);
  EXPECT_FALSE(Enabled(dialog, CTransposeDlg::IDC_RANGE_SELECTION)) << "no selection to choose";
  EXPECT_EQ(dialog.m_nFirstBar, n.bench.Grid()->GetFirstMeasureNumber());
  EXPECT_EQ(dialog.m_nLastBar, n.bench.Grid()->GetLastMeasureNumber());
  EXPECT_FALSE(Enabled(dialog, CTransposeDlg::IDC_FIRST_BAR));
  // A real click, so the radio button's own handler has to set the mode and enable the bar fields.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_RANGE_BARS)));
  EXPECT_EQ(dialog.m_nRangeMode, 2);
  EXPECT_TRUE(Enabled(dialog, CTransposeDlg::IDC_FIRST_BAR));

  // By interval on one staff the voice can be chosen; all staves take it
  // back to all voices.
  auto* staves = static_cast<CComboBox*>(dialog.GetDlgItem(CTransposeDlg::IDC_STAFF));
  ASSERT_NE(staves, nullptr);
  EXPECT_EQ(staves->GetCount(), 2) << "all staves and the one staff";
  // Entry 0 stands for all staves and entry 1 for the single staff. The handler is called by hand
  // after SetCurSel, in place of the user's choice.
  staves->SetCurSel(1);
  dialog.OnSelChangeStave();
  EXPECT_TRUE(Enabled(dialog, CTransposeDlg::IDC_VOICE));
  auto* voices = static_cast<CComboBox*>(dialog.GetDlgItem(CTransposeDlg::IDC_VOICE));
  // A voice other than the first is chosen on purpose; otherwise the return to entry 0 checked
  // below could not be told from no change.
  voices->SetCurSel(2);
  staves->SetCurSel(0);
  dialog.OnSelChangeStave();
  EXPECT_FALSE(Enabled(dialog, CTransposeDlg::IDC_VOICE));
  EXPECT_EQ(voices->GetCurSel(), 0);
  EXPECT_TRUE(Enabled(dialog, CTransposeDlg::IDC_INTERVAL));
  EXPECT_FALSE(Enabled(dialog, CTransposeDlg::IDC_SCROLL));
  dialog.DestroyWindow();
}

TEST_F(TransposeDlgTest, TheKeyOnTheScrollBarWithItsNamesAndPageSteps) {
  // Three flats in the first bar, which the dialog must report as key -3: flats count negative,
  // sharps positive.
  n.bench.Do([&](CScoreOperator& op) { n.Measure(0)->SetKeySignature(&op, 3, 32, 0); });
  n.bench.m_Score.SetupClefsAndSignatures();
  CTransposeDlg dialog(&context, nullptr, 0);
  dialog.SetTransposeType(TRANSPOSE_KEY);
  // Called before Create, so key and clef are already known when the window is built and the
  // scroll bar takes its first position.
  dialog.ResetKeyAndClef(nullptr);
  EXPECT_EQ(dialog.GetKey(), -3) << "the part's first bar";
  EXPECT_EQ(dialog.m_nInitialKey, -3);
  ASSERT_TRUE(dialog.Create(CTransposeDlg::IDD));
  EXPECT_EQ(dialog.m_scroll.GetScrollPos(), 3) << "flats lie below the middle";
  EXPECT_EQ(Text(dialog, CTransposeDlg::IDC_MAJOR), "Eb major");
  EXPECT_EQ(Text(dialog, CTransposeDlg::IDC_MINOR), "C minor");
  // The position is the key with its sign turned, so -7 is seven sharps. A page step stops at the
  // next of -7, 0 and 7 instead of moving a fixed distance: from 3 up it lands on 0, not -4, and
  // from -6 down on 0, not 1. The last step shows that the bar stays at its end, 7.
  struct Step {
    void (CScrollBar::*action)();
    int position;
    const char* major;
  } steps[] = {{&CScrollBar::OnPageUp, 0, "C major"},    {&CScrollBar::OnPageUp, -7, "C# major"},
               {&CScrollBar::OnDown, -6, "F# major"},     {&CScrollBar::OnPageDown, 0, "C major"},
               {&CScrollBar::OnPageDown, 7, "Cb major"},  {&CScrollBar::OnDown, 7, "Cb major"}};
  for (const Step& s : steps) {
    (dialog.m_scroll.*s.action)();
    EXPECT_EQ(dialog.m_scroll.GetScrollPos(), s.position) << s.major;
    EXPECT_EQ(Text(dialog, CTransposeDlg::IDC_MAJOR), s.major);
  }
  EXPECT_EQ(dialog.GetKey(), -7);

  // The direction group follows its check box.
  dialog.SetTransposeDirection(TRANSPOSE_UP);
  // Setting the direction from code is followed by GrayOut, which brings the enabling of the
  // buttons in line with it.
  dialog.GrayOut();
  EXPECT_TRUE(Enabled(dialog, CTransposeDlg::IDC_DIRECTION_UP));
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_IN_DIRECTION)));
  EXPECT_EQ(dialog.GetTransposeDirection(), TRANSPOSE_NONE);
  EXPECT_FALSE(Enabled(dialog, CTransposeDlg::IDC_DIRECTION_UP));
  // The box must be ticked again first, since the direction buttons are disabled while it is off.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_IN_DIRECTION)));
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_DIRECTION_DOWN)));
  EXPECT_EQ(dialog.GetTransposeDirection(), TRANSPOSE_DOWN);

  // Change of clef and back: each type keeps its own choice.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_TYPE_CLEF)));
  EXPECT_EQ(dialog.GetTransposeType(), TRANSPOSE_CLEF);
  // For a clef the position is the clef's own number, without the turned sign used for keys, so
  // one step down goes from 1 to 2.
  EXPECT_EQ(dialog.m_scroll.GetScrollPos(), 1);
  dialog.m_scroll.OnDown();
  EXPECT_EQ(dialog.GetClef(), 2);
  EXPECT_EQ(dialog.m_nKey, -3) << "the key shown is the bar's";
  ASSERT_TRUE(plat::clickControl(Control(dialog, CTransposeDlg::IDC_TYPE_KEY)));
  // The key chosen earlier, -7, survives the visit to the clef type although m_nKey showed -3
  // meanwhile; the chosen values are thus kept apart from the shown ones.
  EXPECT_EQ(dialog.GetKey(), -7);
  EXPECT_EQ(dialog.m_nClef, 1) << "the clef shown is the bar's";
  dialog.DestroyWindow();
}

TEST_F(TransposeDlgTest, TheChoicesAreRememberedInThePreferences) {
  CTypePageStore store;
  // Four calls make the round trip: StoreFromProfile reads the preferences into the store, Restore
  // hands them to the dialog, Store takes the dialog's choices back, and RestoreToProfile writes
  // them to the preferences.
  store.StoreFromProfile();
  EXPECT_EQ(store.m_nType, 1);
  EXPECT_EQ(store.m_nDirection, 2);
  EXPECT_EQ(store.m_bAdjustStems, 1);
  EXPECT_EQ(store.m_bChordSymbols, 1);
  EXPECT_EQ(store.m_bRests, 0);
  // Create is not called here; Restore and Store are used on the dialog's members with no window
  // open.
  CTransposeDlg dialog(&context, nullptr, 0);
  store.Restore(dialog);
  dialog.m_bRests = 1;
  dialog.m_bAdjustStems = 0;
  dialog.SetTransposeType(TRANSPOSE_INTERVAL);
  dialog.m_nInterval = -5;
  store.Store(dialog);
  store.RestoreToProfile();
  // The options began as 6 = 2 + 4. Turning off the stems clears 2, the chord symbols keep 4, and
  // turning on the rests adds 16, giving 20.
  EXPECT_EQ(application.GetHiddenPropertyValue_int(784), 4 | 16);
  EXPECT_EQ(application.GetHiddenPropertyValue_int(785), 2);
  EXPECT_EQ(application.GetHiddenPropertyValue_int(787), -5);
  application.SetHiddenPropertyValue_int(789, 7);
  CTypePageStore again;
  again.StoreFromProfile();
  EXPECT_EQ(again.m_nEnharmonicMode, 1) << "any mode above 1 reads as simplified";
  EXPECT_EQ(again.m_bRests, 1);
}

TEST_F(TransposeDlgTest, TheThumbnailDrawsTheClefAndTheKeySignature) {
  CTransposeDlg dialog(&context, nullptr, 0);
  dialog.SetTransposeType(TRANSPOSE_KEY);
  ASSERT_TRUE(dialog.Create(CTransposeDlg::IDD));
  dialog.ShowWindow(SW_SHOW);
  ASSERT_TRUE(test_support::pumpUntilShown(dialog.m_thumb.PlatformView()));
  // Right of the clef only the key signature draws dark pixels: none for C
  // major, more for each accidental.
  const int none = DarkPixels(dialog, 36);
  // Two pages up reach position -7 even from the flat side, where the first page only gets to 0.
  dialog.m_scroll.OnPageUp();
  dialog.m_scroll.OnPageUp();
  const int sevenSharps = DarkPixels(dialog, 36);
  dialog.m_scroll.OnDown();
  const int sixSharps = DarkPixels(dialog, 36);
  EXPECT_GT(sevenSharps, sixSharps);
  EXPECT_GT(sixSharps, none);
  // Kept for a look: the dialog with four flats.
  for (int i = 0; i < 10; ++i) dialog.m_scroll.OnDown();
  // Ten single steps from position -6 have ended at 4, which is key -4.
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // The ASSERT also covers a failed capture, whose -1 would leave px empty for the PNG below.
  ASSERT_GT(DarkPixels(dialog, 0, &px, &w, &h), 0);
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/transpose-thumbnail.png", px.data(), w, h,
                             size_t(w) * 4));
  plat::Window* window = dialog.PlatformWindow();
  std::vector<uint8_t> whole;
  int ww = 0, wh = 0;
  // The window may need some turns of the event loop before it has content, so the capture is
  // repeated until it succeeds with a real width.
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&whole, &ww, &wh) && ww > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/transpose-dialog.png", whole.data(), ww, wh,
                             size_t(ww) * 4));
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
