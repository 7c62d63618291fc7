// The note and rest properties dialog on real stems, notes and rests: the
// pages each stem and rest gets and the amount, do-not-use flag and stored
// byte of each, the fermata's reversed slider, what a note without a head
// to change and a stem without a beam hide, the ornament's accidentals, and
// the defaults (Default loads the stored byte, Reset defaults stores the
// factory value at once, set default stores the page's byte on OK). The
// picture goes to note-properties-dialog.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CStemPropDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression runs SetApplicationFolder while the file's globals are initialised, so the
// folder is set before a test here opens a dialog. The bool only gives the call a place to run.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// The hidden preferences of the four amounts' defaults, at their factory
// values, for one test.
class ScopedAmountDefaults {
 public:
  // The owner is initialised and filled before g_Properties is pointed at it, so a dialog never
  // meets a half-built set of defaults.
  ScopedAmountDefaults() {
    m_owner.InitializeHiddenProperties(false);
    // The ids that the tests below tie to a page are 1064 for the tenuto and 1066 for the fermata.
    // The values are in the stored form, not the displayed one: the tenuto's 30 is shown as 130.
    for (const auto& [id, value] : {std::pair{1068u, 50}, {1064u, 30}, {1066u, 50}, {1065u, 25}})
      m_owner.CreateItem_int(id, false, value);
    g_Properties.SetOwner(&m_owner);
  }
  // The destructor body runs before members are destroyed, so the global lets go of m_owner while
  // it still exists.
  ~ScopedAmountDefaults() { g_Properties.SetOwner(nullptr); }
  int Get(UINT id) { return m_owner.GetHiddenPropertyValue_int(id); }
  void Set(UINT id, int value) { m_owner.SetHiddenPropertyValue_int(id, value); }

 private:
  // Held by value while g_Properties is given its address, so this object has to outlive every
  // dialog a test opens.
  IPropertiesOwner m_owner;
};

// Gives null for an id the dialog does not have. Most checks below use the result at once, so a
// wrong id there crashes the test rather than failing it.
plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

int Shown(CWnd& dialog) { return int(dialog.GetDlgItemInt(CStemPropDlg::IDC_PAGE_VALUE, nullptr, TRUE)); }

// A stem with the articulation bytes given (index, value).
void Articulate(CStemChunk& stem, std::initializer_list<std::pair<int, int>> bytes) {
  // Begins with a fresh articulation, so an index not listed keeps the constructor's value and
  // nothing carries over from what the stem had.
  CStemArticulation articulation;
  // The cast keeps the bit pattern of bytes above 127: 178 becomes -78 as a signed char, still 128
  // + 50 when read as an unsigned byte.
  for (const auto& [index, value] : bytes) articulation.Set(index, static_cast<signed char>(value));
  stem.SetArticulationDirect(articulation);
}

// gtest builds a new fixture for each test, so a default changed by one test is back at its
// factory value in the next.
class StemPropDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no dialog is created without a
    // display.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  ScopedAmountDefaults defaults;
};

}  // namespace

// The low seven bits of a stored byte are the amount and 128 is the do-not-use flag. Staccato
// shows the amount as it is, so 178 reads as 50 with the flag. Tenuto and accent add 100, so 30
// reads as 130 and 60 as 160. OK has to undo both steps and return the same byte.
TEST_F(StemPropDlgTest, EachPageShowsItsStoredByteAndOkStoresItBack) {
  const struct {
    int mark, byteIndex, stored;
    int kind, shown;
    bool dontUse;
  } cases[] = {
      {CStemArticulation::kStaccato, CStemArticulation::kStaccatoPercent, 178, CStemPropDlg::kStaccato, 50, true},
      {CStemArticulation::kTenuto, CStemArticulation::kTenutoPercent, 30, CStemPropDlg::kTenuto, 130, false},
      {CStemArticulation::kStrongAccent, CStemArticulation::kAccentPercent, 60, CStemPropDlg::kAccent, 160, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CStemChunk stem(1, QVF_QUARTER, 0);
    // The mark's own entry is set to -1, as any nonzero value will do; the third entry of the case
    // only holds the amount. Without the mark, its page would not be the one opened.
    Articulate(stem, {{c.mark, -1}, {c.byteIndex, c.stored}});
    CStemPropDlg dialog;
    // The pointers are set before Create because the pages are chosen and filled while the dialog
    // is being created.
    dialog.m_pStem = &stem;
    dialog.m_pDuration = &stem;
    ASSERT_TRUE(dialog.Create(CStemPropDlg::IDD));
    // Staccato, tenuto and accent pages, then the fermata's.
    ASSERT_EQ(dialog.m_nPageCount, 4);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_TAB)->maximum(), 4);
    // m_nPage is a position in m_pages, while c.kind says which mark a page is for. The lookup
    // goes through the page, so the two numberings need not agree.
    EXPECT_EQ(dialog.m_pages[dialog.m_nPage].kind, c.kind) << "the first page that applies is shown";
    EXPECT_EQ(dialog.m_tab.GetCurSel(), dialog.m_nPage);
    EXPECT_EQ(Shown(dialog), c.shown);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CStemPropDlg::IDC_DONT_USE), c.dontUse ? 1u : 0u);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_PAGE_SLIDER)->isEnabled(), !c.dontUse);
    EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_HALF_BEAM)->isVisible()) << "a quarter has no half beam";
    ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
    EXPECT_EQ(dialog.m_nDialogResult, IDOK);
    // m_result is indexed by kind, not by page position.
    EXPECT_EQ(dialog.m_result[c.kind], c.stored);
    EXPECT_TRUE(dialog.m_bKindEnabled[c.kind]);
    // The fermata has a page although the stem carries no fermata, and that kind must stay off
    // after OK.
    EXPECT_FALSE(dialog.m_bKindEnabled[CStemPropDlg::kFermata]);
    // Destroyed while the stem is still in scope, since the dialog holds plain pointers to it.
    dialog.DestroyWindow();
  }
}

// The slider position is 115 minus the amount, so a stored 40 sits at 75 and the ends 25 and 90
// change places. The page is there with or without a fermata; without one its slider is only
// disabled.
TEST_F(StemPropDlgTest, ARestHasTheFermataPageOnlyAndItsSliderRunsBackwards) {
  for (const bool fermata : {true, false}) {
    SCOPED_TRACE(fermata);
    CRestChunk rest(1, QVF_HALF, 0);
    if (fermata) rest.SetFermataDirect(1);
    // Stored in both passes, so the number shown is 40 even when the rest has no fermata.
    rest.SetFermataValueDirect(40);
    CStemPropDlg dialog;
    // m_pStem is left unset, which is what limits the dialog to the single page.
    dialog.m_pDuration = &rest;
    ASSERT_TRUE(dialog.Create(CStemPropDlg::IDD));
    ASSERT_EQ(dialog.m_nPageCount, 1);
    EXPECT_EQ(dialog.m_pages[0].kind, CStemPropDlg::kFermata);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_TAB)->maximum(), 1);
    EXPECT_EQ(Shown(dialog), 40);
    EXPECT_EQ(dialog.m_slider.GetPos(), 75);
    EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_NOTEHEAD)->isVisible());
    EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_ORNAMENT)->isVisible());
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_PAGE_SLIDER)->isEnabled(), fermata);
    EXPECT_EQ(dialog.m_nDurationIndex, 2);
    if (fermata) {
      const struct {
        int position, shown;
      } ends[] = {{25, 90}, {90, 25}, {60, 55}};
      for (const auto& e : ends) {
        // The last position chosen decides what OK stores: 60 gives 115 - 60 = 55, which is
        // checked after the click.
        ASSERT_TRUE(plat::chooseControlValue(Control(dialog, CStemPropDlg::IDC_PAGE_SLIDER), e.position));
        EXPECT_EQ(Shown(dialog), e.shown) << e.position;
      }
      ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
      EXPECT_EQ(dialog.m_result[CStemPropDlg::kFermata], 55);
    }
    dialog.DestroyWindow();
  }
}

// A turn offers an accidental on both sides, a mordent only above and an inverted mordent only
// below. The half beam choice appears from the eighth on, but stays disabled here because these
// stems have no beam.
TEST_F(StemPropDlgTest, TheNoteAndOrnamentControlsShowWhatTheStemHas) {
  const struct {
    bool note;
    QVF_DURATION value;
    int ornamentMark;  // -1 none
    bool above, below;
    bool halfBeam;
  } cases[] = {
      {true, QVF_HALF, -1, false, false, false},
      {false, QVF_WHOLE, CStemArticulation::kTurn, true, true, false},
      {true, QVF_EIGHTH, CStemArticulation::kMordent, true, false, true},
      {true, QVF_SIXTEENTH, CStemArticulation::kInvertedMordent, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CStemChunk stem(1, c.value, 0);
    // Both accidentals are stored whichever ornament is set, so a hidden control has a value
    // behind it as well.
    if (c.ornamentMark >= 0)
      Articulate(stem, {{c.ornamentMark, -1}, {CStemArticulation::kUpperAccidental, 32},
                        {CStemArticulation::kLowerAccidental, 8}});
    CNoteChunk note(2, 35, QVF_ACCIDENTAL(0));
    CStemPropDlg dialog;
    dialog.m_pStem = &stem;
    dialog.m_pDuration = &stem;
    // A null note is what hides the notehead controls; the stem alone does not bring them up.
    dialog.m_pNote = c.note ? &note : nullptr;
    dialog.m_nNotehead = 2;
    ASSERT_TRUE(dialog.Create(CStemPropDlg::IDD));
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_NOTEHEAD)->isVisible(), c.note);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_ALL_NOTEHEADS)->isVisible(), c.note);
    if (c.note) {
      // The control counts from one and m_nNotehead from zero, so head 2 is value 3.
      EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_NOTEHEAD)->value(), 3) << "the head shown";
      EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_SELECTED_NOTEHEADS)->isEnabled()) << "the note is not selected";
    }
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_ORNAMENT)->isVisible(), c.ornamentMark >= 0);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_ACCID_ABOVE)->isVisible(), c.above);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_ACCID_BELOW)->isVisible(), c.below);
    EXPECT_EQ(Control(dialog, CStemPropDlg::IDC_HALF_BEAM)->isVisible(), c.halfBeam);
    if (c.halfBeam) {
      EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_HALF_BEAM)->isEnabled()) << "no beam";
    }
    if (c.ornamentMark >= 0) {
      // Both indexes are loaded even when only one control is visible: the mordent hides the lower
      // one, yet it still reads 3.
      EXPECT_EQ(dialog.m_nAccidAbove, 2) << "flat";
      EXPECT_EQ(dialog.m_nAccidBelow, 3) << "natural";
    }
    // One case is enough for the picture, and the eighth shows notehead, ornament and half beam
    // controls together.
    if (c.value == QVF_EIGHTH) {
      plat::Window* window = dialog.PlatformWindow();
      ASSERT_NE(window, nullptr);
      dialog.ShowWindow(SW_SHOW);
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      // The window may not be drawn right after ShowWindow, so events are pumped until a capture
      // succeeds with a real width.
      ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
      EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/note-properties-dialog.png", px.data(), w, h,
                                 size_t(w) * 4));
    }
    dialog.DestroyWindow();
  }
  // The accidental's list number and its stored bit are converted both ways: 1 is 128, as 2 is 32
  // and 3 is 8 above. A number or bit outside the list gives 0.
  EXPECT_EQ(CStemPropDlg::NumToAccid(1), 128);
  EXPECT_EQ(CStemPropDlg::NumToAccid(7), 0);
  EXPECT_EQ(CStemPropDlg::AccidToNum(16), 0);
}

// The two dialogs share one stem and one set of defaults, so the second starts with what the first
// left behind: a tenuto default of 30 and the stem's own 10.
TEST_F(StemPropDlgTest, DefaultsAreLoadedResetAtOnceAndStoredOnOk) {
  CStemChunk stem(1, QVF_QUARTER, 0);
  Articulate(stem, {{CStemArticulation::kTenuto, 1}, {CStemArticulation::kTenutoPercent, 10}});
  defaults.Set(1064, 128 | 40);  // tenuto: 140, do not use
  {
    CStemPropDlg dialog;
    dialog.m_pStem = &stem;
    dialog.m_pDuration = &stem;
    ASSERT_TRUE(dialog.Create(CStemPropDlg::IDD));
    ASSERT_EQ(dialog.m_pages[dialog.m_nPage].kind, CStemPropDlg::kTenuto);
    EXPECT_EQ(Shown(dialog), 110);
    ASSERT_TRUE(plat::clickControl(Control(dialog, CStemPropDlg::IDC_DEFAULT)));
    EXPECT_EQ(Shown(dialog), 140);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CStemPropDlg::IDC_DONT_USE), 1u);
    ASSERT_TRUE(plat::clickControl(Control(dialog, CStemPropDlg::IDC_RESET_DEFAULTS)));
    // Read before the dialog closes, which shows that the reset does not wait for OK.
    EXPECT_EQ(defaults.Get(1064), 30) << "reset at once";
    ASSERT_TRUE(plat::clickControl(Control(dialog, IDCANCEL)));
    EXPECT_EQ(defaults.Get(1064), 30) << "Cancel keeps the reset";
    dialog.DestroyWindow();
  }
  {
    // The first dialog showed 140 but was cancelled, so this one opens on the stem's 10 again.
    CStemPropDlg dialog;
    dialog.m_pStem = &stem;
    dialog.m_pDuration = &stem;
    ASSERT_TRUE(dialog.Create(CStemPropDlg::IDD));
    // The click sets the flag and keeps the amount, so the byte becomes 128 | 10 = 138.
    ASSERT_TRUE(plat::clickControl(Control(dialog, CStemPropDlg::IDC_DONT_USE)));
    EXPECT_FALSE(Control(dialog, CStemPropDlg::IDC_PAGE_SLIDER)->isEnabled());
    ASSERT_TRUE(plat::clickControl(Control(dialog, CStemPropDlg::IDC_SET_DEFAULT)));
    ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
    EXPECT_EQ(dialog.m_result[CStemPropDlg::kTenuto], 128 | 10);
    EXPECT_EQ(dialog.GetBoolValue(CStemPropDlg::kTenuto, 2), 1);
    EXPECT_EQ(dialog.GetBoolValue(CStemPropDlg::kFermata, 2), 0);
    // The default takes the whole byte with its flag, not just the amount.
    EXPECT_EQ(defaults.Get(1064), 128 | 10);
    EXPECT_EQ(defaults.Get(1066), 50) << "the fermata page was not kept";
    dialog.DestroyWindow();
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
