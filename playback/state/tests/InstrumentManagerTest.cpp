// The instrument manager over one enabled device with the default bank
// (channel 9 plays drums): which strategy the counts of used instruments
// and instruments with notes choose and the channels each gives, realizing
// and freeing shared channels, live values that every instrument of a
// channel follows, and moving an instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/tests/PlaybackFixture.h"
#include "score-base/midi-link/CMidiInstrument.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct HeardConsole : IPlaybackConsole {
  std::vector<long> codes;
  void OnUpdateData(IScoreDocument*, long code) override { codes.push_back(code); }
  void OnPeriod(CMidi*) override {}
};

class InstrumentManagerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    model = std::make_unique<MidiFixture>();
    list = std::make_unique<CInstrumentList>(&model->document);
    model->document.m_pInstruments = list.get();
    std::vector<CMidiOutDev> outputs{CMidiOutDev(-1), CMidiOutDev(0)};
    manager = std::make_unique<CMidiInstrumentManager>(outputs, std::vector<CMidiInpDev>{}, 1, 0);
    PlaybackPeers::AddConsole(&console);
  }
  void TearDown() override {
    PlaybackPeers::RemoveConsole(&console);
    manager.reset();
    model->midi.ClearMidi();
    list.reset();
    model.reset();
    PlaybackTest::TearDown();
  }
  // used instruments, the first `withNotes` of them with notes; program =
  // index.
  std::vector<CMidiInstrument*> Make(int used, int withNotes) {
    std::vector<CMidiInstrument*> out;
    for (int i = 0; i < used; ++i) {
      CMidiInstrument* instrument = list->MakeInstrument();
      instrument->SetBasicInstrument(static_cast<unsigned char>(i));
      instrument->SetTransposition(0);
      instrument->SetUseCount(1);
      instrument->SetNoteUseCount(i < withNotes ? 1 : 0);
      out.push_back(instrument);
    }
    return out;
  }
  static std::vector<int> Channels(const std::vector<CMidiInstrument*>& instruments) {
    std::vector<int> out;
    for (const CMidiInstrument* i : instruments) out.push_back(i->GetChannel());
    return out;
  }

  std::unique_ptr<MidiFixture> model;
  std::unique_ptr<CInstrumentList> list;
  std::unique_ptr<CMidiInstrumentManager> manager;
  HeardConsole console;
};

}  // namespace

TEST_F(InstrumentManagerTest, TheCountsOfUsedInstrumentsAndInstrumentsWithNotesChooseTheStrategy) {
  struct Case {
    const char* name;
    int used, withNotes;
    bool ok;
    std::vector<int> channels;
  };
  const std::vector<Case> cases{
      // Normal: one channel each, the drum channel 9 left out.
      {"15 used", 15, 15, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}},
      // With notes: 14 own channels, the two without notes share the next.
      {"16 used, 14 with notes", 16, 14, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 15}},
      // Merge: 15 programs fit; the one without notes wraps to channel 0.
      {"16 used, 15 with notes", 16, 15, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0}},
      // Merge: 16 programs do not fit; the last keeps its channel.
      {"16 used, 16 with notes", 16, 16, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CMidiInstrument*> instruments = Make(c.used, c.withNotes);
    EXPECT_EQ(manager->AssignInstrumentsForMidi(&model->midi), c.ok);
    EXPECT_EQ(Channels(instruments), c.channels);
    for (CMidiInstrument* i : instruments) {  // out of the next case
      i->SetUseCount(0);
      i->SetNoteUseCount(0);
    }
  }
}

TEST_F(InstrumentManagerTest, MergingSharesAChannelByProgramAndThenIgnoresTransposition) {
  // Thirteen instruments with programs 0 .. 12 take channels 0 .. 8 and
  // 10 .. 13; two more of program 20 differ only in transposition.
  std::vector<CMidiInstrument*> instruments = Make(13, 13);
  for (int t : {0, 5}) {
    CMidiInstrument* i = list->MakeInstrument();
    i->SetBasicInstrument(20);
    i->SetTransposition(t);
    i->SetUseCount(1);
    i->SetNoteUseCount(1);
    instruments.push_back(i);
  }
  // Two locked instruments on channels 14 and 15 leave a budget of 13.
  for (int c : {14, 15}) {
    CMidiInstrument* i = list->MakeInstrument();
    i->SetLock(true);
    i->SetChannel(static_cast<unsigned char>(c));
    i->SetUseCount(1);
    i->SetNoteUseCount(1);
  }
  ASSERT_FALSE(manager->AssignInstrumentsMerge(&model->midi));  // 14 programs, 13 channels
  // With program 12 gone, 13 keys remain once transposition is ignored.
  instruments[12]->SetNoteUseCount(0);
  instruments[12]->SetUseCount(0);
  EXPECT_TRUE(manager->AssignInstrumentsMerge(&model->midi));
  EXPECT_EQ(instruments[13]->GetChannel(), 13);
  EXPECT_EQ(instruments[14]->GetChannel(), 13);
}

TEST_F(InstrumentManagerTest, AChannelIsFreedWhenItsLastRealizedInstrumentGoes) {
  std::vector<CMidiInstrument*> instruments = Make(2, 2);
  CMidiChannelRecord& record = manager->GetOutputDevices()[0].m_channels[3];
  manager->SetChannelInstrument(0, 3, instruments[0]);
  manager->SetChannelInstrument(0, 3, instruments[1]);
  // Realizing again counts; it takes as many releases.
  EXPECT_TRUE(manager->RealizeInstrument(instruments[0]));
  manager->UnrealizeInstrument(instruments[0]);
  EXPECT_TRUE(manager->IsInstrumentRealized(instruments[0]));
  manager->UnrealizeInstrument(instruments[0]);
  EXPECT_FALSE(manager->IsInstrumentRealized(instruments[0]));
  EXPECT_NE(record.m_program, 255);
  manager->UnrealizeInstrument(instruments[1]);
  EXPECT_EQ(record.m_program, 255);
}

TEST_F(InstrumentManagerTest, ALiveVolumeReachesEveryInstrumentOnTheChannelOnlyWhenRealized) {
  std::vector<CMidiInstrument*> instruments = Make(3, 3);
  manager->UpdateVolume(90, instruments[2]);
  EXPECT_TRUE(console.codes.empty());
  manager->SetChannelInstrument(0, 4, instruments[0]);
  manager->SetChannelInstrument(0, 4, instruments[1]);
  manager->SetChannelInstrument(0, 5, instruments[2]);
  console.codes.clear();
  manager->UpdateVolume(90, instruments[0]);
  EXPECT_EQ(instruments[1]->GetVolume(), 90);
  EXPECT_NE(instruments[2]->GetVolume(), 90);
  EXPECT_EQ(console.codes, (std::vector<long>{INSTRUMENT_UPDATE_VOLUME}));
}

TEST_F(InstrumentManagerTest, MovingAnInstrumentTakesTheDrumFlagOfItsNewChannel) {
  std::vector<CMidiInstrument*> instruments = Make(1, 1);
  EXPECT_FALSE(manager->ChangeInstrumentDevChan(instruments[0], 2, 0));   // no such device
  EXPECT_FALSE(manager->ChangeInstrumentDevChan(instruments[0], 0, 16));  // no such channel
  EXPECT_FALSE(manager->ChangeInstrumentDevChan(nullptr, 0, 0));
  manager->SetChannelInstrument(0, 2, instruments[0]);
  ASSERT_TRUE(manager->ChangeInstrumentDevChan(instruments[0], 1, 9));
  EXPECT_TRUE(instruments[0]->GetPercussion());
  EXPECT_EQ(instruments[0]->GetDevice(), 1);
  ASSERT_EQ(manager->GetChannelTable().size(), 1u);
  EXPECT_EQ(manager->GetChannelTable().begin()->first, CMidiInstrumentManager::DevChan(1, 9));
}

TEST_F(InstrumentManagerTest, PlaybackRealizesTheInstrumentsBeforeTheirNotesAndFreesThemAtTheEnd) {
  auto* track = new CMidiTrack(model->midi.GenID(), model->part, false);
  model->part->AppendTrack(track);
  model->part->AppendNewSystem(true);
  CMidiInstrument* violin = list->MakeInstrument();
  violin->SetBasicInstrument(40);
  violin->SetLock(true);
  violin->SetChannel(2);
  auto* note = new CMidiNote(model->midi.GenID(), 67, 90, 0, 120);
  model->Bar(0)->GetMeasureByTrack(track)->InsertEvent(note);
  note->SetInstrument(violin);
  model->midi.UpdateDefaultTempoEvent();
  model->midi.StartPlayback();
  ASSERT_TRUE(playback->IsPlaying());
  EXPECT_TRUE(manager->IsInstrumentRealized(violin));
  std::vector<DWORD> words;
  for (DWORD w : Internal()) words.push_back(w);
  for (const Sounded& s : Run(5000)) words.push_back(s.word);
  auto program = std::find(words.begin(), words.end(), DWORD(0xC2 | 40 << 8));
  auto on = std::find(words.begin(), words.end(), DWORD(0x92 | 67 << 8 | 90 << 16));
  ASSERT_NE(program, words.end());
  ASSERT_NE(on, words.end());
  EXPECT_LT(program, on);
  EXPECT_FALSE(playback->IsPlaying());
  EXPECT_FALSE(manager->IsInstrumentRealized(violin));
  EXPECT_EQ(manager->GetOutputDevices()[0].m_channels[2].m_program, 255);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
