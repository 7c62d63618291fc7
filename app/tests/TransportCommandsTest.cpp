// The transport commands of a score window in the running application: play
// starts the engine and the play position moves with the engine's messages
// (through the main window's pre-translation), play again pauses where it
// is, stop goes back to the start; from a MIDI window a stopped playback
// starts at the edit mark; the recording options toggle and tick.
#include <gtest/gtest.h>

#include <string>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWnd.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiPart.h"
#include "platform/tests/EventPump.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
enum : UINT { kCmdPlayOnOff = 32869, kCmdStop = 32870, kCmdRewind = 32871 };

class TransportCommands : public RunningApplication {};

// The tick an update handler gives a command.
struct CheckedCmdUI : CCmdUI {
  void SetCheck(int check) override { m_nCheck = check; }
  int m_nCheck = -1;
};

}  // namespace

TEST_F(TransportCommands, PlayPauseAndStopThroughTheWindowsCommands) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kScale.c_str()));
  ASSERT_NE(doc, nullptr);
  CMidi* midi = doc->GetMidi();
  CWnd* main = app->m_pMainWnd;
  ASSERT_TRUE(test_support::pumpUntil([&] { return doc->CanPlay(); }));

  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsPlaying());
  auto* state = static_cast<CMidiState*>(midi->GetState());
  EXPECT_EQ(CMidiPlayback::GetInstance(false)->GetMidiState(), state);
  // The engine's period messages move the play position.
  ASSERT_TRUE(test_support::pumpUntil([&] { return state->GetCurrentPlayTime() > 60; }));

  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  EXPECT_FALSE(midi->IsPlaying());
  EXPECT_TRUE(midi->IsPaused());
  const long paused = state->GetCurrentPlayTime();
  test_support::pump();
  EXPECT_EQ(state->GetCurrentPlayTime(), paused);

  main->SendMessage(WM_COMMAND, kCmdStop);
  EXPECT_FALSE(midi->IsPaused());
  EXPECT_TRUE(state->IsAtStart());
  EXPECT_EQ(state->GetCurrentPlayTime(), 0);
}

TEST_F(TransportCommands, TheRecordingOptionsToggleTheirSettingsAndTickWhileOn) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kScale.c_str()));
  ASSERT_NE(doc, nullptr);
  struct Option {
    UINT command;
    bool (*on)();
  } options[] = {
      {22450, &CMidiRecState::IsExternalTimer},
      {22451, &CMidiRecState::IsSynchroStart},
      {22453, &CMidiRecState::IsMetronome},
  };
  for (const Option& o : options) {
    SCOPED_TRACE(o.command);
    for (int round = 0; round < 2; ++round) {
      const bool before = o.on();
      app->m_pMainWnd->SendMessage(WM_COMMAND, o.command);
      EXPECT_EQ(o.on(), !before);
      CheckedCmdUI ui;
      ui.m_nID = o.command;
      ui.DoUpdate(doc, FALSE);
      EXPECT_EQ(ui.m_nCheck, o.on() ? 1 : 0);
    }
  }
}

TEST_F(TransportCommands, FromAMidiWindowPlayStartsAtTheEditMarkUnlessPausedOrRewound) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kScale.c_str()));
  ASSERT_NE(doc, nullptr);
  CMidi* midi = doc->GetMidi();
  CWnd* main = app->m_pMainWnd;
  ASSERT_TRUE(test_support::pumpUntil([&] { return doc->CanPlay(); }));
  CMidiPart* part = midi->GetPart(0);
  CMidiView* roll = doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, part, part->GetTrack(0));
  ASSERT_NE(roll, nullptr);
  ASSERT_EQ(dynamic_cast<CMidiView*>(app->GetActiveView()), roll);

  // The mark a bar in: play starts there.
  const long bar = 4 * midi->GetDivision();
  midi->SetEditMarkTime(bar);
  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsPlaying());
  auto* state = static_cast<CMidiState*>(midi->GetState());
  EXPECT_GE(state->GetCurrentScoreTime(), bar);
  EXPECT_LT(state->GetCurrentScoreTime(), 2 * bar);
  ASSERT_TRUE(test_support::pumpUntil([&] { return state->GetCurrentScoreTime() > bar + 60; }));

  // Paused, play goes on where it paused, even with the mark moved on.
  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsPaused());
  const long paused = state->GetCurrentScoreTime();
  midi->SetEditMarkTime(3 * bar);
  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsPlaying());
  EXPECT_GE(state->GetCurrentScoreTime(), paused);
  EXPECT_LT(state->GetCurrentScoreTime(), 3 * bar);

  // Rewind clears the mark: play starts at the beginning.
  main->SendMessage(WM_COMMAND, kCmdRewind);
  EXPECT_FALSE(midi->IsPlaying());
  EXPECT_EQ(midi->GetEditMarkTime(), -1);
  main->SendMessage(WM_COMMAND, kCmdPlayOnOff);
  ASSERT_TRUE(midi->IsPlaying());
  EXPECT_LT(state->GetCurrentScoreTime(), bar);
  main->SendMessage(WM_COMMAND, kCmdStop);
}
