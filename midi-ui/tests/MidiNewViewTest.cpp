// The view chooser: which tracks each kind of window lists (tempo tracks
// only for the first part, and for the piano roll only while the model is
// not split), switching the kind going back to the first eligible track,
// and the overview listing parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiNewView.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A framework document over the fixture's model.
class ChooserDocument : public CDocument, public TestMidiDocument {};

class MidiNewViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    doc.m_pMidi = &f.midi;
    // Two parts: the fixture's with a second track, and one more.
    f.part->AppendTrack(new CMidiTrack(f.midi.GenID(), f.part, false));
    second = f.midi.InsertNewPart(1);
    second->AppendTrack(new CMidiTrack(f.midi.GenID(), second, false));
  }
  std::vector<CMidiTrack*> Listed(CMidiNewView& chooser) {
    std::vector<CMidiTrack*> tracks;
    for (int i = 0; i < chooser.m_Tracks.GetCount(); ++i)
      tracks.push_back(static_cast<CMidiTrack*>(chooser.m_Tracks.GetItemDataPtr(i)));
    return tracks;
  }
  void Choose(CMidiNewView& chooser, int type) {
    chooser.m_ViewType.SetCurSel(type);
    chooser.OnSelchangeComboViewType();
  }
  MidiFixture f{1};
  ChooserDocument doc;
  CMidiPart* second = nullptr;
};

}  // namespace

TEST_F(MidiNewViewTest, ListsTempoTracksOnlyWhereTheyCanBeShown) {
  CMidiNewView chooser(&doc, nullptr);
  ASSERT_TRUE(chooser.Create(CMidiNewView::IDD));
  CMidiTrack* tempo1 = f.part->GetTrack(0);
  CMidiTrack* notes1 = f.part->GetTrack(1);
  CMidiTrack* tempo2 = second->GetTrack(0);
  CMidiTrack* notes2 = second->GetTrack(1);
  ASSERT_TRUE(tempo1->IsTempoTrack());
  ASSERT_TRUE(f.midi.IsSplitDone());
  struct Case {
    int type;
    bool split;
    std::vector<CMidiTrack*> listed;
    CMidiTrack* chosen;
  } cases[] = {
      {MIDI_VIEW_PIANO_ROLL, true, {notes1, notes2}, notes1},
      {MIDI_VIEW_PIANO_ROLL, false, {tempo1, notes1, notes2}, notes1},
      {MIDI_VIEW_EVENT_LIST, true, {tempo1, notes1, notes2}, tempo1},
      {MIDI_VIEW_KARAOKE, true, {tempo1, notes1, notes2}, tempo1},
  };
  for (const Case& c : cases) {
    f.midi.SetSplitDone(c.split);
    Choose(chooser, c.type);
    EXPECT_EQ(Listed(chooser), c.listed) << c.type << " split " << c.split;
    EXPECT_EQ(chooser.m_pTrack, c.chosen) << c.type;
    EXPECT_EQ(chooser.m_Tracks.IsWindowEnabled() != FALSE, c.type != MIDI_VIEW_KARAOKE);
  }
  (void)tempo2;
  // The overview lists parts by their first track.
  Choose(chooser, MIDI_VIEW_OVERVIEW);
  EXPECT_EQ(Listed(chooser), (std::vector<CMidiTrack*>{tempo1, tempo2}));
  chooser.m_Tracks.SetCurSel(1);
  chooser.UpdateSelected();
  EXPECT_EQ(chooser.m_pTrack, tempo2);
  chooser.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
