// The timer procedure on an injected clock: playing due events, posted
// notifications, markers, the metronome, relocation.
#include "playback/tests/EngineFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

constexpr DWORD kNoteOn60 = 0x00403C90;   // slot 0, channel 1, note 60, velocity 64
constexpr DWORD kNoteOff60 = 0x00003C80;
constexpr DWORD kNothing = 0x94000000;    // command 148: no effect

// One tick per millisecond of play time: 1000 ticks per second.
void MillisecondTicks() { MidiMessage16(CMidiTimerDll::FormatMidiGeneralMessage(135, 1000 << 8), 0); }

}  // namespace

TEST_F(EngineTest, PlaysEachEventWhenItsTimeComesAndReportsIt) {
  MillisecondTicks();
  Put(10, kNoteOn60, 7);
  Put(20, kNoteOff60, 8);
  Start();
  EXPECT_EQ(1u, host.lastPeriod);
  Tick();  // play time starts at the first event's time
  ASSERT_EQ(std::vector<DWORD>{kNoteOn60}, Internal());
  Advance(9);  // 19 ms: the note off is not due
  EXPECT_EQ(1u, Internal().size());
  Advance(1);  // 20 ms: an event whose time equals the tick's is due
  EXPECT_EQ((std::vector<DWORD>{kNoteOn60, kNoteOff60}), Internal());
  std::vector<std::pair<WPARAM, LPARAM>> taken;
  for (const Posted& p : host.posted)
    if (p.message == WM_TAKENEVENT) taken.emplace_back(p.wParam, p.lParam);
  EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{10, 7}, {20, 8}}), taken);
  EXPECT_EQ(1, buf->nTakenCount);  // counted down at the start: none was queued
}

TEST_F(EngineTest, PeriodMessageIsPostedOnceWhilePendingAndOnlyAfterAMove) {
  MillisecondTicks();
  Put(10, kNothing);
  Put(100000, kNothing);
  Start();
  struct Step {
    DWORD advance;
    bool clearPending;
    int periods;  // WM_PERIOD posted so far
  } steps[] = {
      {0, false, 1},  // T 10: first position
      {5, false, 1},  // T 15: one is still queued
      {1, true, 2},   // T 16: handled, moved 6 ticks since the last one posted
      {1, true, 2},   // T 17: moved 1 tick and 1 ms: too little
      {1, true, 3},   // T 18: 2 ticks since the last one posted
  };
  for (const Step& s : steps) {
    if (s.clearPending) SetPending_WM_PERIOD16(buf, 0);
    Advance(s.advance);
    EXPECT_EQ(s.periods, host.Count(WM_PERIOD)) << "at " << host.now;
  }
  EXPECT_EQ(18, host.posted.back().message == WM_PERIOD ? host.posted.back().lParam : -1);
}

TEST_F(EngineTest, EveryTickOnAnEmptyBufferPostsBufferEmpty) {
  MillisecondTicks();
  Put(0, kNothing);
  Start();
  Tick();
  EXPECT_EQ(1, host.Count(WM_BUFFEREMPTY));
  Advance(1);
  Advance(1);
  EXPECT_EQ(3, host.Count(WM_BUFFEREMPTY));
  Put(500, kNothing);  // refilled: the next tick waits for it instead
  Advance(1);
  EXPECT_EQ(3, host.Count(WM_BUFFEREMPTY));
}

TEST_F(EngineTest, MarkerTurnsTheBufferForwardAndMovesTheClockEvenBeforeItsTime) {
  MillisecondTicks();
  Start();  // empty: play time starts at -1
  Put(5000, kMidiMarkerWord);
  Put(5000, kNoteOn60);
  STL_Log0 = 7;
  Tick();
  EXPECT_EQ(1, CBufGetDir16(buf));
  EXPECT_EQ(0, STL_Log0);
  EXPECT_EQ(5000, tGetTime() - liTimePlayOffset);
  // At the marker's time the note after it is due.
  EXPECT_EQ(std::vector<DWORD>{kNoteOn60}, Internal());
}

TEST_F(EngineTest, GoToTimePlaysTheWholeBufferAtOnceWithoutClicks) {
  MillisecondTicks();
  Put(100, kNoteOn60);
  Put(90000, kNoteOff60);
  Start(TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT, 0, 400, 100);
  ClearSent();
  GoToTime16(50, window, buf, TRUE);
  EXPECT_EQ((std::vector<DWORD>{kNoteOn60, kNoteOff60}), Internal());
  EXPECT_TRUE(IsBufEmpty16(buf));
}

TEST_F(EngineTest, StoppedTimerIgnoresALateFiringAndKillsItsTimer) {
  MillisecondTicks();
  Put(0, kNoteOn60);
  Start();
  const UINT_PTR timer = timerstatus16.hTimer;
  StopTimer16();
  EXPECT_EQ(std::vector<UINT_PTR>{timer}, host.killed);
  EXPECT_EQ(0u, timerstatus16.bTimerOn);
  TimerProc16(timer, 0, kTimerOwnTime, 0, 0);
  EXPECT_TRUE(Internal().empty());
}

// ---- Metronome ----

namespace {
const DWORD kHiHat = 0x99 | 42 << 8 | 120 << 16;
const DWORD kLoHat = 0x99 | 42 << 8 | 90 << 16;
const DWORD kHiOff = 0x89 | 42 << 8;
const DWORD kLoOff = 0x89 | 42 << 8;
}  // namespace

TEST_F(EngineTest, MetronomeClicksMeasuresAndBeatsByTheFlags) {
  struct Case {
    WORD flags;
    std::vector<DWORD> clicks;  // over the first measure start, a beat and the next measure start
  } cases[] = {
      {0, {}},
      {TIMERFLAG_CLICKSTAVE, {kHiHat, kHiOff, kHiHat}},
      {TIMERFLAG_CLICKBEAT, {kLoHat, kLoOff, kLoHat, kLoOff, kLoHat}},
      {TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT, {kHiHat, kHiOff, kLoHat, kLoOff, kHiHat}},
  };
  for (const Case& c : cases) {
    MidiTimerEngineResetState();
    CMidiTimerDll::InitializeDll(window);
    host.posted.clear();
    ClearCircularBuffer16(buf);
    MillisecondTicks();
    Put(0, kNothing);
    Start(c.flags, 0, 400, 100);
    ClearSent();
    Tick();       // T 0: nothing is due before 0
    Advance(1);   // T 1: measure start
    Advance(100); // T 101: beat
    Advance(300); // T 401: next measure
    std::vector<DWORD> sent = Internal();
    EXPECT_EQ(c.clicks, sent) << "flags " << c.flags;
    DisableSound16();
  }
}

TEST_F(EngineTest, ClicksStayFiveMillisecondsApart) {
  MillisecondTicks();
  Put(0, kNothing);
  Start(TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT, 0, 400, 2);
  ClearSent();
  Tick();
  Advance(1);  // T 1: measure click
  Advance(2);  // T 3: a beat is due but only 2 ms after the click
  EXPECT_EQ(1u, Internal().size());
  Advance(3);  // T 6: the waiting beat clicks
  EXPECT_EQ((std::vector<DWORD>{kHiHat, kHiOff, kLoHat}), Internal());
}

TEST_F(EngineTest, WithoutLeadInTheGridMovesToTheFirstEvent) {
  MillisecondTicks();
  MidiMessage16(CMidiTimerDll::FormatFlagsMessage(144, 0), 0);  // no lead-in measures
  Put(1000, kNothing);
  Start(TIMERFLAG_CLICKSTAVE, 0, 400, 100);
  EXPECT_EQ(1200, liTimeOfNextStave);
  EXPECT_EQ(1100, liTimeOfNextBeat);  // a grid point on the event itself moves one length on
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
