// Recording a drum style pattern: the dialog's lists, the bar range kept
// within the bars there are, and the pattern file written from the chosen
// track's percussion notes. The dialog's picture goes to
// drum-pattern-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/EventPump.h"
#include "midi-ui/CDrumTrackCreateDialog.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// HOME points at a fresh folder while it lives, so that patterns are
// written into "<home>/Library/Orkenna/Style".
class PatternHome {
 public:
  PatternHome() {
    char pattern[] = "/tmp/drum-dialog-XXXXXX";
    m_home = mkdtemp(pattern);
    const char* old = getenv("HOME");
    m_old = old == nullptr ? "" : old;
    setenv("HOME", m_home.c_str(), 1);
  }
  ~PatternHome() {
    setenv("HOME", m_old.c_str(), 1);
    fs::remove_all(m_home);
  }
  std::string Pattern(const std::string& name) const { return m_home + "/Library/Orkenna/Style/" + name + ".qzd"; }

 private:
  std::string m_home;
  std::string m_old;
};

// A part of four 4/4 bars (division 120) with a drum track: in the second
// bar a kick on beat 1 and a snare on beat 3, and a piano note between them
// that is no percussion; a kick in the fourth bar.
struct DrumScore {
  DrumScore() : list(&document) {
    document.m_pMidi = &midi;
    document.m_pInstruments = &list;
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    drums = new CMidiTrack(midi.GenID(), part, false);
    part->AppendTrack(drums);
    for (int i = 0; i < 4; ++i) part->AppendNewSystem(true);
    kit = list.GetPercussionInstrument();
    piano = list.MakeInstrument();
    Note(1, 0, 36, 100, kit);
    Note(1, 120, 60, 80, piano);
    Note(1, 240, 38, 90, kit);
    Note(3, 0, 36, 70, kit);
  }
  ~DrumScore() { midi.ClearMidi(); }
  void Note(int bar, long time, int key, int velocity, CMidiInstrument* instrument) {
    auto* note = new CMidiNote(midi.GenID(), key, velocity, time, 60);
    part->GetSystem(static_cast<unsigned int>(bar))->GetMeasureByTrack(drums)->InsertEvent(note);
    note->SetInstrument(instrument);
  }

  TestMidiDocument document;
  CInstrumentList list;
  CMidi midi;
  CMidiPart* part = nullptr;
  CMidiTrack* drums = nullptr;
  CMidiInstrument* kit = nullptr;
  CMidiInstrument* piano = nullptr;
};

class DrumTrackCreateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  std::vector<std::string> Items(CComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      items.push_back(text.GetString());
    }
    return items;
  }
  void Type(CDialog& dialog, int id, const char* text) { dialog.GetDlgItem(id)->SetWindowText(text); }
};

TEST_F(DrumTrackCreateDialogTest, ListsTheTracksAndStylesAndKeepsTheBarsInRange) {
  PatternHome home;
  DrumScore score;
  CDrumTrackCreateDialog dialog(&score.midi);
  dialog.m_nStyle = 23;
  ASSERT_TRUE(dialog.Create(CDrumTrackCreateDialog::IDD));

  std::vector<std::string> tracks = Items(dialog.m_TrackCombo);
  ASSERT_EQ(tracks.size(), 3u);  // the tempo track, the drums, all tracks
  CString all;
  all.LoadString(61478);
  EXPECT_EQ(tracks.back(), all.GetString());
  EXPECT_EQ(dialog.m_TrackCombo.GetCurSel(), 2);
  std::vector<std::string> styles = Items(dialog.m_StyleCombo);
  ASSERT_EQ(styles.size(), 24u);
  EXPECT_EQ(styles.front(), "Rock");
  EXPECT_EQ(dialog.m_StyleCombo.GetCurSel(), 23);

  // A first bar past the end is the last bar; a length of 0 is 1; a range
  // past the end ends with the last bar.
  Type(dialog, CDrumTrackCreateDialog::IDC_BEGMEASURE, "9");
  Type(dialog, CDrumTrackCreateDialog::IDC_LENGTH, "0");
  dialog.RecalculateMaximums();
  EXPECT_EQ(dialog.m_nBegMeasure, 4u);
  EXPECT_EQ(dialog.m_nLength, 1u);
  Type(dialog, CDrumTrackCreateDialog::IDC_BEGMEASURE, "2");
  Type(dialog, CDrumTrackCreateDialog::IDC_LENGTH, "7");
  dialog.RecalculateMaximums();
  EXPECT_EQ(dialog.m_nBegMeasure, 2u);
  EXPECT_EQ(dialog.m_nLength, 3u);
  int lower = 0, upper = 0;
  dialog.m_LengthSpin.GetRange32(lower, upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 3);

  Type(dialog, CDrumTrackCreateDialog::IDC_NAME, "Backbeat");
  dialog.ShowWindow(SW_SHOW);
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/drum-pattern-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  dialog.DestroyWindow();
}

TEST_F(DrumTrackCreateDialogTest, OKWritesThePercussionNotesOfTheChosenBars) {
  PatternHome home;
  DrumScore score;
  CDrumTrackCreateDialog dialog(&score.midi);
  ASSERT_TRUE(dialog.Create(CDrumTrackCreateDialog::IDD));
  dialog.m_StyleCombo.SetCurSel(16);
  dialog.m_TrackCombo.SetCurSel(1);  // the drum track
  Type(dialog, CDrumTrackCreateDialog::IDC_BEGMEASURE, "2");
  Type(dialog, CDrumTrackCreateDialog::IDC_LENGTH, "2");
  Type(dialog, CDrumTrackCreateDialog::IDC_NAME, "Backbeat");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(fs::exists(home.Pattern("Backbeat")));
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);

  CDrumData pattern;
  ASSERT_TRUE(pattern.Load(CString("Backbeat")));
  EXPECT_EQ(pattern.GetStyle(), 16);
  EXPECT_EQ(pattern.GetBeats(), 4);
  EXPECT_EQ(pattern.GetBars(), 2);
  // The kick on beat 1 and the snare on beat 3 of the pattern's first bar;
  // the piano note and the kick of the fourth bar stay out.
  ASSERT_EQ(pattern.GetEvents().size(), 2u);
  const CDrumEvent& kick = pattern.GetEvents().front();
  const CDrumEvent& snare = pattern.GetEvents().back();
  EXPECT_EQ(kick.m_nBar, 0);
  EXPECT_EQ(kick.m_nBeat, 0);
  EXPECT_EQ(kick.m_nKey, 36);
  EXPECT_EQ(kick.m_nVelocity, 100);
  EXPECT_EQ(kick.m_nDuration, 500);  // 60 ticks of a 120-tick beat
  EXPECT_EQ(snare.m_nBeat, 2);
  EXPECT_EQ(snare.m_nKey, 38);

  // All tracks over the first bar find no percussion note.
  CDrumTrackCreateDialog empty(&score.midi);
  ASSERT_TRUE(empty.Create(CDrumTrackCreateDialog::IDD));
  Type(empty, CDrumTrackCreateDialog::IDC_BEGMEASURE, "1");
  Type(empty, CDrumTrackCreateDialog::IDC_LENGTH, "1");
  empty.RecalculateMaximums();
  CDrumData nothing;
  EXPECT_FALSE(empty.RecordPattern(nothing));
  // Over all four bars all tracks give the three kit notes.
  Type(empty, CDrumTrackCreateDialog::IDC_LENGTH, "4");
  empty.RecalculateMaximums();
  CDrumData whole;
  EXPECT_TRUE(empty.RecordPattern(whole));
  EXPECT_EQ(whole.GetEvents().size(), 3u);
  EXPECT_EQ(whole.GetEvents().back().m_nBar, 3);
  empty.DestroyWindow();
  dialog.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
