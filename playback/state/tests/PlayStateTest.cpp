// Playing a model through the engine: the notes sound at the times the
// tempo and the playback order give and in that order, each played record
// comes back by its handle (highlights on and off), the loop record sits
// at the range end or, without one, at the end of the music, overlapping
// notes of one pitch keep sounding, and play and score time follow the
// playback order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "playback/iterators/tests/RepeatedPart.h"
#include "playback/state/CPlayHints.h"
#include "playback/state/tests/PlaybackFixture.h"
#include "score-base/midi-link/CMidiInstrument.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A document that hears the playback hints: each highlight as "+60" or
// "-60", and whether a play-time hint said playback runs.
struct PlayDocument : TestMidiDocument {
  void UpdatePlaybackViews(long code, CObject* hint) override {
    if (auto* h = dynamic_cast<CPlayHighlight*>(hint)) {
      auto* note = dynamic_cast<CMidiNote*>(h->m_pEvent);
      highlights.push_back((h->m_bOn ? "+" : "-") + std::to_string(note != nullptr ? note->GetPitch() : -1));
    }
    TestMidiDocument::UpdatePlaybackViews(code, hint);
  }
  std::vector<std::string> highlights;
};

// The repeated part (bars 0, 1, 0, 1, 2 of 480 ticks) with a quarter note
// (120 ticks) at the start of each bar, pitch 60 + bar; division 120 at the
// default tempo of 100 quarters a minute: 5 ms a tick.
struct RepeatedNotes : RepeatedPartOf<PlayDocument> {
  RepeatedNotes() {
    for (int bar = 0; bar < 3; ++bar) Add(bar, 0, 60 + bar, 120);
    midi.UpdateDefaultTempoEvent();
  }
  CMidiNote* Add(int bar, long time, int pitch, long duration) {
    auto* note = new CMidiNote(midi.GenID(), pitch, 90, time, duration);
    Measure(bar)->InsertEvent(note);
    return note;
  }
};

// Each note word as "on 60 @ms" or "off 60 @ms".
std::vector<std::string> Describe(const std::vector<Sounded>& sounded) {
  std::vector<std::string> out;
  for (const Sounded& s : sounded) {
    const bool on = (s.word & 0xF0) == 0x90 && ((s.word >> 16) & 0x7F) != 0;
    out.push_back(std::string(on ? "on " : "off ") + std::to_string((s.word >> 8) & 0x7F) + " @" +
                  std::to_string(s.ms));
  }
  return out;
}

// The records of the play buffer, taken out in order.
std::vector<TIMEREVENT> Drain(LPCIRCULARBUFFER buffer) {
  std::vector<TIMEREVENT> out;
  TIMEREVENT ev;
  while (!IsBufEmpty16(buffer) && GetEvent16(buffer, &ev)) out.push_back(ev);
  return out;
}

const DWORD kLoopWord = DWORD(150) << 24;

}  // namespace

TEST_F(PlaybackTest, AScoreWithARepeatPlaysItsBarsInPlaybackOrderAtTheTempoTimes) {
  RepeatedNotes model;
  playback->RegisterPlaybackListener(reinterpret_cast<HWND>(intptr_t(0x2000)));
  model.midi.StartPlayback();
  ASSERT_TRUE(playback->IsPlaying());
  const std::vector<Sounded> notes = Notes(Run(20000));
  EXPECT_FALSE(playback->IsPlaying());
  // 480 ticks a bar = 2400 ms; a quarter lasts 600 ms.
  EXPECT_EQ(Describe(notes), (std::vector<std::string>{"on 60 @0", "off 60 @600", "on 61 @2400", "off 61 @3000",
                                                        "on 60 @4800", "off 60 @5400", "on 61 @7200", "off 61 @7800",
                                                        "on 62 @9600", "off 62 @10200"}));
  // The engine reported the records in play time, the last at the last
  // note's end.
  ASSERT_FALSE(takenTimes.empty());
  EXPECT_TRUE(std::is_sorted(takenTimes.begin(), takenTimes.end()));
  EXPECT_EQ(takenTimes.back(), 4 * 480 + 120);
  // The listener heard the start and the stop; the state went back to the
  // start with nothing left buffered.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].message, UINT(WM_PLAYBACK_STARTED));
  EXPECT_EQ(told[0].wParam, WPARAM(1));
  EXPECT_EQ(told[1].message, UINT(WM_PLAYBACK_STOPPED));
  CMidiState* state = playback->GetMidiState();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->IsAtStart());
  EXPECT_EQ(state->GetCurrentPlayTime(), 0);
  EXPECT_EQ(state->GetPlayState()->GetBufferedCount(), 0u);
}

TEST_F(PlaybackTest, EachPlayedRecordComesBackByItsHandleAndHighlightsItsNote) {
  RepeatedNotes model;
  model.midi.StartPlayback();
  Run(20000);
  EXPECT_EQ(model.document.highlights,
            (std::vector<std::string>{"+60", "-60", "+61", "-61", "+60", "-60", "+61", "-61", "+62", "-62"}));
}

TEST_F(PlaybackTest, TheLoopRecordSitsAtTheRangeEndOrAtTheEndOfTheMusic) {
  struct Case {
    const char* name;
    bool playAll;
    LONG loopAt;  // play time of the loop record
    std::vector<std::string> beforeLoop;
  };
  // Bar 0 ends at 480, where bar 1's note 61 would start; the whole music
  // (bars 0, 1, 0, 1, 2) ends at 2400.
  const std::vector<Case> cases{
      {"range of bar 0", false, 480, {"on 60 @0", "off 60 @120", "on 70 @360", "off 70 @480"}},
      {"whole music", true, 2400, {"on 60 @0", "off 60 @120", "on 70 @360", "off 70 @480", "on 61 @480",
                                   "off 61 @600", "on 60 @960", "off 60 @1080", "on 70 @1320", "off 70 @1440",
                                   "on 61 @1440", "off 61 @1560", "on 62 @1920", "off 62 @2040"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepeatedNotes model;
    model.Add(0, 360, 70, 120);
    model.midi.SetPlayAll(c.playAll);
    model.midi.SetPlayRange(0, 0);
    model.midi.SetLoop(true);
    model.midi.StartPlayback();
    // The fills that follow the engine's reports of an empty buffer, until
    // the loop record and then the range start's first note are queued.
    CMidiPlayState* play = playback->GetMidiState()->GetPlayState();
    std::vector<TIMEREVENT> records;
    auto isLoop = [](const TIMEREVENT& r) { return (r.dwMsgFwd >> 24) == 150; };
    for (int fill = 0; fill < 4; ++fill) {
      for (const TIMEREVENT& r : Drain(play->GetBuffer())) records.push_back(r);
      auto loop = std::find_if(records.begin(), records.end(), isLoop);
      if (loop != records.end() && std::any_of(loop, records.end(), [](const TIMEREVENT& r) { return (r.dwMsgFwd & 0xF0) == 0x90; }))
        break;
      ASSERT_TRUE(play->FillBuffer());
    }
    auto loop = std::find_if(records.begin(), records.end(), isLoop);
    ASSERT_NE(loop, records.end());
    EXPECT_EQ(loop->dwTime, c.loopAt);
    EXPECT_EQ(loop->dwMsgFwd, kLoopWord);  // back to play time 0
    EXPECT_EQ(loop->dwMsgBack, kLoopWord);
    std::vector<Sounded> before, after;
    for (auto r = records.begin(); r != records.end(); ++r)
      if (r != loop) (r < loop ? before : after).push_back({DWORD(r->dwTime), r->dwMsgFwd});
    EXPECT_EQ(Describe(Notes(before)), c.beforeLoop);
    ASSERT_FALSE(Notes(after).empty());
    EXPECT_EQ(Describe(Notes(after)).front(), "on 60 @0");
    playback->Stop();
  }
}

TEST_F(PlaybackTest, AShortNoteInsideALongerOneOfThePitchDoesNotCutItOff) {
  RepeatedNotes model;
  CInstrumentList list(&model.document);
  model.document.m_pInstruments = &list;
  CMidiInstrument* piano = list.MakeInstrument();
  piano->SetChannel(0);
  // In bar 2: 72 from 0 to 240 and again from 60 to 120.
  CMidiNote* longNote = model.Add(2, 0, 72, 240);
  CMidiNote* shortNote = model.Add(2, 60, 72, 60);
  longNote->SetInstrument(piano);
  shortNote->SetInstrument(piano);
  model.midi.StartPlayback();
  std::vector<std::string> heard;
  for (const std::string& s : Describe(Notes(Run(20000))))
    if (s.find(" 72 ") != std::string::npos) heard.push_back(s);
  // Bar 2 starts at play time 1920 = 9600 ms.
  EXPECT_EQ(heard, (std::vector<std::string>{"on 72 @9600", "on 72 @9900", "off 72 @10800"}));
  // The notes go before the instrument list they play with.
  model.midi.ClearMidi();
}

TEST_F(PlaybackTest, PlayTimeAndScoreTimeFollowThePlaybackOrder) {
  RepeatedNotes model;
  model.midi.CreateState(false);
  auto* state = static_cast<CMidiState*>(model.midi.GetState());
  struct Case {
    long play, score;
  };
  // Bars 0, 1, 0, 1, 2: play 1200 is the second pass of bar 0.
  for (const Case& c : {Case{0, 0}, Case{600, 600}, Case{1200, 240}, Case{1500, 540}, Case{2000, 1040}}) {
    SCOPED_TRACE(c.play);
    EXPECT_EQ(state->GetScoreTimeForPlayTime(0, c.play), c.score);
  }
  // A score time of bar 1 gives its first pass.
  EXPECT_EQ(state->GetFirstPlayTimeForScoreTime(0, 600), 600);
  EXPECT_EQ(state->GetFirstPlayTimeForScoreTime(0, 1000), 1960);
  EXPECT_EQ(state->GetPlayEndTime(0), 2400);
  // In shuttle mode play time is score time.
  state->SetShuttle(true);
  EXPECT_EQ(state->GetScoreTimeForPlayTime(0, 1200), 1200);
  state->SetShuttle(false);
  // Jumping by bars walks the order; the first bar cannot go back.
  state->JumpMeasures(-1);
  EXPECT_EQ(state->GetCurrentPlayTime(), 0);
  state->JumpMeasures(3);
  EXPECT_EQ(state->GetCurrentPlayTime(), 1440);
  EXPECT_EQ(state->GetCurrentScoreTime(), 480);
  state->JumpMeasures(5);
  EXPECT_EQ(state->GetCurrentPlayTime(), 1920);
  // Without the order (shuttle), two and a half bars after the end of the
  // last bar is three bars past it; the bar stays the last.
  state->SetShuttle(true);
  state->JumpToPlayTime(1440 + 2 * 480 + 240);
  EXPECT_EQ(state->GetMeasuresPastEnd(), 3);
  EXPECT_EQ(state->GetCurrentSystem(), model.Bar(2));
  // One bar forward from there without the order moves one more bar past.
  state->JumpMeasures(1);
  EXPECT_EQ(state->GetCurrentPlayTime(), 1440 + 3 * 480);
}

TEST_F(PlaybackTest, TheExternalClockStepIsOneMidiClockAtTheTempo) {
  RepeatedNotes model;
  struct Case {
    long bpm;
    DWORD ms;
  };
  // A quarter is 24 clocks: 100 a minute = 600 ms / 24 = 25 ms; 120 a
  // minute = 20.8 ms, rounded; 60 a minute = 41.7 ms, rounded.
  for (const Case& c : {Case{100, 25}, Case{120, 21}, Case{60, 42}}) {
    SCOPED_TRACE(c.bpm);
    model.midi.CreateState(false);
    static_cast<CMidiState*>(model.midi.GetState())->SetCurrentTempoBPM(c.bpm);
    model.midi.StartPlayback();
    ASSERT_TRUE(playback->IsPlaying());
    EXPECT_EQ(timerstatus16.dwClockMs, c.ms);
    model.midi.StopPlayback();
  }
}

TEST_F(PlaybackTest, StartAndStopTellTheListenersAndAFailedStartLeavesTheStateReset) {
  RepeatedNotes model;
  HWND a = reinterpret_cast<HWND>(intptr_t(0x2000));
  HWND b = reinterpret_cast<HWND>(intptr_t(0x3000));
  playback->RegisterPlaybackListener(a);
  playback->RegisterPlaybackListener(b);
  playback->RegisterPlaybackListener(a);
  // Stopping while idle tells nobody.
  playback->Stop();
  Deliver();
  EXPECT_TRUE(told.empty());
  // The engine's timer cannot start.
  host.nextTimer = 0;
  model.midi.StartPlayback();
  Deliver();
  EXPECT_FALSE(playback->IsPlaying());
  ASSERT_EQ(told.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(told[size_t(i)].message, UINT(WM_PLAYBACK_STARTED));
    EXPECT_EQ(told[size_t(i)].wParam, WPARAM(0));
    EXPECT_EQ(told[size_t(3 + i)].message, UINT(WM_PLAYBACK_STOPPED));
  }
  EXPECT_TRUE(model.midi.GetState()->IsAtStart());
  // Unregistering removes both registrations of a.
  told.clear();
  playback->UnregisterPlaybackListener(a);
  model.midi.StartPlayback();
  model.midi.StopPlayback();
  Deliver();
  ASSERT_EQ(told.size(), 2u);
}

TEST_F(PlaybackTest, ANoteTiedOverTheRepeatEndsAtTheJumpAndSoundsOnceOnTheWayOn) {
  // In bar 1 a note from 240 tied into bar 2 for 240 more. The first pass
  // jumps back to bar 0 at play time 960 (4800 ms): the note ends there.
  // The second pass goes on into bar 2: the tied part is not struck again
  // and ends at bar 2's 240 (play time 2160).
  RepeatedNotes model;
  CMidiNote* note = model.Add(1, 240, 65, 120);
  ASSERT_TRUE(model.track->SetNoteLength(note, 480));
  ASSERT_NE(note->GetNextTiedNote(), nullptr);
  model.midi.StartPlayback();
  std::vector<std::string> heard;
  for (const std::string& s : Describe(Notes(Run(20000))))
    if (s.find(" 65 ") != std::string::npos) heard.push_back(s);
  EXPECT_EQ(heard, (std::vector<std::string>{"on 65 @3600", "off 65 @4800", "on 65 @8400", "off 65 @10800"}));
}

TEST_F(PlaybackTest, ShuttlingQueuesTheEventsOfTheSpanBothWaysAndTurnsRound) {
  RepeatedNotes model;
  model.midi.CreateState(false);
  auto* state = static_cast<CMidiState*>(model.midi.GetState());
  state->SetShuttle(true);
  state->JumpToPlayTime(480);
  model.midi.StartShuttlePlayback();
  ASSERT_TRUE(playback->IsPlaying());
  CMidiPlayState* play = state->GetPlayState();
  // Forwards from 480 to 960, in bar order: 61 on and off, 62 on, each
  // record with the message that undoes it backwards. (The state's
  // ShuttleTo would also have the engine play them at once.)
  play->ShuttleTo(960);
  std::vector<std::string> forward;
  for (const TIMEREVENT& r : Drain(play->GetBuffer())) {
    // Backwards the same pitch turns the other way (a note-on's record
    // ends the note, a note-off's starts it).
    EXPECT_EQ(r.dwMsgBack & 0xFF00, r.dwMsgFwd & 0xFF00);
    EXPECT_EQ((r.dwMsgBack & 0xF0) ^ (r.dwMsgFwd & 0xF0), 0x10u);
    forward.push_back(Describe({{DWORD(r.dwTime), r.dwMsgFwd}}).front());
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"on 61 @480", "off 61 @600", "on 62 @960"}));
  EXPECT_TRUE(play->IsShuttleForward());
  // Back to 600: the buffer turns round and takes the span backwards.
  play->ShuttleTo(600);
  EXPECT_FALSE(play->IsShuttleForward());
  EXPECT_EQ(CBufGetDir16(play->GetBuffer()), -1);
  EXPECT_EQ(play->GetShuttlePos(), 600);
}

TEST(PlayLocations, SortIntoPlayingOrderAndAreFoundByTheirTrack) {
  MidiFixture model;
  CMidiTrack* tracks[2];
  for (CMidiTrack*& track : tracks) {
    track = new CMidiTrack(model.midi.GenID(), model.part, false);
    model.part->AppendTrack(track);
  }
  model.part->AppendNewSystem(true);
  model.part->AppendNewSystem(true);
  auto* late = new CMidiNote(model.midi.GenID(), 64, 90, 0, 120);
  model.Bar(1)->GetMeasureByTrack(tracks[0])->InsertEvent(late);
  auto* early = new CMidiNote(model.midi.GenID(), 60, 90, 240, 120);
  model.Bar(0)->GetMeasureByTrack(tracks[1])->InsertEvent(early);
  std::vector<CMidiLocation> locations{CMidiLocation(late, 1), CMidiLocation(early, 1)};
  CMidiPlayState::SortLoc(locations);
  ASSERT_EQ(locations.size(), 2u);
  EXPECT_EQ(locations[0].GetEvent(), early);
  EXPECT_EQ(locations[1].GetEvent(), late);
  const CMidiLocation* found = CMidiPlayState::FindTrack(locations, tracks[0]->GetID());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetEvent(), late);
  EXPECT_EQ(CMidiPlayState::FindTrack(locations, 999999u), nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
