// Recording from a score window's commands in the running application: the
// record command asks for the track in the new-track dialog and arms a take
// into a piano roll on it; the play command starts the take; what arrives
// at the MIDI input becomes notes of that track, snapped to the grid when
// the take ends, and one undo takes the take back. Recording into a new
// track arms and disarms without a dialog.
//
// The application runs on the in-process platform: its MIDI source is the
// input device, fed by the test as a keyboard would.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CView.h"
#include "midi-ui/CMidi2ScoreDialog.h"
#include "midi-ui/CMidiNewTrackDialog.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiViewBase.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "platform/midi/InProcessMidiEndpoints.h"
#include "platform/system/PlatformFactory.h"
#include "platform/tests/EventPump.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
enum : UINT { kCmdPlayOnOff = 32869, kCmdRecord = 22442, kCmdRecordNew = 33176, kCmdConvertToScore = 32890 };

class RecordingCommands : public RunningApplication {
 protected:
  void SetUp() override {
    plat::PlatformFactory::setCurrent(&Platform());
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kScale.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_TRUE(test_support::pumpUntil([&] { return doc->CanPlay(); }));
    // The machine's first MIDI input is the recording input.
    CMidiInstrumentManager::GetInstanceIfAny()->SetInputDeviceMask(0x2);
    ASSERT_TRUE(doc->CanRecord());
    // The take starts at once, without lead-in bars.
    CMidiRecState::SetLeadInMeasures(0);
    endpoints = Platform().midiEndpoints();
  }
  void TearDown() override {
    RunningApplication::TearDown();
    plat::PlatformFactory::setCurrent(nullptr);
  }
  void Command(UINT id) { app->m_pMainWnd->SendMessage(WM_COMMAND, id); }
  // Arms a take on the sample score's first staff through the dialog,
  // records a long note and ends the take; checks the note is the score's
  // and that undo takes it back.
  void RecordALongNoteIntoTheScore(bool disarmWhileRecording);
  // Plays bytes at the machine's MIDI input.
  void Input(const std::vector<uint8_t>& bytes) { ASSERT_GT(endpoints->Play(endpoints->Source(0), bytes), 0); }
  // Lets the take run until its play time passed `ticks` more.
  void RunFor(long ticks) {
    auto* state = static_cast<CMidiState*>(midi->GetState());
    const long until = state->GetCurrentPlayTime() + ticks;
    ASSERT_TRUE(test_support::pumpUntil([&] { return state->GetCurrentPlayTime() >= until; }));
  }
  static std::vector<CMidiNote*> NotesOfPitch(CMidiTrack* track, int pitch) {
    std::vector<CMidiNote*> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && note->GetPitch() == pitch) out.push_back(note);
    return out;
  }
  // A piano roll of the document shows the track.
  bool PianoRollShows(CMidiTrack* track) {
    POSITION pos = doc->GetFirstViewPosition();
    while (pos != nullptr)
      if (auto* roll = dynamic_cast<CMidiPianoRoll*>(doc->GetNextView(pos)); roll != nullptr && roll->GetDisplayedTrack() == track)
        return true;
    return false;
  }

  // Never destroyed: the synthesiser it made outlives the test.
  static plat::InProcessPlatform& Platform() {
    static auto* platform = new plat::InProcessPlatform;
    return *platform;
  }
  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  plat::InProcessMidiEndpoints* endpoints = nullptr;
};

}  // namespace

TEST_F(RecordingCommands, ATakeArmedThroughTheDialogRecordsTheInputIntoTheChosenTrack) {
  CMidiTrack* first = nullptr;
  CMidiTrack* chosen = nullptr;
  bool rightFollowsLeft = false, splitEnables = false;
  int splitPitch = -1;
  Ticker ticker({[&] {
    auto* dialog = RunningDialog<CMidiNewTrackDialog>();
    if (dialog == nullptr) return false;
    first = dialog->GetLeftTrack();
    // Without the split the right list is off and shows the left track;
    // the split turns it and the pitch list on, at middle C.
    rightFollowsLeft = !dialog->m_Right.IsWindowEnabled() && dialog->m_Right.GetCurSel() == dialog->m_Left.GetCurSel();
    dialog->OnBnClickedCheckSplit();
    splitEnables = dialog->m_Right.IsWindowEnabled() && dialog->m_SplitPitch.IsWindowEnabled();
    splitPitch = dialog->GetSplitPitch();
    dialog->OnBnClickedCheckSplit();
    // New makes a track right after the left one and chooses it.
    dialog->OnBnClickedNew();
    chosen = dialog->GetLeftTrack();
    dialog->EndDialog(IDOK);
    return true;
  }});
  Command(kCmdRecord);
  ASSERT_TRUE(ticker.Done());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(chosen, nullptr);
  EXPECT_TRUE(rightFollowsLeft);
  EXPECT_TRUE(splitEnables);
  EXPECT_EQ(splitPitch, 60);
  EXPECT_NE(chosen, first);
  EXPECT_EQ(chosen->GetIndex(), first->GetIndex() + 1);
  EXPECT_TRUE(doc->IsRecordChecked());
  EXPECT_TRUE(midi->IsRecordChecked());
  EXPECT_TRUE(PianoRollShows(chosen));

  // Play starts the armed take.
  Command(kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsRecording());
  RunFor(30);
  Input({0x90, 100, 96});
  RunFor(200);
  Input({0x80, 100, 0});
  RunFor(10);
  // Play again ends it; the take is folded in and nothing is armed.
  Command(kCmdPlayOnOff);
  EXPECT_FALSE(midi->IsRecording());
  EXPECT_FALSE(doc->IsRecordChecked());
  // One note; held long on a busy machine it may cross a bar line and be
  // kept as pieces, one per bar, each starting where the one before ends.
  const std::vector<CMidiNote*> recorded = NotesOfPitch(chosen, 100);
  ASSERT_GE(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]->GetVelocity(MIDI_TIME_PLAYED), 96);
  const long grid = midi->GetNoteSnap() > 0 ? midi->GetNoteSnap() : 1;
  EXPECT_EQ(recorded[0]->GetAbsTime() % grid, 0);
  long held = 0;
  for (size_t i = 0; i < recorded.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(recorded[i]->GetAbsTime(), recorded[i - 1]->GetAbsTime() + recorded[i - 1]->GetDuration(MIDI_TIME_PLAYED));
    }
    held += recorded[i]->GetDuration(MIDI_TIME_PLAYED);
  }
  EXPECT_GE(held, 200 - grid);

  // Undo takes the snapping back (when it moved anything), then the take;
  // the track made in the dialog stays.
  for (int i = 0; i < 2 && !NotesOfPitch(chosen, 100).empty(); ++i) doc->GetUndoManager()->Undo();
  EXPECT_TRUE(NotesOfPitch(chosen, 100).empty());
  EXPECT_EQ(chosen->GetIndex(), first->GetIndex() + 1);
}

TEST_F(RecordingCommands, RecordingIntoANewTrackArmsWithoutADialogAndTheRecordCommandDisarms) {
  CMidiPart* part = midi->GetPart(0);
  const int tracks = part->GetNumTracks(false);
  Command(kCmdRecordNew);
  EXPECT_TRUE(doc->IsRecordChecked());
  ASSERT_EQ(part->GetNumTracks(false), tracks + 1);
  EXPECT_TRUE(PianoRollShows(part->GetTrack(unsigned(tracks))));
  Command(kCmdRecord);
  EXPECT_FALSE(doc->IsRecordChecked());
  // Play now plays.
  Command(kCmdPlayOnOff);
  EXPECT_TRUE(midi->IsPlaying());
  EXPECT_FALSE(midi->IsRecording());
}

// During a take the channel chosen in the list of the piano roll recorded
// into is where the take records from then on; the list of another piano
// roll of the same track changes nothing.
TEST_F(RecordingCommands, TheChannelChosenInTheRecordedPianoRollIsWhereTheTakeRecords) {
  CMidiPart* part = midi->GetPart(0);
  const int tracks = part->GetNumTracks(false);
  Command(kCmdRecordNew);
  ASSERT_TRUE(doc->IsRecordChecked());
  CMidiTrack* track = part->GetTrack(unsigned(tracks));
  CMidiPianoRoll* recorded = nullptr;
  POSITION pos = doc->GetFirstViewPosition();
  while (pos != nullptr)
    if (auto* roll = dynamic_cast<CMidiPianoRoll*>(doc->GetNextView(pos)); roll != nullptr && roll->GetDisplayedTrack() == track)
      recorded = roll;
  ASSERT_NE(recorded, nullptr);
  auto* other = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, part, track));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, recorded);
  Command(kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsRecording());
  auto* state = dynamic_cast<CMidiState*>(midi->GetState());
  ASSERT_TRUE(state != nullptr && state->GetRecState() != nullptr);
  CMidiRecState* rec = state->GetRecState();
  const auto choose = [](CMidiPianoRoll* roll, int item) {
    CColorCombo& list = roll->GetVoiceOrChannelCombo();
    list.SetCurSel(item);
    roll->SendMessage(WM_COMMAND, MAKEWPARAM(CMidiPianoRoll::ID_VOICE_OR_CHANNEL, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
  };
  const int before = rec->GetRecordingVoiceOrChannel(track);
  const int wanted = before == 5 ? 6 : 5;
  choose(other, wanted);
  EXPECT_EQ(rec->GetRecordingVoiceOrChannel(track), before) << "not the view recorded into";
  choose(recorded, wanted);
  EXPECT_EQ(rec->GetRecordingVoiceOrChannel(track), wanted);
  Command(kCmdPlayOnOff);
  EXPECT_FALSE(midi->IsRecording());
}

// A take started from a piano roll in shuttle mode leaves that mode first.
// Converting to a score during a take ends the take first: the dialog
// opens over a model that no longer records, with the take folded in.
TEST_F(RecordingCommands, ATakeLeavesShuttleModeAndConvertingToAScoreEndsItBeforeTheDialog) {
  CMidiPart* part = midi->GetPart(0);
  Command(kCmdRecordNew);
  ASSERT_TRUE(doc->IsRecordChecked());
  CMidiTrack* track = part->GetTrack(unsigned(part->GetNumTracks(false) - 1));
  Command(CMidiViewBase::ID_SHUTTLE);
  ASSERT_TRUE(CMidiViewBase::IsShuttle());
  Command(kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsRecording());
  EXPECT_FALSE(CMidiViewBase::IsShuttle());
  RunFor(30);
  Input({0x90, 100, 96});
  RunFor(200);
  Input({0x80, 100, 0});
  RunFor(10);
  bool recordingUnderDialog = true, armedUnderDialog = true;
  size_t notesUnderDialog = 0;
  Ticker ticker({[&] {
    auto* dialog = RunningDialog<CMidi2ScoreDialog>();
    if (dialog == nullptr) return false;
    recordingUnderDialog = midi->IsRecording();
    armedUnderDialog = doc->IsRecordChecked();
    notesUnderDialog = NotesOfPitch(track, 100).size();
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  Command(kCmdConvertToScore);
  ASSERT_TRUE(ticker.Done());
  EXPECT_FALSE(recordingUnderDialog);
  EXPECT_FALSE(armedUnderDialog);
  EXPECT_GE(notesUnderDialog, 1u);
  EXPECT_FALSE(midi->IsRecording());
}

// A take recorded into a score's track goes into the score when recording
// stops: the recorded note comes back from the score, linked to its score
// note, and one undo takes it out of the score again.
void RecordingCommands::RecordALongNoteIntoTheScore(bool disarmWhileRecording) {
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  // The score is the only document: the commands reach it.
  app->CloseAllDocuments(FALSE);
  doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(sample.c_str()));
  ASSERT_NE(doc, nullptr);
  midi = doc->GetMidi();
  ASSERT_NE(midi, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return doc->CanPlay(); }));
  ASSERT_TRUE(doc->CanRecord());
  CMidiTrack* chosen = nullptr;
  Ticker ticker({[&] {
    auto* dialog = RunningDialog<CMidiNewTrackDialog>();
    if (dialog == nullptr) return false;
    chosen = dialog->GetLeftTrack();
    dialog->EndDialog(IDOK);
    return true;
  }});
  Command(kCmdRecord);
  ASSERT_TRUE(ticker.Done());
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(chosen->GetCorrespondingStaff(), nullptr) << "the dialog offers the score's first staff";
  const int steps = doc->GetUndoManager()->GetUndoStackLength();

  Command(kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsRecording());
  // A long note: the score's snapping rounds to the nearest grid step, and
  // a note the input's latency shortened below half a step would go.
  RunFor(30);
  Input({0x90, 100, 96});
  RunFor(480);
  Input({0x80, 100, 0});
  RunFor(10);
  if (disarmWhileRecording) {
    // The record command disarms; the take runs on.
    Command(kCmdRecord);
    EXPECT_FALSE(doc->IsRecordChecked());
    ASSERT_TRUE(midi->IsRecording());
    RunFor(10);
  }
  Command(kCmdPlayOnOff);
  EXPECT_FALSE(midi->IsRecording());
  // The score may notate the take as tied notes: each piece is a score
  // note's twin.
  const std::vector<CMidiNote*> recorded = NotesOfPitch(chosen, 100);
  std::string notes;  // the track's notes, told when the take is missing
  for (CMidiMeasure* m = chosen->GetFirstMeasure(); m != nullptr; m = chosen->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && e->GetStatus() == 0x90)
        notes += std::to_string(note->GetPitch()) + "@" + std::to_string(note->GetAbsTime()) + " ";
  int elsewhere = 0;
  for (CMidiTrack* t = midi->GetNextTrack(nullptr); t != nullptr; t = midi->GetNextTrack(t))
    elsewhere += int(NotesOfPitch(t, 100).size());
  ASSERT_FALSE(recorded.empty()) << notes << " / notes of 100 in the model: " << elsewhere;
  EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(), [](CMidiNote* n) { return n->GetPrevTiedNote() == nullptr; }),
            1);
  for (CMidiNote* piece : recorded) EXPECT_NE(piece->GetCorrespondingScoreNote(), nullptr) << "the note is the score's";
  while (doc->GetUndoManager()->GetUndoStackLength() > steps && !NotesOfPitch(chosen, 100).empty())
    doc->GetUndoManager()->Undo();
  EXPECT_TRUE(NotesOfPitch(chosen, 100).empty());
}

TEST_F(RecordingCommands, ATakeOnAScoresTrackIsConvertedIntoTheScore) { RecordALongNoteIntoTheScore(false); }

// A take disarmed while it runs is still folded in when it stops: its
// notes are the score's, and undo takes them back.
TEST_F(RecordingCommands, ATakeDisarmedWhileItRunsIsStillConvertedIntoTheScore) { RecordALongNoteIntoTheScore(true); }

// A piano roll's record and drum-kit commands arm and disarm that view
// itself, without the track dialog: after each command sent to one of two
// piano rolls of the track, the document's targets and drum-kit flag, and
// what the commands' update handlers tell each view.
TEST_F(RecordingCommands, APianoRollsRecordAndDrumKitCommandsArmAndDisarmThatView) {
  enum : UINT { kCmdDrumKit = 32883 };
  CMidiTrack* track = midi->GetPart(0)->GetTrack(0u);
  ASSERT_NE(track, nullptr);
  auto* a = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, track->GetPart(), track));
  auto* b = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, track->GetPart(), track));
  ASSERT_TRUE(a != nullptr && b != nullptr && a != b);
  ASSERT_TRUE(a->GetDisplayedTrack() != nullptr && b->GetDisplayedTrack() != nullptr);
  // What the update handler of the command tells the view's menu item.
  const auto state = [](CMidiPianoRoll* roll, UINT id) {
    struct Probe : CCmdUI {
      void Enable(BOOL on) override { enabled = on != 0; }
      void SetCheck(int check) override { checked = check != 0; }
      bool enabled = false, checked = false;
    } probe;
    probe.m_nID = id;
    probe.DoUpdate(roll, FALSE);
    return std::string(probe.enabled ? "E" : "-") + (probe.checked ? "X" : ".");
  };
  struct Case {
    const char* what;
    // 'a' or 'b' gets the command; 's' first arms a split take into a and
    // b (as the track dialog does) and b gets the command.
    char view;
    UINT command;
    char target, second;  // 'a', 'b' or '-'
    bool kit;
    const char* aRecord, *aKit, *bRecord, *bKit;
  };
  const Case cases[] = {
      {"record arms a", 'a', kCmdRecord, 'a', '-', false, "EX", "E.", "E.", "E."},
      {"record again disarms", 'a', kCmdRecord, '-', '-', false, "E.", "E.", "E.", "E."},
      {"the kit arms a with the kit", 'a', kCmdDrumKit, 'a', '-', true, "E.", "EX", "E.", "E."},
      {"record on the kit's target arms without the kit", 'a', kCmdRecord, 'a', '-', false, "EX", "E.", "E.", "E."},
      {"record on another view moves the target", 'b', kCmdRecord, 'b', '-', false, "E.", "E.", "EX", "E."},
      {"the kit on another view moves the target", 'a', kCmdDrumKit, 'a', '-', true, "E.", "EX", "E.", "E."},
      {"the kit again disarms", 'a', kCmdDrumKit, '-', '-', false, "E.", "E.", "E.", "E."},
      {"record on the second target of a split take disarms", 's', kCmdRecord, '-', '-', false, "E.", "E.", "E.",
       "E."},
      {"the kit on the second target arms it alone", 's', kCmdDrumKit, 'b', '-', true, "E.", "E.", "E.", "EX"},
  };
  const auto name = [&](CMidiPerTrackView* v) { return v == nullptr ? '-' : v == a ? 'a' : v == b ? 'b' : '?'; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.view == 's') {
      doc->SetRecordTargets(a, b, false);
      EXPECT_EQ(state(a, kCmdRecord), "EX");
      EXPECT_EQ(state(b, kCmdRecord), "EX");
    }
    CMidiPianoRoll* to = c.view == 'a' ? a : b;
    to->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(name(doc->GetRecordView()), c.target);
    EXPECT_EQ(name(doc->GetRecordView2()), c.second);
    EXPECT_EQ(doc->IsVirtualDrumKit(), c.kit);
    EXPECT_EQ(doc->IsRecordChecked(), c.target != '-');
    EXPECT_EQ(state(a, kCmdRecord), c.aRecord);
    EXPECT_EQ(state(a, kCmdDrumKit), c.aKit);
    EXPECT_EQ(state(b, kCmdRecord), c.bRecord);
    EXPECT_EQ(state(b, kCmdDrumKit), c.bKit);
  }
  // Closing the armed view leaves nothing armed.
  CWnd* frame = b->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  frame->DestroyWindow();
  EXPECT_EQ(doc->GetRecordView(), nullptr);
  EXPECT_FALSE(doc->IsVirtualDrumKit());
  EXPECT_FALSE(doc->IsRecordChecked());
}
