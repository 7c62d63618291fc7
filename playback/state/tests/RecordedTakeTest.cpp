// A real-time take turns what arrives at the input port into events of the
// model: notes from note-on and note-off pairs, in the track whose key
// range holds the key; controllers, pressure and pitch bend; the whole
// take one undoable operation; and the recorded notes play back.
//
// This machine has no MIDI input hardware: the engine's input side is
// driven directly, as the receive thread of an input port would drive it
// (FakeDevices::Input).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CVDrumKit.h"
#include "playback/state/CMidiState.h"
#include "playback/state/tests/PlaybackFixture.h"
#include "services/ApplicationProperties.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/WinMessage.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

DWORD Word(int status, int data1, int data2) { return DWORD(status) | DWORD(data1) << 8 | DWORD(data2) << 16; }

class RecordingDocument : public TestMidiDocument {
 public:
  CScoreOperator* GetOperator() override { return m_pOperator; }
  void OnStopRecord() override { ++m_nStopRecords; }
  CScoreOperator* m_pOperator = nullptr;
  int m_nStopRecords = 0;
};

// A MIDI model without score, with an instrument list, an operator with a
// history and two empty tracks over four 4/4 bars of 480 ticks at 100
// quarters a minute (5 ms a tick); the application's settings without
// lead-in, metronome or echo; a manager over the built-in synthesiser and
// one chosen input port.
class RecordedTakeTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    BuildApplicationProperties(&settings);
    BuildApplicationHiddenProperties(&settings, CString(""));
    g_Properties.SetOwner(&settings);
    CMidiRecState::SetLeadInMeasures(0);
    CMidiRecState::SetMetronome(false);
    CMidiRecState::SetEcho(false);
    manager = std::make_unique<CMidiInstrumentManager>(std::vector<CMidiOutDev>{CMidiOutDev(-1)},
                                                       std::vector<CMidiInpDev>{CMidiInpDev(0)}, 1, 0x2);
    list = std::make_unique<CInstrumentList>(&document);
    op = std::make_unique<CScoreOperator>(&document, &undo, &document.m_Generator);
    document.m_pMidi = &midi;
    document.m_pInstruments = list.get();
    document.m_pOperator = op.get();
    undo.SetDocument(&document);
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    for (int i = 0; i < 2; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int bar = 0; bar < 4; ++bar) part->AppendNewSystem(true);
    midi.UpdateDefaultTempoEvent();
  }
  void TearDown() override {
    playback->Stop();
    playback->SetState(nullptr);
    midi.ClearMidi();
    op.reset();
    list.reset();
    manager.reset();
    g_Properties.SetOwner(nullptr);
    PlaybackTest::TearDown();
  }

  CMidiTrack* Track(int i) const { return part->GetTrack(unsigned(i + 1)); }
  // Starts a real-time take into the tracks with their split keys.
  void Record(const std::vector<CMidiTrack*>& tracks, const std::vector<int>& splits) {
    auto* state = dynamic_cast<CMidiState*>(midi.CreateState(true));
    ASSERT_NE(state, nullptr);
    state->GetRecState()->SetRecordingTracks(tracks, splits);
    midi.StartRecording(RECORDING_REAL_TIME);
    ASSERT_TRUE(playback->IsRecording());
    openedAt = host.now;
  }
  // A word at the input port, stamped as the port stamps it: milliseconds
  // since the port opened.
  void Input(DWORD word) { devices.Input(0, word, host.now - openedAt); }
  // Plays the words at the input port, one every `gapMs`, then ends the take.
  void Play(const std::vector<DWORD>& words, DWORD gapMs) {
    Run(gapMs);
    for (DWORD word : words) {
      Input(word);
      Run(gapMs);
    }
    playback->Stop();
  }
  // "start+length:pitch" of every note of the track, in order.
  static std::vector<std::string> TrackNotes(CMidiTrack* track) {
    std::vector<std::string> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && note->GetPrevTiedNote() == nullptr)
          out.push_back(std::to_string(note->GetAbsTime()) + "+" + std::to_string(note->GetDuration(MIDI_TIME_PLAYED)) +
                        ":" + std::to_string(note->GetPitch()));
    return out;
  }
  template <class T>
  static std::vector<T*> Events(CMidiTrack* track) {
    std::vector<T*> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
    return out;
  }

  IPropertiesOwner settings;
  std::unique_ptr<CMidiInstrumentManager> manager;
  RecordingDocument document;
  std::unique_ptr<CInstrumentList> list;
  CUndoManager undo;
  std::unique_ptr<CScoreOperator> op;
  CMidi midi;
  CMidiPart* part = nullptr;
  DWORD openedAt = 0;
};

}  // namespace

TEST_F(RecordedTakeTest, NotesFromTheInputLandInTheTrackOfTheirKeyAndTheTakeIsUndoneAtOnce) {
  // Split at 59: key 59 goes to the first track, 60 to the second. Each
  // word comes 300 ms (60 ticks) after the one before, from tick 60 on.
  Record({Track(0), Track(1)}, {59, 128});
  Play({Word(0x90, 59, 100), Word(0x90, 60, 90), Word(0x80, 59, 0), Word(0x90, 60, 0), Word(0x90, 64, 80),
        Word(0x80, 70, 0), Word(0x80, 64, 0)},
       300);
  EXPECT_EQ(document.m_nStopRecords, 1);
  // Times are those of the engine's clock: a tick either way.
  auto near = [](const std::vector<std::string>& got, const std::vector<std::array<long, 3>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      long start, length, pitch;
      ASSERT_EQ(sscanf(got[i].c_str(), "%ld+%ld:%ld", &start, &length, &pitch), 3) << got[i];
      EXPECT_NEAR(start, want[i][0], 1) << got[i];
      EXPECT_NEAR(length, want[i][1], 1) << got[i];
      EXPECT_EQ(pitch, want[i][2]) << got[i];
    }
  };
  near(TrackNotes(Track(0)), {{60, 120, 59}});
  // The note-off of key 70 had no note-on and is ignored.
  near(TrackNotes(Track(1)), {{120, 120, 60}, {300, 120, 64}});
  const CMidiNote* first = Events<CMidiNote>(Track(0)).front();
  EXPECT_EQ(first->GetVelocity(MIDI_TIME_PLAYED), 100);
  ASSERT_NE(first->GetInstrument(), nullptr);
  // One undo takes the whole take back, the instrument made for it too.
  EXPECT_TRUE(undo.Undo());
  EXPECT_TRUE(TrackNotes(Track(0)).empty());
  EXPECT_TRUE(TrackNotes(Track(1)).empty());
  EXPECT_TRUE(list->GetInstruments().empty());
  EXPECT_FALSE(undo.CanUndo());
}

// A key released just before stop: its note-off waits in the input buffer,
// not yet read by the program, when the take ends. It belongs to the take.
TEST_F(RecordedTakeTest, AKeyReleasedJustBeforeStopEndsItsNoteInTheTake) {
  Record({Track(0)}, {128});
  Run(300);
  Input(Word(0x90, 62, 100));
  Run(300);
  Input(Word(0x80, 62, 0));
  playback->Stop();
  const std::vector<std::string> notes = TrackNotes(Track(0));
  ASSERT_EQ(notes.size(), 1u);
  long start, length, pitch;
  ASSERT_EQ(sscanf(notes[0].c_str(), "%ld+%ld:%ld", &start, &length, &pitch), 3) << notes[0];
  EXPECT_NEAR(start, 60, 1);
  EXPECT_NEAR(length, 60, 1);
  EXPECT_EQ(pitch, 62);
}

TEST_F(RecordedTakeTest, ADrumKitTakeRecordsTheKeysOfTheVirtualDrumKit) {
  auto* state = dynamic_cast<CMidiState*>(midi.CreateState(true));
  ASSERT_NE(state, nullptr);
  state->GetRecState()->SetRecordingTracks({Track(0)}, {128});
  midi.StartRecording(RECORDING_DRUM_KIT);
  ASSERT_TRUE(playback->IsRecording());
  CVDrumKit* kit = CVDrumKit::GetInstance();
  EXPECT_TRUE(kit->IsOn());
  EXPECT_EQ(kit->GetMode(), CVDrumKit::kRecording);
  // z (the acoustic bass drum, 35) pressed for 300 ms.
  const WPARAM z = WPARAM(WORD(VkKeyScanA('z')));
  MSG down{nullptr, 256, z, 1, 0, {0, 0}}, up{nullptr, 257, z, LPARAM(0xC0000001), 0, {0, 0}};
  Run(300);
  EXPECT_TRUE(kit->PreTranslateMessage(&down));
  Run(300);
  EXPECT_TRUE(kit->PreTranslateMessage(&up));
  Run(300);
  playback->Stop();
  EXPECT_FALSE(kit->IsOn()) << "the take's end turns the kit off";
  const std::vector<CMidiNote*> notes = Events<CMidiNote>(Track(0));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0]->GetPitch(), 35);
  EXPECT_EQ(notes[0]->GetVelocity(MIDI_TIME_PLAYED), 85);
  EXPECT_NEAR(notes[0]->GetDuration(MIDI_TIME_PLAYED), 60, 1);
  CVDrumKit::DeleteInstance();
}

TEST_F(RecordedTakeTest, ControllersPressureAndPitchBendAreRecordedWithTheirValues) {
  // All at one tick: the words follow each other without a gap.
  Record({Track(0)}, {128});
  Run(100);
  for (DWORD word : {Word(0xB0, 7, 100), Word(0xB0, 39, 5), Word(0xB0, 64, 127), Word(0xB0, 40, 9),
                     Word(0xE0, 0, 64), Word(0xE0, 127, 127)})
    Input(word);
  Run(50);
  playback->Stop();
  std::vector<std::string> controls;
  for (CMidiControlEvent* c : Events<CMidiControlEvent>(Track(0)))
    controls.push_back(std::to_string(c->GetControllerNumber()) + "=" + std::to_string(c->GetValue()));
  // Volume 100 is 12 800 in 14-bit form and its low byte 5 joins it; the
  // sustain pedal keeps its 127; a low byte without its partner stays as
  // it came.
  EXPECT_EQ(controls, (std::vector<std::string>{"7=12805", "64=127", "40=9"}));
  std::vector<int> bends;
  for (CMidiPitchBend* b : Events<CMidiPitchBend>(Track(0))) bends.push_back(b->GetBend());
  EXPECT_EQ(bends, (std::vector<int>{8192, 16383}));
}

TEST_F(RecordedTakeTest, TheRecordedNotesPlayBackWhereTheyWerePlayed) {
  Record({Track(0)}, {128});
  Play({Word(0x90, 62, 100), Word(0x80, 62, 0), Word(0x90, 67, 100), Word(0x80, 67, 0)}, 300);
  ASSERT_EQ(TrackNotes(Track(0)).size(), 2u);
  midi.StopPlayback();
  midi.StartPlayback();
  ASSERT_TRUE(playback->IsPlaying());
  std::vector<std::string> heard;
  DWORD first = 0;
  for (const Sounded& s : Notes(Run(2000)))
    if ((s.word & 0xF0) == 0x90 && ((s.word >> 16) & 0x7F) != 0) {
      if (heard.empty()) first = s.ms;
      heard.push_back(std::to_string((s.word >> 8) & 0x7F) + "@" + std::to_string((s.ms - first + 50) / 100 * 100));
    }
  // Played 600 ms apart, they sound 600 ms apart.
  EXPECT_EQ(heard, (std::vector<std::string>{"62@0", "67@600"}));
}

namespace {

// The keypad window as the user interface makes it: counted, not shown.
int g_keypadsMade = 0;
int g_keypadsDeleted = 0;
char g_keypad;
CStepRecWnd* MakeKeypad() {
  ++g_keypadsMade;
  return reinterpret_cast<CStepRecWnd*>(&g_keypad);
}
void DeleteKeypad(CStepRecWnd*) { ++g_keypadsDeleted; }

class StepTakeTest : public RecordedTakeTest {
 protected:
  void SetUp() override {
    RecordedTakeTest::SetUp();
    g_keypadsMade = g_keypadsDeleted = 0;
    CMidiRecState::s_pMakeStepRecWnd = &MakeKeypad;
    CMidiRecState::s_pDeleteStepRecWnd = &DeleteKeypad;
  }
  void TearDown() override {
    CMidiRecState::s_pMakeStepRecWnd = nullptr;
    CMidiRecState::s_pDeleteStepRecWnd = nullptr;
    RecordedTakeTest::TearDown();
  }
  // Starts a step take into the first track at position 0.
  void StepRecord() {
    state = dynamic_cast<CMidiState*>(midi.CreateState(true));
    ASSERT_NE(state, nullptr);
    state->GetRecState()->SetRecordingTrack(Track(0));
    midi.StartRecording(RECORDING_STEP_TIME);
    ASSERT_TRUE(playback->IsRecording());
    openedAt = host.now;
    rec = state->GetRecState();
  }
  // Words at the input port; each is taken from the record buffer at once.
  void Keys(const std::vector<DWORD>& words) {
    for (DWORD word : words) {
      Input(word);
      Run(5);
    }
  }
  CMidiState* state = nullptr;
  CMidiRecState* rec = nullptr;
};

}  // namespace

TEST_F(StepTakeTest, NotesTakeTheStepLengthAtThePositionAndAChordMovesItOnceWhenComplete) {
  StepRecord();
  EXPECT_EQ(g_keypadsMade, 1);
  EXPECT_EQ(rec->GetStepRecWnd(), reinterpret_cast<CStepRecWnd*>(&g_keypad));
  EXPECT_EQ(state->GetPlayEndTime(), -1);
  // An eighth: three keys held together make a chord of eighths at 0.
  rec->OnStepRecordingCmd(319);
  EXPECT_EQ(rec->GetStepNum() * 2, rec->GetStepDen());
  Keys({Word(0x90, 60, 100), Word(0x90, 64, 100), Word(0x90, 67, 100), Word(0x80, 60, 0), Word(0x90, 64, 0)});
  EXPECT_EQ(state->GetCurrentScoreTime(), 0) << "the chord is not complete yet";
  Keys({Word(0x80, 67, 0)});
  EXPECT_EQ(state->GetCurrentScoreTime(), 60);
  // A dotted quarter, then a triplet quarter.
  rec->OnStepRecordingCmd(314);
  Keys({Word(0x90, 62, 90), Word(0x80, 62, 0)});
  rec->OnStepRecordingCmd(310);
  Keys({Word(0x90, 65, 90), Word(0x80, 65, 0)});
  EXPECT_EQ(TrackNotes(Track(0)),
            (std::vector<std::string>{"0+60:60", "0+60:64", "0+60:67", "60+180:62", "240+80:65"}));
  EXPECT_EQ(state->GetCurrentScoreTime(), 320);
  // Every note is one step.
  EXPECT_EQ(rec->GetOperationCount(), 5);
  EXPECT_EQ(undo.GetUndoStackLength(), 5);
  playback->Stop();
  EXPECT_EQ(g_keypadsDeleted, 1);
  EXPECT_EQ(rec->GetStepRecWnd(), nullptr);
}

TEST_F(StepTakeTest, AKeyHeldWhileThePositionMovesLastsToTheNewPositionAndUndoTakesTheStepBack) {
  StepRecord();
  Keys({Word(0x90, 60, 100), Word(0x80, 60, 0)});  // a quarter at 0
  ASSERT_EQ(state->GetCurrentScoreTime(), 120);
  Keys({Word(0x90, 62, 100)});
  rec->OnStepRecordingCmd(CMidiRecState::kStepNextBeat);
  rec->OnStepRecordingCmd(CMidiRecState::kStepNextBeat);
  EXPECT_FALSE(rec->IsUseStepLength());
  Keys({Word(0x80, 62, 0)});
  EXPECT_EQ(TrackNotes(Track(0)), (std::vector<std::string>{"0+120:60", "120+240:62"}));
  EXPECT_EQ(state->GetCurrentScoreTime(), 360) << "no further move";
  // Taking the last step back removes the note and steps back a length.
  rec->OnStepRecordingCmd(CMidiRecState::kStepUndo);
  EXPECT_EQ(TrackNotes(Track(0)), std::vector<std::string>{"0+120:60"});
  EXPECT_EQ(state->GetCurrentScoreTime(), 240);
  EXPECT_EQ(rec->GetOperationCount(), 1);
  rec->OnStepRecordingCmd(CMidiRecState::kStepUndo);
  rec->OnStepRecordingCmd(CMidiRecState::kStepUndo);  // nothing left of this take
  EXPECT_TRUE(TrackNotes(Track(0)).empty());
  EXPECT_EQ(rec->GetOperationCount(), 0);
  EXPECT_FALSE(undo.CanUndo());
}

TEST_F(StepTakeTest, BeatAndBarCommandsMoveThroughTheBarsAndOnPastTheLast) {
  // Four 4/4 bars of 480 ticks, 120 a beat.
  StepRecord();
  struct Case {
    long from;
    UINT command;
    long to;
  } cases[] = {
      {250, CMidiRecState::kStepPrevBeat, 120},  {480, CMidiRecState::kStepPrevBeat, 360},
      {0, CMidiRecState::kStepPrevBeat, 0},      {250, CMidiRecState::kStepNextBeat, 360},
      {360, CMidiRecState::kStepNextBeat, 480},  {1800, CMidiRecState::kStepNextBeat, 1920},
      {700, CMidiRecState::kStepPrevBar, 0},     {700, CMidiRecState::kStepNextBar, 960},
      {1500, CMidiRecState::kStepNextBar, 1920}, {1920, CMidiRecState::kStepPrevBeat, 1800},
      {1920, CMidiRecState::kStepNextBar, 2400}, {2400, CMidiRecState::kStepPrevBar, 1920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.command));
    state->JumpToScoreTime(c.from);
    ASSERT_EQ(state->GetCurrentScoreTime(), c.from);
    rec->OnStepRecordingCmd(c.command);
    EXPECT_EQ(state->GetCurrentScoreTime(), c.to);
  }
  // A length command does not move.
  rec->OnStepRecordingCmd(316);
  EXPECT_EQ(state->GetCurrentScoreTime(), 1920);
  EXPECT_EQ(rec->GetStepNum(), 4);
}

TEST_F(StepTakeTest, OnlyAStepTakeHasAKeypadWindowAndTakesKeypadCommands) {
  Record({Track(0)}, {128});
  EXPECT_EQ(g_keypadsMade, 0);
  CMidiRecState* real = dynamic_cast<CMidiState*>(midi.GetState())->GetRecState();
  real->OnStepRecordingCmd(321);
  EXPECT_EQ(real->GetStepNum(), 1);
  EXPECT_EQ(real->GetStepDen(), 1);
  playback->Stop();
  EXPECT_EQ(g_keypadsDeleted, 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
