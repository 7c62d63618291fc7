// The event base: placement in measures, times (held to 32 bits),
// visibility, the views' rectangles and the event-list columns.
#include <gtest/gtest.h>

#include <climits>

#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/IMidiEventRect.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/structure/CMeasure.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(TrackEvent, AFreshEventStandsInNoMeasure) {
  TestEvent event(3);
  EXPECT_EQ(event.GetStatus(), 0);
  EXPECT_EQ(event.GetTime(MIDI_TIME_PLAYED), 0);
  EXPECT_EQ(event.GetTime(MIDI_TIME_DISPLAY), 0);
  EXPECT_EQ(event.GetMeasure(), nullptr);
  EXPECT_EQ(event.GetAbsDisplayTime(), 0);
  EXPECT_EQ(event.GetMidi(), nullptr);
  EXPECT_TRUE(event.IsEventVisible(MIDI_TIME_DISPLAY));
  EXPECT_EQ(event.GetMainEvent(), &event);
  EXPECT_EQ(event.Clone(), nullptr);
  EXPECT_EQ(event.GetParamCount(), 6);
}

TEST(TrackEvent, EntersAndLeavesMeasures) {
  MidiFixture f(2);
  CMidiMeasure* first = f.Bar(0)->GetTempoMeasure();
  CMidiMeasure* second = f.Bar(1)->GetTempoMeasure();
  auto* event = new TestEvent(f.midi.GenID(), 0xFF, 30);
  EXPECT_TRUE(event->InsertSelfToMeasure(second));
  EXPECT_FALSE(event->InsertSelfToMeasure(second));
  EXPECT_EQ(second->GetNumEvents(), 1);
  EXPECT_EQ(event->GetAbsTime(), 510);
  event->SetTimes(30, 40);
  EXPECT_EQ(event->GetAbsTime(MIDI_TIME_DISPLAY), 520);
  EXPECT_EQ(event->GetTrack(), f.part->GetTempoTrack());
  EXPECT_EQ(event->GetMidi(), &f.midi);

  // Moving the bar moves the event without touching it.
  f.Bar(0)->SetSignature(3, 4, 120, 8);
  EXPECT_EQ(event->GetAbsTime(), 390);

  EXPECT_FALSE(event->RemoveSelfFromMeasure(first, true));  // not there: nothing deleted
  EXPECT_EQ(event->GetMeasure(), second);
  EXPECT_TRUE(event->RemoveSelfFromMeasure(second, false));
  EXPECT_EQ(event->GetMeasure(), nullptr);
  EXPECT_EQ(second->GetNumEvents(), 0);
  int before = first->GetNumEvents();  // the first bar's new time signature
  first->InsertEvent(event);
  EXPECT_EQ(event->GetMeasure(), first);
  EXPECT_TRUE(event->RemoveSelf());
  EXPECT_EQ(first->GetNumEvents(), before);
}

TEST(TrackEvent, MeasuresKeepTheirEventsInPlayedOrder) {
  MidiFixture f(1);
  CMidiMeasure* measure = f.Bar(0)->GetTempoMeasure();
  auto* late = new TestEvent(1, 0xFF, 200);
  auto* early = new TestEvent(2, 0xFF, 10);
  auto* same = new TestEvent(3, 0xFF, 200);
  measure->InsertEvent(late);
  measure->InsertEvent(early);
  measure->InsertEvent(same);
  auto order = [&] { return std::vector<CMidiTrackEvent*>(measure->GetEvents().begin(), measure->GetEvents().end()); };
  EXPECT_EQ(order(), (std::vector<CMidiTrackEvent*>{early, late, same}));
  early->SetTime(300);
  measure->SortEvent(early);
  EXPECT_EQ(order(), (std::vector<CMidiTrackEvent*>{late, same, early}));
}

TEST(TrackEvent, GeneratedEventsAreHiddenFromTheDisplayViews) {
  TestEvent event(1);
  event.SetAutomaticGroup(reinterpret_cast<CMidiNoteGroup*>(&event));  // any group
  EXPECT_TRUE(event.IsEventVisible(MIDI_TIME_PLAYED));
  EXPECT_FALSE(event.IsEventVisible(MIDI_TIME_DISPLAY));
  event.SetAutomaticGroup(nullptr);
}

TEST(TrackEvent, EventListColumns) {
  MidiFixture f(2);
  TestEvent loose(1, 0x90);
  EXPECT_EQ(loose.GetParamName(0), CString("Event"));
  EXPECT_EQ(loose.GetParamName(1), CString("Channel"));
  EXPECT_EQ(loose.GetParamName(2), CString("Time"));
  EXPECT_EQ(loose.GetParamName(4), CString("Pitch"));
  EXPECT_EQ(loose.GetParamName(9), CString("Value 5"));
  EXPECT_EQ(loose.GetParamName(10), CString(""));
  EXPECT_EQ(loose.GetParamString(0, MIDI_TIME_PLAYED), CString("Note"));
  EXPECT_EQ(loose.GetParamString(2, MIDI_TIME_PLAYED), CString(""));

  CMidiMeasure* measure = f.Bar(1)->GetTempoMeasure();
  auto* event = new TestEvent(2, 0xB0, 125);
  measure->InsertEvent(event);
  event->SetDisplayTime(240);
  EXPECT_EQ(event->GetParamString(2, MIDI_TIME_PLAYED), CString("2:2:0005"));
  EXPECT_EQ(event->GetParamString(2, MIDI_TIME_DISPLAY), CString("2:3:0000"));
  EXPECT_EQ(event->GetParamString(3, MIDI_TIME_PLAYED), CString(""));

  // A measure with a score twin lists voices instead of channels.
  CMeasure scoreMeasure(77);
  measure->SetCorrespondingScoreMeasure(&scoreMeasure);
  EXPECT_EQ(event->GetParamName(1), CString("Voice"));
  measure->SetCorrespondingScoreMeasure(nullptr);
}

TEST(TrackEvent, EventNames) {
  struct Case {
    int status;
    const char* name;
  };
  const Case cases[] = {
      {0x80, "Note Off"},        {0x90, "Note"},           {0xA0, "Key Pressure"},
      {0xB0, "Control Change"},  {0xC0, "Program Change"}, {0xD0, "Channel Pressure"},
      {0xE0, "Pitch Bend"},      {0xF0, "System Exclusive"}, {0xF7, "System Exclusive"},
      {0xFF, "Meta Event"},      {0x92, ""},               {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CMidiTrackEvent::GetEventName(c.status), CString(c.name)) << c.status;
}

namespace {

// A view's rectangle that knows whether its event is still there.
class TestRect : public IMidiEventRect {
 public:
  void ClearEvent() override { m_bCleared = true; }
  bool m_bCleared = false;
};

}  // namespace

TEST(TrackEvent, ViewRectanglesHearWhenTheirEventIsGone) {
  TestRect first;
  TestRect second;
  int view1 = 0;
  int view2 = 0;
  auto* event = new TestEvent(1, 0x90);
  event->SetViewRect(&view1, &first);
  event->SetViewRect(&view2, &second);
  EXPECT_EQ(event->GetViewRect(&view1), &first);
  event->RemoveViewRect(&view2, &second);
  EXPECT_EQ(event->GetViewRect(&view2), nullptr);

  // A transient copy going away leaves the original's rectangles alone.
  {
    TestEvent copy(0);
    copy = *event;
    EXPECT_EQ(copy.GetStatus(), 0x90);
    EXPECT_EQ(copy.GetViewRect(&view1), nullptr);
  }
  EXPECT_FALSE(first.m_bCleared);

  delete event;
  EXPECT_TRUE(first.m_bCleared);
  EXPECT_FALSE(second.m_bCleared);
}

TEST(TrackEvent, AnAutomaticGroupAndTheViewRectanglesComeAndGoApart) {
  TestRect rect;
  int view = 0;
  auto* group = reinterpret_cast<CMidiNoteGroup*>(&view);  // any group
  TestEvent event(1, 0x90);
  event.SetAutomaticGroup(group);
  event.SetViewRect(&view, &rect);
  event.ClearViewRects();
  EXPECT_TRUE(rect.m_bCleared);
  EXPECT_EQ(event.GetViewRect(&view), nullptr);
  EXPECT_EQ(event.GetAutomaticGroup(), group);

  TestRect again;
  event.SetViewRect(&view, &again);
  event.SetAutomaticGroup(nullptr);
  EXPECT_EQ(event.GetAutomaticGroup(), nullptr);
  EXPECT_TRUE(event.IsEventVisible(MIDI_TIME_DISPLAY));
  EXPECT_EQ(event.GetViewRect(&view), &again);
  event.RemoveViewRect(&view, &again);
  EXPECT_EQ(event.GetViewRect(&view), nullptr);
  EXPECT_FALSE(again.m_bCleared);
}

TEST(TrackEvent, ATimePastThirtyTwoBitsIsHeldAtTheLargestRatherThanWrapped) {
  TestEvent event(1);
  event.SetTimes(2147483647L + 10, -2147483648L - 10);
  EXPECT_EQ(event.GetTime(MIDI_TIME_PLAYED), 2147483647L);
  EXPECT_EQ(event.GetTime(MIDI_TIME_DISPLAY), -2147483648L);

  // Each setter alone, at and just past both ends, leaves the other time.
  const struct {
    long time;
    long held;
  } cases[] = {{2147483647L, 2147483647L},  {2147483648L, 2147483647L},   {LONG_MAX, 2147483647L},
               {-2147483648L, -2147483648L}, {-2147483649L, -2147483648L}, {LONG_MIN, -2147483648L},
               {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    event.SetTimes(5, 7);
    event.SetTime(c.time);
    EXPECT_EQ(event.GetTime(MIDI_TIME_PLAYED), c.held);
    EXPECT_EQ(event.GetTime(MIDI_TIME_DISPLAY), 7);
    event.SetDisplayTime(c.time);
    EXPECT_EQ(event.GetTime(MIDI_TIME_DISPLAY), c.held);
    EXPECT_EQ(event.GetTime(MIDI_TIME_PLAYED), c.held);
  }
}

// A note's end event takes the note's times plus its durations, each held
// as any event's time: past the largest it stays there, below the smallest
// likewise, and the played and display ends do not trade places.
TEST(TrackEvent, ANoteEndTakesTheNotesTimesPlusItsDurationsHeldToThirtyTwoBits) {
  CMidiNote note(1, 60, 100, 2147483600L, 10);
  note.SetDisplayTime(-2147483600L);
  CMidiDurationEndEvent* end = note.CreateEnd();
  const struct {
    long played;
    long display;
    long heldPlayed;
    long heldDisplay;
  } cases[] = {{47, -47, 2147483647L, -2147483647L},
               {100, -100, 2147483647L, -2147483648L},
               {-100, 100, 2147483500L, -2147483500L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    note.StoreDurations(c.played, c.display);
    note.SetEnd(end);
    EXPECT_EQ(end->GetTime(MIDI_TIME_PLAYED), c.heldPlayed);
    EXPECT_EQ(end->GetTime(MIDI_TIME_DISPLAY), c.heldDisplay);
  }
}

// A note keeps its numbers in narrow fields: the data bytes at their top
// value stay themselves, and durations past 32 bits are held at the largest
// as the times are, so that neither turns into a value of the other sign.
TEST(TrackEvent, ANotesBytesAndDurationsKeepTheirValuesAtTheEdgesOfTheirFields) {
  CMidiNote note(1, 127, 127, 0, 2147483647L + 10);
  note.SetOffVelocities(127, 127, false);
  note.SetVoice(-1);
  EXPECT_EQ(note.GetPitch(), 127);
  EXPECT_EQ(note.GetVelocity(MIDI_TIME_PLAYED), 127);
  EXPECT_EQ(note.GetOffVelocity(MIDI_TIME_DISPLAY), 127);
  EXPECT_EQ(note.GetVoice(), -1);
  EXPECT_EQ(note.GetDuration(MIDI_TIME_PLAYED), 2147483647L);
  note.SetDurations(-2147483648L - 10, 2147483647L + 10);
  EXPECT_EQ(note.GetDuration(MIDI_TIME_PLAYED), -2147483648L);
  EXPECT_EQ(note.GetDuration(MIDI_TIME_DISPLAY), 2147483647L);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
