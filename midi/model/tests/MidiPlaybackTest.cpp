// The root's side of playback: it makes its state through the playback
// subsystem, hands it to the playback window, and stops playback before the
// model changes under it, but never a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-base/midi-link/CScoreSyncObject.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class FakePlayback;

class FakeState : public IMidiState {
 public:
  explicit FakeState(FakePlayback* owner) : m_pOwner(owner) {}
  bool IsStarted() const override { return m_bStarted; }
  bool IsAtStart() const override { return m_bAtStart; }
  bool IsShuttle() const override { return m_bShuttle; }
  void SetShuttle(bool shuttle) override { m_bShuttle = shuttle; }
  void Reset() override;
  void CreatePlayState() override { m_bPlayState = true; }
  void CreateRecState() override { m_bRecState = true; }
  void TrackInserted(CMidiTrack*) override;
  void TrackRemoved(CMidiTrack*) override;
  void EventRemoved(CMidiTrackEvent* event) override {
    m_Removed.push_back(event->GetID());
    if (event->GetMeasure() != nullptr) ++m_nRemovedInAMeasure;
  }
  void Detach(CMidi*) override;

  FakePlayback* m_pOwner;
  std::vector<unsigned int> m_Removed;  // the identifiers of the events heard leaving
  int m_nRemovedInAMeasure = 0;
  bool m_bStarted = false;
  bool m_bAtStart = true;
  bool m_bShuttle = false;
  bool m_bPlayState = false;
  bool m_bRecState = false;
};

// The playback window: plays one state at a time and logs what it is told.
class FakePlayback : public IMidiPlayback {
 public:
  IMidiState* CreateState(CMidi*) override { return new FakeState(this); }
  IMidiState* GetState() const override { return m_pState; }
  void SetState(IMidiState* state) override { m_pState = static_cast<FakeState*>(state); }
  void Start() override {
    m_Log.push_back("start");
    m_pState->m_bStarted = true;
    m_pState->m_bAtStart = false;
  }
  void StartRec(RecordingType) override {
    m_Log.push_back("record");
    m_bRecording = true;
    m_pState->m_bStarted = true;
  }
  void Stop() override {
    m_Log.push_back("stop");
    if (m_pState != nullptr) m_pState->m_bStarted = false;
    m_bRecording = false;
  }
  bool IsRecording() const override { return m_bRecording; }

  FakeState* m_pState = nullptr;
  bool m_bRecording = false;
  std::vector<std::string> m_Log;
};

void FakeState::Reset() {
  m_bAtStart = true;
  m_pOwner->m_Log.push_back("reset");
}
void FakeState::TrackInserted(CMidiTrack*) { m_pOwner->m_Log.push_back("track in"); }
void FakeState::TrackRemoved(CMidiTrack*) { m_pOwner->m_Log.push_back("track out"); }
void FakeState::Detach(CMidi*) {
  if (m_pOwner->m_pState != this) delete this;
}

// Installs the fake for one test.
struct PlaybackFixture : MidiFixture {
  PlaybackFixture() : MidiFixture(2) { CMidi::SetPlayback(&playback); }
  ~PlaybackFixture() {
    midi.RemoveState();
    CMidi::SetPlayback(nullptr);
    delete playback.m_pState;
  }
  FakePlayback playback;
};

}  // namespace

TEST(MidiPlayback, WithoutThePlaybackSubsystemNothingPlays) {
  MidiFixture f(1);
  EXPECT_EQ(f.midi.CreateState(false), nullptr);
  f.midi.StartPlayback();
  EXPECT_FALSE(f.midi.IsPlaying());
  f.midi.StopPlayback();
  EXPECT_FALSE(f.midi.IsPaused());
}

TEST(MidiPlayback, PlayingPausingAndStoppingThroughTheWindow) {
  PlaybackFixture f;
  f.midi.StartShuttlePlayback();
  ASSERT_NE(f.midi.GetState(), nullptr);
  EXPECT_EQ(f.playback.GetState(), f.midi.GetState());
  EXPECT_TRUE(f.midi.IsPlaying());
  EXPECT_TRUE(f.midi.IsShuttle());
  EXPECT_FALSE(f.midi.IsRecording());

  f.midi.PausePlayback();
  EXPECT_FALSE(f.midi.IsPlaying());
  EXPECT_TRUE(f.midi.IsPaused());

  f.midi.StopPlayback();
  EXPECT_FALSE(f.midi.IsPaused());
  EXPECT_EQ(f.playback.m_Log, (std::vector<std::string>{"start", "stop", "stop", "reset"}));
}

TEST(MidiPlayback, ModelChangesStopPlaybackButNotARecording) {
  PlaybackFixture f;
  f.midi.StartPlayback();
  f.playback.m_Log.clear();
  f.part->AppendTrack(new CMidiTrack(f.midi.GenID(), f.part, false));
  EXPECT_FALSE(f.midi.IsPlaying());
  EXPECT_EQ(f.playback.m_Log, (std::vector<std::string>{"stop", "reset", "track in"}));

  f.midi.StartRecording(0);
  EXPECT_TRUE(static_cast<FakeState*>(f.midi.GetState())->m_bRecState);
  EXPECT_TRUE(f.midi.IsRecording());
  f.playback.m_Log.clear();
  f.part->AppendNewSystem(true);
  EXPECT_TRUE(f.midi.IsPlaying());
  EXPECT_EQ(f.playback.m_Log, std::vector<std::string>{});
}

TEST(MidiPlayback, AnotherModelsStateIsStoppedBeforeTheWindowTakesThisOne) {
  PlaybackFixture f;
  MidiFixture other(1);
  other.midi.StartPlayback();
  IMidiState* otherState = other.midi.GetState();
  f.midi.StartPlayback();
  EXPECT_FALSE(otherState->IsStarted());
  EXPECT_EQ(f.playback.GetState(), f.midi.GetState());
  other.midi.RemoveState();  // not held by the window: deleted
}

// A track destroyed whole deletes most of its events without their own
// removal calls: the playback state must still hear of each event once,
// already out of its measure, and the score objects that name the events or
// that the events name must be left unlinked (ASan sees them touched later).
TEST(MidiPlayback, ATrackDestroyedWholeTellsTheStateOfEachEventAndUnlinksTheScoresObjects) {
  CScoreSyncObject bendTwin, noteReferrer, namedByControl, programTwin;
  PlaybackFixture f;
  auto* state = static_cast<FakeState*>(f.midi.CreateState(false));
  ASSERT_NE(state, nullptr);
  auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(track);
  for (int bar = 0; bar < 2; ++bar) f.part->AppendNewSystem(true);
  auto place = [&](CMidiTrackEvent* event, int bar, long time) {
    event->SetTimes(time, time);
    CMidiMeasure* measure = track->GetFirstMeasure();
    for (int k = 0; k < bar && measure != nullptr; ++k) measure = track->GetNextMeasure(measure);
    EXPECT_TRUE(event->InsertSelfToMeasure(measure));
    return event;
  };
  auto* bend = place(new CMidiPitchBend(f.midi.GenID()), 0, 30);
  auto* control = place(new CMidiControlEvent(f.midi.GenID()), 0, 60);
  auto* note = place(new CMidiNote(f.midi.GenID(), 60, 90, 0, 500), 0, 0);  // past the bar line
  place(new CMidiMetaText(f.midi.GenID(), 1), 1, 0);
  place(new CMidiPitchBend(f.midi.GenID()), 1, 10);
  auto* program = place(new CMidiProgramChange(f.midi.GenID()), 1, 20);
  place(new CMidiChannelPressure(f.midi.GenID()), 1, 30);
  bend->SetCorrespondingScoreObject(&bendTwin);
  program->SetCorrespondingScoreObject(&programTwin);
  noteReferrer.SetCorrespondingMidiObject(note);
  control->SetCorrespondingScoreObject(&namedByControl);
  namedByControl.SetCorrespondingMidiObject(nullptr);  // named by the control alone
  std::vector<unsigned int> listed;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    for (CMidiTrackEvent* event : m->GetEvents()) listed.push_back(event->GetID());
  ASSERT_EQ(listed.size(), 8u);  // the note's end among them
  state->m_Removed.clear();

  f.part->RemoveTrack(track, true);

  std::sort(listed.begin(), listed.end());
  std::sort(state->m_Removed.begin(), state->m_Removed.end());
  EXPECT_EQ(state->m_Removed, listed);
  EXPECT_EQ(state->m_nRemovedInAMeasure, 0);
  EXPECT_EQ(bendTwin.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(noteReferrer.GetCorrespondingMidiObject(), nullptr);
  EXPECT_EQ(programTwin.GetCorrespondingMidiObject(), nullptr);
}

TEST(MidiPlayback, AModelAsItsReadLeftItTellsItsStateOfEachEventAsItGoes) {
  // Plain events made as a read makes them, in blocks the model holds, and
  // settled as a read's; a playback state made afterwards must still hear
  // of every event, which the model's going in one step would not tell it.
  PlaybackFixture f;
  std::vector<unsigned int> listed;
  {
    CMidiEventStorage::CRun run(1, f.midi.ReadBlocks());
    auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
    f.part->AppendTrack(track);
    for (int bar = 0; bar < 2; ++bar) f.part->AppendNewSystem(true);
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (long time : {0, 40, 80}) {
        CMidiTrackEvent* bend = new CMidiPitchBend(f.midi.GenID());
        bend->SetTimes(time, time);
        EXPECT_TRUE(bend->InsertSelfToMeasure(m));
        EXPECT_TRUE((new CMidiNote(f.midi.GenID(), 60, 90, time + 5, 20))->InsertSelfToMeasure(m));
      }
  }
  f.midi.SettleRead();
  auto* state = static_cast<FakeState*>(f.midi.CreateState(false));
  ASSERT_NE(state, nullptr);
  for (int t = 0; t < f.part->GetNumTracks(false); ++t)
    for (CMidiMeasure* m = f.part->GetTrack(static_cast<unsigned int>(t))->GetFirstMeasure(); m != nullptr;
         m = m->GetNextMeasure())
      for (CMidiTrackEvent* event : m->GetEvents()) listed.push_back(event->GetID());
  ASSERT_GE(listed.size(), 18u);  // the notes' ends among them
  state->m_Removed.clear();

  f.midi.ClearMidi();

  std::sort(listed.begin(), listed.end());
  std::sort(state->m_Removed.begin(), state->m_Removed.end());
  EXPECT_EQ(state->m_Removed, listed);
}

namespace {

// The note player: remembers which model closed and what it still held then.
struct FakeNotePlayer : IMidiNotePlayer {
  void OnCloseMidi(CMidi* midi) override {
    closed.push_back(midi);
    partsWhenClosed = midi->GetNumParts();
    stateWhenClosed = midi->GetState();
  }
  std::vector<CMidi*> closed;
  int partsWhenClosed = -1;
  IMidiState* stateWhenClosed = nullptr;
};

}  // namespace

TEST(MidiPlayback, AClosingModelSilencesTheNotePlayerAfterDetachingItsStateAndBeforeLosingItsParts) {
  FakeNotePlayer player;
  CMidi::SetNotePlayer(&player);
  FakePlayback playback;
  CMidi::SetPlayback(&playback);
  {
    MidiFixture kept(1);
    auto* closing = new CMidi();
    closing->CreateMidi(&kept.document);
    closing->InsertNewPart(0);
    closing->StartPlayback();
    closing->StopPlayback();
    playback.SetState(nullptr);
    delete closing;
    ASSERT_EQ(player.closed, std::vector<CMidi*>{closing});
    EXPECT_EQ(player.partsWhenClosed, 1);
    EXPECT_EQ(player.stateWhenClosed, nullptr);
  }
  EXPECT_EQ(player.closed.size(), 2u);  // the fixture's model too
  CMidi::SetPlayback(nullptr);
  CMidi::SetNotePlayer(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
