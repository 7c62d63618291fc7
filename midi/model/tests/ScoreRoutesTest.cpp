// Channel events mirrored from the score: their undoable edits go to the
// score chunk they mirror, and an event inserted into a measure mirrored
// from the score is made as a score chunk.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/tests/EffectBench.h"
#include "score-model/elements/CChanPressureChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CKeyPressureChunk.h"
#include "score-model/elements/CPitchBendChunk.h"
#include "score-model/elements/CProgramChangeChunk.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The MIDI chunks of the first score bar as "type:number/value@time".
std::string ScoreChunks(EffectBench& b) {
  std::string out;
  for (CMeasureChunk* chunk : b.score.Measure(0)->GetChunks()) {
    auto* midi = dynamic_cast<CMidiChunk*>(chunk);
    if (midi == nullptr) continue;
    CMidiChunkData data = midi->GetData();
    unsigned long type = midi->GetType();
    std::string code{static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                     static_cast<char>(type)};
    out += (out.empty() ? "" : " ") + code + ":" + std::to_string(data.number) + "/" + std::to_string(data.value) +
           "@" + std::to_string(data.time);
  }
  return out;
}

CMidiChunk* FirstMidiChunk(EffectBench& b) {
  for (CMeasureChunk* chunk : b.score.Measure(0)->GetChunks())
    if (auto* midi = dynamic_cast<CMidiChunk*>(chunk)) return midi;
  return nullptr;
}

struct Route {
  const char* what;
  // Inserts the event into the first bar at tick 120 (the score route).
  std::function<void(CScoreOperator*, CMidiMeasure*)> insert;
  const char* inserted;
  // Makes a MIDI event of the kind, links it to the chunk and edits it.
  std::function<void(CScoreOperator*, CMidiChunk*, CMidiMeasure*)> edit;
  const char* edited;
};

// Links a fresh event of class E to the chunk, in the measure.
template <class E>
E* Mirror(CMidiChunk* chunk, CMidiMeasure* measure, unsigned int id) {
  auto* event = new E(id);
  event->SetTimes(120, 120);
  measure->InsertEvent(event);
  event->SetCorrespondingScoreObject(chunk);
  return event;
}

TEST(ScoreRoutes, EditsOfMirroredChannelEventsGoToTheScoreAndBackWithUndo) {
  const unsigned long at = ScoreTime(120);
  const std::string time = "@" + std::to_string(at);
  const Route routes[] = {
      {"channel pressure",
       [](CScoreOperator* op, CMidiMeasure* m) { CMidiChannelPressure::OpInsert(op, m, nullptr, 120, 50); },
       "chpr:0/50",
       [](CScoreOperator* op, CMidiChunk* chunk, CMidiMeasure* m) {
         Mirror<CMidiChannelPressure>(chunk, m, 9001)->OpChangePressure(op, 70);
       },
       "chpr:0/70"},
      {"key pressure",
       [](CScoreOperator* op, CMidiMeasure* m) { CMidiKeyPressure::OpInsert(op, m, nullptr, 120, 50, 64); },
       "kepr:64/50",
       [](CScoreOperator* op, CMidiChunk* chunk, CMidiMeasure* m) {
         Mirror<CMidiKeyPressure>(chunk, m, 9001)->OpChangePitch(op, 67);
       },
       "kepr:67/50"},
      {"pitch bend", [](CScoreOperator* op, CMidiMeasure* m) { CMidiPitchBend::OpInsert(op, m, nullptr, 120, -300); },
       "bend:-300/0",
       [](CScoreOperator* op, CMidiChunk* chunk, CMidiMeasure* m) {
         Mirror<CMidiPitchBend>(chunk, m, 9001)->OpChangeBend(op, 2000);
       },
       "bend:2000/0"},
      {"program change",
       [](CScoreOperator* op, CMidiMeasure* m) { CMidiProgramChange::OpInsert(op, m, nullptr, 120, false, 41); },
       "pchg:41/0",
       [](CScoreOperator* op, CMidiChunk* chunk, CMidiMeasure* m) {
         Mirror<CMidiProgramChange>(chunk, m, 9001)->OpChangeInstrumentKind(op, 73);
       },
       "pchg:73/0"},
      {"controller",
       [](CScoreOperator* op, CMidiMeasure* m) { CMidiControlEvent::OpInsert(op, m, nullptr, 120, 7, 100); },
       "ctrl:7/100",
       [](CScoreOperator* op, CMidiChunk* chunk, CMidiMeasure* m) {
         auto* event = new CMidiControlEvent(9001);
         event->SetTimes(120, 120);
         m->InsertEvent(event);
         event->SetCorrespondingScoreControl(dynamic_cast<CControlEvChunk*>(chunk), 0);
         event->RefreshFromScore();
         event->OpChangeControl(op, 7, 90);
         EXPECT_EQ(event->GetValue(), 90) << "the event takes the twin's new value";
       },
       "ctrl:7/90"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.what);
    EffectBench b;
    CScoreOperator* op = &b.score.bench.m_Operator;
    CUndoManager& undo = b.score.bench.m_Undo;
    const int events = b.Measure(0)->GetNumEvents();

    r.insert(op, b.Measure(0));
    EXPECT_EQ(ScoreChunks(b), std::string(r.inserted) + time);
    EXPECT_EQ(b.Measure(0)->GetNumEvents(), events) << "the conversion makes the MIDI twin";
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ScoreChunks(b), "");
    ASSERT_TRUE(undo.Redo());

    CMidiChunk* chunk = FirstMidiChunk(b);
    ASSERT_NE(chunk, nullptr);
    op->BeginOperation(1);
    r.edit(op, chunk, b.Measure(0));
    op->FinishOperation();
    EXPECT_EQ(ScoreChunks(b), std::string(r.edited) + time);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ScoreChunks(b), std::string(r.inserted) + time);
    ASSERT_TRUE(undo.Redo());

    // Removing the event removes what it mirrors.
    auto* event = dynamic_cast<CMidiEvent*>(b.Measure(0)->GetEventByID(9001));
    ASSERT_NE(event, nullptr);
    op->BeginOperation(1);
    EXPECT_TRUE(event->OpRemove(op));
    op->FinishOperation();
    EXPECT_EQ(ScoreChunks(b), "");
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(ScoreChunks(b), std::string(r.edited) + time);
  }
}

// A score object with two controllers that records what the MIDI side asks.
class RecordingControls : public IControlChange {
 public:
  int GetEventCount() override { return 2; }
  int GetControllerVoice(int) override { return 0; }
  int GetControllerNumber(int index) override { return index == 0 ? 64 : 67; }
  int GetValue(int index) override { return index == 0 ? 127 : 0; }
  void OpSetValue(CScoreOperator*, int index, int value) override {
    calls += "value " + std::to_string(index) + "=" + std::to_string(value) + ";";
  }
  unsigned long GetMidiTimePos(int) override { return 0; }
  void OpSetMidiTimePos(CScoreOperator*, CMidiSystem* bar, int index, unsigned long time) override {
    calls += "move " + std::to_string(index) + " bar " + std::to_string(bar->GetIndex()) + " @" +
             std::to_string(time) + ";";
  }
  std::string calls;
};

TEST(ScoreRoutes, AMirroredControllerMovesAndChangesItsOwnControllerOfTheTwin) {
  EffectBench b;
  CScoreOperator* op = &b.score.bench.m_Operator;
  RecordingControls controls;
  auto* event = new CMidiControlEvent(9001);
  event->SetTimes(120, 120);
  b.Measure(0)->InsertEvent(event);
  event->SetCorrespondingScoreControl(&controls, 1);
  event->RefreshFromScore();
  EXPECT_EQ(event->GetControllerNumber(), 67);
  EXPECT_EQ(controls.GetCorrespondingMidiControls(), std::vector<IMidiControlTwin*>{event});

  op->BeginOperation(1);
  event->OpChangeControl(op, 67, 90);
  event->OpChangeTime(op, 600);  // bar 1, tick 120
  event->OpChangeTime(op, 120);  // where it is: nothing
  op->FinishOperation();
  EXPECT_EQ(controls.calls, "value 1=90;move 1 bar 1 @" + std::to_string(ScoreTime(120)) + ";");

  // The event's end lets the score object forget it.
  EXPECT_TRUE(event->RemoveSelf());
  EXPECT_TRUE(controls.GetCorrespondingMidiControls().empty());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
