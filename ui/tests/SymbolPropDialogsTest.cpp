// The small property dialogs of barlines, arpeggios, signatures, trills and
// tuplets: the arpeggio's spread positions, the time signature's text both
// ways, the key's index, the trill's example counts following its slider,
// the defaults the arpeggio and trill dialogs load and reset (a reset stays
// after Cancel), the tuplet's text and the barline's withheld controls.
#include <gtest/gtest.h>

#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CArpeggioPropDlg.h"
#include "ui/CBarlinePropertiesDlg.h"
#include "ui/CKeySignaturePropertiesDlg.h"
#include "ui/CTimeSignaturePropertiesDlg.h"
#include "ui/CTrillPropDlg.h"
#include "ui/CTupletPropertiesDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs during the initialisation of the file's globals, ahead of the tests that create dialogs.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// The arpeggio's and trill's stored defaults, at their factory values.
class ScopedDefaults {
 public:
  // Both items exist before the owner is published through g_Properties, so a dialog's lookup
  // finds them.
  ScopedDefaults() {
    m_owner.InitializeHiddenProperties(false);
    m_owner.CreateItem_int(kSpread, false, 32);
    m_owner.CreateItem_int(kTrill, false, 8);
    g_Properties.SetOwner(&m_owner);
  }
  // Clears the global first; m_owner is destroyed only after this body ends.
  ~ScopedDefaults() { g_Properties.SetOwner(nullptr); }
  static constexpr UINT kSpread = 1062, kTrill = 1030;
  // Public, so that a test can plant a default before a dialog opens and read back what the dialog
  // stored.
  IPropertiesOwner m_owner;
};

plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

// A failed ASSERT returns only from this helper, so the test goes on after a missed click; the id
// in the message tells which control it was.
void Click(CWnd& dialog, int id) { ASSERT_TRUE(plat::clickControl(Control(dialog, id))) << id; }

// Only the tests that create windows use this fixture. The SymbolPropValuesTest ones work on plain
// values and run without a display too.
class SymbolPropDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  ScopedDefaults defaults;
};

}  // namespace

// The positions are steps of 32, so 96 is position 3. A spread that is not one of the five falls
// to the middle: 50 and also 200 give position 2 and are saved as 64, so 200 is not held to the
// top.
TEST(SymbolPropValuesTest, ArpeggioSpreadsMapToFivePositions) {
  const struct {
    int spread, position, saved;
  } cases[] = {{0, 0, 0}, {32, 1, 32}, {50, 2, 64}, {96, 3, 96}, {128, 4, 128}, {200, 2, 64}};
  for (const auto& c : cases) {
    CArpeggioPropDlg dialog;
    dialog.SetValue(c.spread);
    EXPECT_EQ(dialog.m_nPos, c.position) << c.spread;
    EXPECT_EQ(dialog.GetValue(), c.saved) << c.spread;
  }
  CArpeggioPropDlg dialog;
  // Set directly, past the last position 4, to show that GetValue then answers with the widest
  // spread.
  dialog.m_nPos = 7;
  EXPECT_EQ(dialog.GetValue(), 128);
}

// A denominator of 0 stands for the signs C and C|, with 4 or 2 as the numerator. Blanks around
// the text and a small c are accepted and a minus before the numerator is dropped. A bare 4 means
// 4/4, while a bare 3 is refused, as are 6/12 and a zero or missing numerator.
TEST(SymbolPropValuesTest, TimeSignatureTextsBothWays) {
  const struct {
    const char* typed;
    bool read;
    int numerator, denominator;
  } cases[] = {
      {" 6/8 ", true, 6, 8}, {"6/12", false, 3, 4}, {"-3/4", true, 3, 4}, {"4", true, 4, 4},
      {"3", false, 3, 4},    {"C|", true, 2, 0},    {"c", true, 4, 0},    {"0/4", false, 3, 4},
      {"/4", false, 3, 4},   {"5/-4", false, 3, 4}, {"abc", false, 3, 4}, {"12/16", true, 12, 16},
  };
  for (const auto& c : cases) {
    // Parse must leave both numbers alone when it refuses a text, so they start at 3/4 and the
    // refused cases expect 3/4 back. "-3/4" yields the same pair, so there only the return value
    // tells that it was read.
    int n = 3, d = 4;
    EXPECT_EQ(CTimeSignaturePropertiesDlg::Parse(c.typed, n, d), c.read) << c.typed;
    EXPECT_EQ(n, c.numerator) << c.typed;
    EXPECT_EQ(d, c.denominator) << c.typed;
  }
  EXPECT_STREQ(CTimeSignaturePropertiesDlg::TextOf(2, 0).GetString(), "C|");
  EXPECT_STREQ(CTimeSignaturePropertiesDlg::TextOf(4, 0).GetString(), "C");
  // With a denominator of 0 only the numerator 2 gives the cut sign; 3 falls back to C.
  EXPECT_STREQ(CTimeSignaturePropertiesDlg::TextOf(3, 0).GetString(), "C");
  EXPECT_STREQ(CTimeSignaturePropertiesDlg::TextOf(6, 8).GetString(), "6/8");
}

// Kind 32 is flats and 128 sharps. The index is 7 minus the count for flats and 7 plus the count
// for sharps: one flat is 6, three sharps are 10. No accidentals is index 7 and comes back as kind
// 128.
TEST(SymbolPropValuesTest, KeyIndexesRunFromSevenFlatsToSevenSharps) {
  const struct {
    int count, kind, index;
  } cases[] = {{7, 32, 0}, {1, 32, 6}, {0, 128, 7}, {3, 128, 10}, {7, 128, 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(CKeySignaturePropertiesDlg::IndexOf(c.count, c.kind), c.index);
    // Starting at -1, which no case expects, shows up an output that FromIndex failed to write.
    int count = -1, kind = -1;
    CKeySignaturePropertiesDlg::FromIndex(c.index, count, kind);
    EXPECT_EQ(count, c.count) << c.index;
    EXPECT_EQ(kind, c.kind) << c.index;
  }
}

// The first count is four times the speed, and each later one is half as much, raised to an even
// number of at least 2. Speed 5 gives 20 and 10, then 5 becomes 6, 2.5 becomes 4 and 1.25 becomes
// 2.
TEST(SymbolPropValuesTest, TrillExamplesAndTupletTexts) {
  const struct {
    int speed;
    int counts[5];
  } cases[] = {{5, {20, 10, 6, 4, 2}}, {8, {32, 16, 8, 4, 2}}, {1, {4, 2, 2, 2, 2}}, {32, {128, 64, 32, 16, 8}}};
  for (const auto& c : cases) {
    int counts[5];
    CTrillPropDlg::Examples(c.speed, counts);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(counts[i], c.counts[i]) << c.speed << " " << i;
  }
  // The flag selects the short form, which drops the second number; without it both are joined by
  // a colon.
  EXPECT_STREQ(CTupletPropertiesDlg::DisplayText(3, 2, true).GetString(), "3");
  EXPECT_STREQ(CTupletPropertiesDlg::DisplayText(5, 4, false).GetString(), "5:4");
}

TEST_F(SymbolPropDialogsTest, TheTimeSignatureDialogReadsWhatIsTyped) {
  const struct {
    int numerator, denominator;
    const char* shown;
    const char* typed;
    int savedNumerator, savedDenominator;
  } cases[] = {{3, 4, "3/4", " 6/8 ", 6, 8}, {4, 0, "C", "6/12", 4, 0}, {2, 0, "C|", "4", 4, 4}};
  for (const auto& c : cases) {
    CTimeSignaturePropertiesDlg dialog;
    // The numbers go in before Create, which turns them into the text of the edit field.
    dialog.m_nNumerator = c.numerator;
    dialog.m_nDenominator = c.denominator;
    ASSERT_TRUE(dialog.Create(CTimeSignaturePropertiesDlg::IDD));
    CString shown;
    dialog.GetDlgItemText(CTimeSignaturePropertiesDlg::IDC_TEXT, shown);
    EXPECT_STREQ(shown.GetString(), c.shown);
    dialog.SetDlgItemText(CTimeSignaturePropertiesDlg::IDC_TEXT, c.typed);
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_nDialogResult, IDOK) << "an unreadable text closes too";
    // For "6/12" the refused text leaves the numbers the dialog was opened with, here 4 and 0, so
    // the sign C survives.
    EXPECT_EQ(dialog.m_nNumerator, c.savedNumerator) << c.typed;
    EXPECT_EQ(dialog.m_nDenominator, c.savedDenominator) << c.typed;
    dialog.DestroyWindow();
  }
}

TEST_F(SymbolPropDialogsTest, DefaultsLoadAndResetsStayAfterCancel) {
  {
    // The stored default differs from both the dialog's own 0 and the factory 32, so loading it
    // and resetting it can be told apart.
    defaults.m_owner.SetHiddenPropertyValue_int(ScopedDefaults::kSpread, 96);
    CArpeggioPropDlg dialog;
    dialog.SetValue(0);
    ASSERT_TRUE(dialog.Create(CArpeggioPropDlg::IDD));
    EXPECT_EQ(Control(dialog, CArpeggioPropDlg::IDC_SLIDER)->value(), 0);
    Click(dialog, CArpeggioPropDlg::IDC_DEFAULT);
    // The slider holds the position, not the spread: 96 / 32 = 3.
    EXPECT_EQ(Control(dialog, CArpeggioPropDlg::IDC_SLIDER)->value(), 3);
    Click(dialog, CArpeggioPropDlg::IDC_RESET_DEFAULTS);
    // Checked before Cancel and again after it: the reset writes at once, and closing does not put
    // the 96 back.
    EXPECT_EQ(defaults.m_owner.GetHiddenPropertyValue_int(ScopedDefaults::kSpread), 32);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(defaults.m_owner.GetHiddenPropertyValue_int(ScopedDefaults::kSpread), 32);
    dialog.DestroyWindow();
  }
  {
    // 76 & 63 = 12, so Default must show 12.
    defaults.m_owner.SetHiddenPropertyValue_int(ScopedDefaults::kTrill, 64 + 12);  // only the low 6 bits count
    CTrillPropDlg dialog;
    dialog.m_nSpeed = 5;
    ASSERT_TRUE(dialog.Create(CTrillPropDlg::IDD));
    // The example fields have consecutive ids, so + 2 is the third count: for speed 5 that is 5
    // raised to 6.
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_FIRST_EXAMPLE + 2)), 6);
    ASSERT_TRUE(plat::chooseControlValue(Control(dialog, CTrillPropDlg::IDC_SLIDER), 9));
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_SPEED)), 9);
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_FIRST_EXAMPLE)), 36);
    // 36 halved four times is 2.25, which is raised to 4.
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_FIRST_EXAMPLE + 4)), 4);
    Click(dialog, CTrillPropDlg::IDC_DEFAULT);
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_SPEED)), 12);
    EXPECT_EQ(int(dialog.GetDlgItemInt(CTrillPropDlg::IDC_FIRST_EXAMPLE + 3)), 6);
    // This only marks the wish; the value checked below is the one found after OK. It is the plain
    // 12, without the 64 that was stored before.
    Click(dialog, CTrillPropDlg::IDC_SET_DEFAULT);
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_nSpeed, 12);
    EXPECT_EQ(defaults.m_owner.GetHiddenPropertyValue_int(ScopedDefaults::kTrill), 12);
    dialog.DestroyWindow();
  }
  {
    // The block above left the default at 12, so finding 8 afterwards can only come from the
    // reset.
    CTrillPropDlg dialog;
    ASSERT_TRUE(dialog.Create(CTrillPropDlg::IDD));
    Click(dialog, CTrillPropDlg::IDC_RESET_DEFAULTS);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(defaults.m_owner.GetHiddenPropertyValue_int(ScopedDefaults::kTrill), 8);
    dialog.DestroyWindow();
  }
}

// The two cases have opposite flags, so a control that followed another one's flag, or ignored its
// own, would fail in one of them.
TEST_F(SymbolPropDialogsTest, TheBarlineDialogWithholdsWhatTheBarlineLacks) {
  const struct {
    BOOL split, times, lock;
  } cases[] = {{TRUE, FALSE, TRUE}, {FALSE, TRUE, FALSE}};
  for (const auto& c : cases) {
    CBarlinePropertiesDlg dialog;
    dialog.m_bEnableSplit = c.split;
    dialog.m_bEnableTimes = c.times;
    dialog.m_bEnableLock = c.lock;
    dialog.m_nTimesIndex = 1;
    ASSERT_TRUE(dialog.Create(CBarlinePropertiesDlg::IDD));
    // The flags are BOOL and isEnabled gives a bool, hence the comparison with 0.
    EXPECT_EQ(Control(dialog, CBarlinePropertiesDlg::IDC_SPLIT)->isEnabled(), c.split != 0);
    EXPECT_EQ(Control(dialog, CBarlinePropertiesDlg::IDC_TIMES)->isEnabled(), c.times != 0);
    EXPECT_EQ(Control(dialog, CBarlinePropertiesDlg::IDC_LOCK)->isEnabled(), c.lock != 0);
    // The list counts from one and m_nTimesIndex from zero, so index 1 is value 2.
    EXPECT_EQ(Control(dialog, CBarlinePropertiesDlg::IDC_TIMES)->value(), 2) << "three plays";
    Click(dialog, CBarlinePropertiesDlg::IDC_HIDDEN);
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.m_bHidden);
    // The index comes back unchanged from OK even in the first case, where its control is
    // disabled.
    EXPECT_EQ(dialog.m_nTimesIndex, 1);
    dialog.DestroyWindow();
  }
}

// The arrow raises the normal count from 2 to 3 while the actual count stays at 3, so OK has to
// read the two fields separately. An equal pair is accepted.
TEST_F(SymbolPropDialogsTest, TheTupletDialogKeepsItsNumbersInRange) {
  CTupletPropertiesDlg dialog;
  dialog.m_nActual = 3;
  dialog.m_nNormal = 2;
  dialog.m_bNumberOnly = TRUE;
  ASSERT_TRUE(dialog.Create(CTupletPropertiesDlg::IDD));
  int low = 0, high = 0;
  // The spin control itself carries the limits 1 to 100, set when the dialog is created.
  dialog.m_actualSpin.GetRange(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(Control(dialog, CTupletPropertiesDlg::IDC_NUMBER_ONLY)->value(), 1);
  ASSERT_TRUE(plat::pressControlArrow(Control(dialog, CTupletPropertiesDlg::IDC_NORMAL_SPIN), true));
  Click(dialog, IDOK);
  EXPECT_EQ(dialog.m_nActual, 3);
  EXPECT_EQ(dialog.m_nNormal, 3);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
