// Time to lay a score out into pages: a part of 3,000 bars on two staves
// (about 100 Letter pages) is arranged into lines and pages from scratch, the
// laid-out staves, zones and heights included; and arranged again after one
// edit in one bar (a note inserted through the score operator), which is what
// the editor does after every change. The targets: the whole score well
// under a second, the relayout after an edit within one screen frame (16 ms).
#include <benchmark/benchmark.h>

#include "bench/BenchDocument.h"

#include "layout/CLaidOutFactory.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const int kBars = 3000;
const int kBarWidth = 12000;


struct Bench {
  Bench() : op(&doc, &undo, &doc.m_Generator) {
    CLaidOutFactory::Install();
    doc.m_pScore = &score;
    undo.SetDocument(&doc);
    score.CreateScoreEmpty(&doc);
    auto* part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    CSystemManager* grid = part->GetSystemManager();
    for (int i = 1; i < kBars; ++i) grid->InsertNewSystem(static_cast<unsigned long>(i), kBarWidth, 1);
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    grid->LinkMeasuresToStaves();
    grid->GetSystemRef(0)->SetFavouriteWidth(kBarWidth);
  }
  // A quarter note inserted into the measure as one undoable action.
  void InsertNote(CMeasure* measure, int pos) {
    op.BeginOperation(1);
    auto* event = new CVerticalEventChunk(doc.m_Generator.GetNewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(measure);
    auto* stem = new CStemChunk(doc.m_Generator.GetNewID(), QVF_QUARTER, 0);
    stem->InsertSelfToVE(event);
    auto* note = static_cast<CNoteChunk*>(stem->CreateNote(doc.m_Generator.GetNewID()));
    note->ChangePitchDirect(NOTE_CLASS_OWN | 0x8004, true);
    op.FinishOperation();
  }

  BenchDocument doc;
  CScore score;
  CUndoManager undo;
  CScoreOperator op;
};

Bench& Score() {
  static Bench* bench = new Bench;
  return *bench;
}

void BM_LayOutTheWholeScore(benchmark::State& state) {
  Bench& b = Score();
  for (auto _ : state) b.score.RearrangePages(nullptr);
  state.counters["pages"] = b.score.GetPart(0)->GetNumberOfPages();
}
BENCHMARK(BM_LayOutTheWholeScore)->Unit(benchmark::kMillisecond);

void BM_LayOutAgainAfterANoteIsInserted(benchmark::State& state) {
  Bench& b = Score();
  CPart* part = b.score.GetPart(0);
  int i = 0;
  for (auto _ : state) {
    CMeasure* measure = part->GetSystemManager()->GetSystemRef(static_cast<unsigned long>(i++ % kBars))->GetMeasureRef(0);
    b.InsertNote(measure, (i * 997) % 32768);
    b.score.RearrangePages(part);
  }
  state.counters["pages"] = part->GetNumberOfPages();
}
BENCHMARK(BM_LayOutAgainAfterANoteIsInserted)->Unit(benchmark::kMillisecond);

}  // namespace
