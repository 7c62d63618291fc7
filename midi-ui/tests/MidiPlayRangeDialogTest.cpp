// The play-range window: the range it shows and stores in the MIDI model,
// the buttons, Space in the bar fields, following another model and
// closing. Its picture goes to play-range-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi-ui/CMidiPlayRangeDialog.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression runs the folder call while static objects are initialised, before a fixture
// opens the display or creates a dialog, and the bool exists only to carry that call.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A document that counts the transport calls the window makes; play starts
// the model's playback flag as the real document would.
class TransportDocument : public TestMidiDocument {
 public:
  // Both overrides only count and do not call the base class, so a test can tell from the two
  // numbers which transport calls a button or key caused.
  void RewindPlayback() override { ++rewinds; }
  void TogglePlayback() override { ++plays; }
  int rewinds = 0;
  int plays = 0;
};

// A model of `bars` bars with its play range stored as given.
struct RangeModel {
  // The order matters: the document points to the model before CreateMidi receives the document,
  // and the part must exist before bars are added to it. Each pass adds one bar, so RangeModel(8)
  // reports 8 from GetMaxNumSystems.
  explicit RangeModel(int bars) {
    document.m_pMidi = &midi;
    midi.CreateMidi(&document);
    CMidiPart* part = midi.InsertNewPart(0);
    for (int i = 0; i < bars; ++i) part->AppendNewSystem(true);
  }
  // The model is emptied here while the document it was created with is still alive; afterwards
  // the members go in reverse order, midi before document.
  ~RangeModel() { midi.ClearMidi(); }
  TransportDocument document;
  CMidi midi;
};

class MidiPlayRangeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // Alerts left from an earlier test would upset the exact count taken in the test of refused
    // ranges.
    plat::HeadlessAlerts::Reset();
  }
  void TearDown() override {
    // The window is a single instance that outlives a test body, so one left open, also by a
    // failed assertion, would be handed to the next test. After a skipped SetUp there is none and
    // nothing happens.
    if (CMidiPlayRangeDialog* open = CMidiPlayRangeDialog::GetInstance()) open->OnClose();
  }
  static plat::View* Control(CMidiPlayRangeDialog* dialog, int id) {
    CWnd* item = dialog->GetDlgItem(id);
    return item == nullptr ? nullptr : item->PlatformView();
  }
  // The id must belong to an existing control: the null that Control gives for an unknown one is
  // not checked here, while Click checks it.
  static std::string Text(CMidiPlayRangeDialog* dialog, int id) { return Control(dialog, id)->text(); }
  static void Type(CMidiPlayRangeDialog* dialog, int id, const char* text) {
    dialog->GetDlgItem(id)->SetWindowText(text);
  }
  // A failed ASSERT returns from this helper only, so the calling test goes on and its next
  // expectations fail as well.
  static void Click(CMidiPlayRangeDialog* dialog, int id) {
    plat::View* button = Control(dialog, id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(plat::clickControl(button));
  }
};

TEST_F(MidiPlayRangeDialogTest, ShowsAndStoresTheRangeAndPlays) {
  RangeModel model(8);
  ASSERT_EQ(model.midi.GetMaxNumSystems(), 8);
  CMidiPlayRangeDialog* dialog = CMidiPlayRangeDialog::Open(&model.midi);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), dialog);
  // The whole piece: 1 to the last bar.
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_FROM), "1");
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_TO), "8");

  Type(dialog, CMidiPlayRangeDialog::IDC_FROM, "3");
  Type(dialog, CMidiPlayRangeDialog::IDC_TO, "5");
  Click(dialog, IDOK);
  // The fields count bars from 1 and the model from 0, so "3" to "5" is stored as 2 to 4.
  EXPECT_EQ(model.midi.GetFirstPlayBar(), 2);
  EXPECT_EQ(model.midi.GetLastPlayBar(), 4);
  EXPECT_FALSE(model.midi.IsPlayAll());
  EXPECT_EQ(model.document.rewinds, 1);
  EXPECT_EQ(model.document.plays, 1);
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), dialog);  // play keeps the window open

  // To the end and from the beginning only fill the fields; applying them
  // gives the whole piece again, with the loop.
  Click(dialog, CMidiPlayRangeDialog::IDC_FROM_BEGINNING);
  Click(dialog, CMidiPlayRangeDialog::IDC_TO_END);
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_FROM), "1");
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_TO), "8");
  // The stored range is still 2 to 4 here although the fields read 1 to 8, which shows that the
  // two buttons leave the model alone.
  EXPECT_FALSE(model.midi.IsPlayAll());
  Click(dialog, CMidiPlayRangeDialog::IDC_LOOP);
  Click(dialog, CMidiPlayRangeDialog::IDC_CLOSE);
  // Closing applies the fields too: 1 to 8 covers all 8 bars and so turns play-all on. It rewinds
  // a second time but, unlike OK, does not toggle playback.
  EXPECT_TRUE(model.midi.IsPlayAll());
  EXPECT_TRUE(model.midi.IsLoop());
  EXPECT_EQ(model.document.rewinds, 2);
  EXPECT_EQ(model.document.plays, 1);
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);

  // Opened again, the stored range shows; Cancel restores the whole piece
  // without the loop.
  model.midi.SetPlayRange(1, 6);
  // With play-all off the window shows the stored bars, 1 and 6 appearing as "2" and "7". The loop
  // is still on from the Close above.
  model.midi.SetPlayAll(false);
  dialog = CMidiPlayRangeDialog::Open(&model.midi);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_FROM), "2");
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_TO), "7");
  EXPECT_EQ(Control(dialog, CMidiPlayRangeDialog::IDC_LOOP)->value(), 1);
  Click(dialog, CMidiPlayRangeDialog::IDC_CANCEL_RANGE);
  EXPECT_TRUE(model.midi.IsPlayAll());
  EXPECT_FALSE(model.midi.IsLoop());
  // Cancel resets the stored bars as well as the flags: 0 to 7 is the whole of an 8-bar piece.
  EXPECT_EQ(model.midi.GetFirstPlayBar(), 0);
  EXPECT_EQ(model.midi.GetLastPlayBar(), 7);
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
}

TEST_F(MidiPlayRangeDialogTest, BarsOutsideThePieceAreRefused) {
  RangeModel model(8);
  CMidiPlayRangeDialog* dialog = CMidiPlayRangeDialog::Open(&model.midi);
  ASSERT_NE(dialog, nullptr);
  const struct {
    const char* from;
    // With 8 bars these are a start before bar 1, a start past the end, an end before its start,
    // and an end past bar 8 with a valid start.
    const char* to;
  } kBad[] = {{"0", "4"}, {"9", "9"}, {"5", "4"}, {"2", "9"}};
  for (const auto& bad : kBad) {
    SCOPED_TRACE(std::string(bad.from) + " to " + bad.to);
    Type(dialog, CMidiPlayRangeDialog::IDC_FROM, bad.from);
    Type(dialog, CMidiPlayRangeDialog::IDC_TO, bad.to);
    Click(dialog, IDOK);
    // A new model plays everything, so play-all still being on shows that the refused pair did not
    // replace the range.
    EXPECT_TRUE(model.midi.IsPlayAll());
    EXPECT_EQ(model.document.rewinds, 0);
    EXPECT_EQ(model.document.plays, 0);
    // One alert is expected on every pass without a reset in between, so taking the list must also
    // empty it.
    EXPECT_EQ(plat::HeadlessAlerts::TakeShown().size(), 1u);  // the range message
  }
}

TEST_F(MidiPlayRangeDialogTest, SpaceInABarFieldPlays) {
  RangeModel model(8);
  CMidiPlayRangeDialog* dialog = CMidiPlayRangeDialog::Open(&model.midi);
  ASSERT_NE(dialog, nullptr);
  plat::Window* window = dialog->PlatformWindow();
  ASSERT_NE(window, nullptr);
  // The window has to be on screen before the focus and key steps below can work.
  ASSERT_TRUE(test_support::pumpUntilShown(window->contentView()));
  Type(dialog, CMidiPlayRangeDialog::IDC_TO, "6");
  for (int id : {CMidiPlayRangeDialog::IDC_FROM, CMidiPlayRangeDialog::IDC_TO}) {
    SCOPED_TRACE(id);
    // The count is read anew on each pass, so the wait below looks for exactly one more play
    // whatever the earlier field added.
    const int plays = model.document.plays;
    plat::View* field = Control(dialog, id);
    ASSERT_TRUE(window->setKeyboardFocus(field, 1));
    ASSERT_TRUE(test_support::pumpUntil([&] { return window->keyboardFocus() == field; }));
    const std::string before = field->text();
    ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeySpace, true));
    plat::synthesizeKey(window, plat::kKeySpace, false);
    ASSERT_TRUE(test_support::pumpUntil([&] { return model.document.plays == plays + 1; }));
    EXPECT_EQ(field->text(), before);  // no space typed
    // Space applies the fields as OK does: the "6" typed before the loop arrives in the model as
    // bar 5.
    EXPECT_EQ(model.midi.GetLastPlayBar(), 5);
    // A digit still reaches the field.
    plat::synthesizeKey(window, plat::kKeyA + 19, true);  // the "2" key
    plat::synthesizeKey(window, plat::kKeyA + 19, false);
    EXPECT_TRUE(test_support::pumpUntil([&] { return field->text() != before; }));
    // The digit has changed the field, and a start such as 12 would be refused in an 8-bar piece.
    // Without this reset, Space in the second field might never play.
    Type(dialog, id, id == CMidiPlayRangeDialog::IDC_FROM ? "1" : "6");
  }

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // A capture can fail until the view has been drawn, so it is retried while events are pumped.
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/play-range-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
}

TEST_F(MidiPlayRangeDialogTest, FollowsTheActiveModelAndClosesWithoutOne) {
  RangeModel first(8);
  RangeModel second(3);
  second.midi.SetPlayRange(1, 2);
  second.midi.SetPlayAll(false);
  CMidiPlayRangeDialog* dialog = CMidiPlayRangeDialog::Open(&first.midi);
  ASSERT_NE(dialog, nullptr);
  // Opening for another model reuses the window and refills it: the second model's stored 1 to 2
  // shows as "2" to "3", and the upper limit drops from 8 to 3 bars.
  EXPECT_EQ(CMidiPlayRangeDialog::Open(&second.midi), dialog);
  EXPECT_EQ(dialog->GetMidi(), &second.midi);
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_FROM), "2");
  EXPECT_EQ(Text(dialog, CMidiPlayRangeDialog::IDC_TO), "3");
  EXPECT_EQ(dialog->m_nMax, 3);
  // A null model closes an open window, and Open with null afterwards creates none.
  dialog->UpdateMidi(nullptr);
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
  EXPECT_EQ(CMidiPlayRangeDialog::Open(nullptr), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
