// Key signatures of MIDI bars: which event is in force on a track, how a
// bar's key is set without repeating the key before it, and how an
// undoable key change goes to the score measure when the measure mirrors
// one and to the measure's own event otherwise.
#include <gtest/gtest.h>

#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/tests/EffectBench.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-model/elements/CKeySignatureChunk.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of three bars with one note track, and an operator with a history.
struct KeyFixture : MidiFixture {
  KeyFixture() : MidiFixture(0), op(&document, &undo, &document.m_Generator) {
    part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int i = 0; i < 3; ++i) part->AppendNewSystem(true);
    undo.SetDocument(&document);
  }
  CMidiMeasure* Measure(int bar) const { return Bar(bar)->GetMeasure(1); }
  // The key of every bar on the note track, "-" for none.
  std::string Keys() const {
    std::string out;
    for (int bar = 0; bar < 3; ++bar) {
      CMidiMetaKeySignature* key = Bar(bar)->GetKeySignature(1);
      out += (bar > 0 ? " " : "") + (key == nullptr ? std::string("-") : std::to_string(key->GetKey()));
      if (key != nullptr && key->GetMeasure() == Measure(bar)) out += "*";  // the bar's own event
    }
    return out;
  }

  CUndoManager undo;
  CScoreOperator op;
};

TEST(KeySignatureRoute, ABarTakesTheKeyInForceAndDropsARepeatedOne) {
  KeyFixture f;
  EXPECT_EQ(f.Keys(), "- - -");
  f.Bar(0)->SetKeySignature(1, 2, 0);
  EXPECT_EQ(f.Keys(), "2* 2 2");
  f.Bar(1)->SetKeySignature(1, 2, 0);  // in force already
  EXPECT_EQ(f.Keys(), "2* 2 2");
  f.Bar(1)->SetKeySignature(1, -3, 0);
  EXPECT_EQ(f.Keys(), "2* -3* -3");
  f.Bar(1)->SetKeySignature(1, 2, 0);  // the key before it again: its own event goes
  EXPECT_EQ(f.Keys(), "2* 2 2");
  f.Bar(0)->RemoveKeySignature(1);
  f.Bar(2)->RemoveKeySignature(1);  // none of its own: nothing
  EXPECT_EQ(f.Keys(), "- - -");
  EXPECT_EQ(f.Bar(0)->GetKeySignature(7), nullptr);  // no such track
  f.Measure(2)->SetKeySignature(4, 0);
  EXPECT_EQ(f.Bar(2)->GetKeySignature(), f.Measure(2)->GetKeySignature(false));
  EXPECT_EQ(f.Measure(0)->GetKeySignature(true), nullptr);
}

TEST(KeySignatureRoute, AKeyChangeWithoutScoreChangesOnlyTheBarsOwnEvent) {
  KeyFixture f;
  f.op.BeginOperation(1);
  f.Measure(0)->OpChangeKeySignature(&f.op, 2, 0);
  f.op.FinishOperation();
  EXPECT_EQ(f.Keys(), "2* 2 2");

  f.op.BeginOperation(1);
  EXPECT_EQ(f.Measure(1)->OpChangeKeySignature(&f.op, 2, 0), f.Bar(0)->GetKeySignature(1));  // in force: left
  f.Measure(1)->OpChangeKeySignature(&f.op, -1, 0);
  f.op.FinishOperation();
  EXPECT_EQ(f.Keys(), "2* -1* -1");

  f.op.BeginOperation(1);
  f.Measure(0)->OpChangeKeySignature(&f.op, 5, 0);
  f.op.FinishOperation();
  EXPECT_EQ(f.Keys(), "5* -1* -1");
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(f.Keys(), "2* -1* -1");
  ASSERT_TRUE(f.undo.Undo());
  EXPECT_EQ(f.Keys(), "2* 2 2");
}

TEST(KeySignatureRoute, AKeyChangeOfAMirroredMeasureChangesTheScore) {
  EffectBench b;
  CScoreOperator* op = &b.score.bench.m_Operator;
  op->BeginOperation(1);
  b.Measure(1)->OpChangeKeySignature(op, -3, 0);
  op->FinishOperation();
  CKeySignatureChunk* key = b.score.Measure(1)->GetKeySignature();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetMidiKey(), -3);
  EXPECT_EQ(key->GetFirstMeasure(), b.score.Measure(1));
  EXPECT_EQ(b.score.Measure(0)->GetKeySignature(), nullptr);

  // A second change of the same measure changes its key signature.
  op->BeginOperation(1);
  b.Measure(1)->OpChangeKeySignature(op, 2, 0);
  op->FinishOperation();
  EXPECT_EQ(b.score.Measure(1)->GetKeySignature()->GetMidiKey(), 2);

  ASSERT_TRUE(b.score.bench.m_Undo.Undo());
  EXPECT_EQ(b.score.Measure(1)->GetKeySignature()->GetMidiKey(), -3);
  ASSERT_TRUE(b.score.bench.m_Undo.Undo());
  EXPECT_EQ(b.score.Measure(1)->GetKeySignature(), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
