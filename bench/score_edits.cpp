// Time of two score-wide edits on a dense score of about 100 Letter pages:
// one part of 4 staves by 1,750 bars, built as bench/BenchScore.h builds it
// (notes, chords, beams, slurs, ties, lyrics and a dynamic mark in every
// measure).
// - BM_BuildScoreThroughTheModel builds that score from an empty one through
//   the model and the score operator, every dynamic mark inserted by its
//   atom as the editor inserts one. Target: 1 s or less.
// - BM_RespaceEveryBar spaces every bar of the built score anew as one
//   undoable action (the layout's spacer, an undo history recording every
//   atom); the action is undone between the runs, outside the time, so that
//   each run moves the same symbols. Target: 1 s or less.
// Counters: `target_s` beside the measured time, and `atoms`, the atoms the
// respacing recorded.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchDocument.h"
#include "bench/BenchScore.h"
#include "layout/CBarSpacer.h"
#include "operations/CMultiOperation.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CProgressInterface.h"

namespace {

const int kStaves = 4;
const int kBars = 1750;
const double kTargetSeconds = 1.0;
const unsigned int kRespaceName = 44000;

void BM_BuildScoreThroughTheModel(benchmark::State& state) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  for (auto _ : state) {
    BenchDocument doc;
    auto score = std::make_unique<CScore>();
    doc.m_pScore = score.get();
    BuildScore(*score, doc, kStaves, kBars);
    state.PauseTiming();  // destroying the score is not part of building it
    score.reset();
    state.ResumeTiming();
  }
  state.counters["target_s"] = kTargetSeconds;
}
BENCHMARK(BM_BuildScoreThroughTheModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RespaceEveryBar(benchmark::State& state) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  CBarSpacer::Install();
  BenchDocument doc;
  CScore score;
  doc.m_pScore = &score;
  BuildScore(score, doc, kStaves, kBars);
  CUndoManager undo;
  undo.SetDocument(&doc);
  CScoreOperator op(&doc, &undo, &doc.m_Generator);
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  size_t atoms = 0;
  for (auto _ : state) {
    op.BeginOperation(kRespaceName);
    grid->ApplyAutoSpaceInAllMeasures(&op);
    op.FinishOperation();
    state.PauseTiming();
    if (auto* group = dynamic_cast<CMultiOperation*>(undo.GetLastOperation())) atoms = group->GetOperations().size();
    if (!undo.Undo()) state.SkipWithError("the respacing could not be undone");
    state.ResumeTiming();
  }
  state.counters["target_s"] = kTargetSeconds;
  state.counters["atoms"] = static_cast<double>(atoms);
}
BENCHMARK(BM_RespaceEveryBar)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
