// Time to lay a dense score out into pages: one part of 4 staves built as
// bench/BenchScore.h builds it (eighths in beamed pairs and chords, a slur
// and a dynamic mark in every measure, lyrics under the top staff, every
// fourth bar tied into the next), its texts measured, every bar spaced,
// laid out once and once more as an opened score is.
// - BM_LayOutTheWholeScore: the part arranged into lines and pages from
//   scratch (lines, staves, zones, every spanner), at 440, 875 and 1,750 bars
//   (about 25, 50 and 100 pages), to show how the time grows with the pages.
// - BM_InsertANoteThenLayOutAgain: one quarter note inserted through the
//   score operator as the editor inserts one (its event, stem and head, the
//   bar's voices reordered and the bar respaced, one undoable action), the
//   spanners of the bar and the bars beside it checked, then the relayout
//   the editor runs after that change (CScore::RearrangePagesAfterEdit with
//   the edited bar), on the 1,750-bar score. The edit and the relayout are
//   timed; the undo and relayout that restore the score for the next round
//   are not. Target: 4 ms or less.
// - BM_LayOutAgainAfterANoteIsInserted: the relayout alone of that edit.
// Counters: `pages`, and `target_ms` beside the edit's times. For an
// instruction count of the edit and its relayout (or of the relayout alone,
// '*LayOutAfterTheEdit*'), run
//   valgrind --tool=callgrind --toggle-collect='*InsertANoteAndLayOut*'
//     bench/bench_layout_pages --benchmark_filter=InsertANote
//     --benchmark_min_time=0.001 --benchmark_repetitions=3
// and divide by the rounds (3 here).
// With ORKENNA_LAYOUT_DUMP naming a file, BM_WriteTheLayoutAfterEdits is
// there too: eight notes inserted into the 1,750-bar score as above, each
// laid out again, some undone and redone, then every page's lines (bars,
// places, widths), every bar's width, every spanner piece's extent and the
// saved score written to the file, so that two builds of the program can be
// shown to lay out alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/BenchScore.h"
#include "layout/CBarSpacer.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/structure/CScoreObjectList.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CUndoManager.h"
#include "platform/files/Bundle.h"
#include "score-model/structure/CScore.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {

const int kStaves = 4;
const int kLongest = 1750;
const double kTargetMs = 4.0;

// The program's properties (the text fonts' settings) for the whole run.
void SetUpProperties() {
  static IPropertiesOwner* properties = [] {
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    auto* owner = new IPropertiesOwner;
    BuildApplicationProperties(owner);
    g_Properties.SetOwner(owner);
    return owner;
  }();
  (void)properties;
}

struct Bench {
  explicit Bench(int bars) : op(&doc, &undo, &doc.m_Generator) {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    SetUpProperties();
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    doc.m_pScore = &score;
    undo.SetDocument(&doc);
    BuildScore(score, doc, kStaves, bars);
    MeasureScoreTexts(score);
    // Every bar spaced for what it holds, as an edited score's bars are.
    CScoreOperator spacing(&doc, nullptr, &doc.m_Generator);
    spacing.BeginOperation(0);
    Part()->GetSystemManager()->ApplyAutoSpaceInAllMeasures(&spacing);
    spacing.FinishOperation();
    // Laid out twice, as an opened score is: the second pass settles what
    // the first moved.
    score.RearrangePages(nullptr);
    score.RearrangePages(nullptr);
  }
  CPart* Part() { return score.GetPart(0); }

  BenchDocument doc;
  CScore score;
  CUndoManager undo;
  CScoreOperator op;
};

Bench& Score(int bars) {
  static std::map<int, std::unique_ptr<Bench>> scores;
  std::unique_ptr<Bench>& bench = scores[bars];
  if (bench == nullptr) bench = std::make_unique<Bench>(bars);
  return *bench;
}

// The two insertions the benchmark times, each one undoable action made as
// the editor makes it, the bar respaced at its end:
// - kNewEvent: a quarter note on a new event after the bar's last eighth
//   (the event, its stem and head, the voices reordered). The bar is then
//   overfull and spreads: it no longer fits its line, and every later line
//   of this score (all its bars as wide) starts a bar later, to the end.
// - kChordNote: a head added to the first stem's chord (the beam takes the
//   stem's new ends). The bar keeps its line.
enum Insertion { kNewEvent, kChordNote };

// Inserts the note into the measure, then checks the spanners with a piece
// in the bar, the bars beside it and the bars the reordering changed, as the
// editor does after the action. Answers the edited bar.
CSystem* InsertNote(Bench& b, CMeasure* measure, Insertion kind) {
  CScoreOperator& op = b.op;
  op.BeginOperation(1);
  const CMeasure* reordered = nullptr;
  if (kind == kNewEvent) {
    CVerticalEventChunk* event = CVerticalEventChunk::Create(&op, measure, 30500);
    if (event != nullptr) {
      CStemChunk* stem = CStemChunk::Create(&op, event, event->FindFreeVoice(), QVF_QUARTER);
      if (stem != nullptr) CNoteChunk::Create(&op, stem, NOTE_CLASS_OWN | 0x8004);
      reordered = measure->ReorderVoices(&op, false, false);
    }
  } else {
    auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
    auto* stem = event != nullptr ? dynamic_cast<CStemChunk*>(event->GetStem(0)) : nullptr;
    if (stem != nullptr && CNoteChunk::Create(&op, stem, NOTE_CLASS_OWN | 0x800a) != nullptr)
      if (CBeamChunkData* beam = stem->GetBeam()) beam->GetPitchesFromStems(&op);
  }
  measure->GetSystem()->Punctuate(&op);
  op.FinishOperation();
  CSystem* bar = measure->GetSystem();
  int last = bar->GetIndex() + 1;
  if (reordered != nullptr && reordered->GetSystem() != nullptr)
    last = std::max(last, reordered->GetSystem()->GetIndex() + 1);
  measure->GetStaff()->CheckLongSymbolsWithin(bar->GetIndex() - 1, last);
  return bar;
}

// The measure of round `i`: the bars of the score taken in a stride, on
// the second staff, so that the edits fall on every part of the score.
CMeasure* MeasureOfRound(Bench& b, int i, int bars) {
  const int bar = (i * 211 + 37) % bars;
  return b.Part()->GetSystemManager()->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(1);
}

// The relayout the editor runs after an edit of one bar. Kept out of line,
// as the edit with it below, so that an instruction count can be taken of
// it alone.
[[gnu::noinline]] void LayOutAfterTheEdit(Bench& b, CSystem* bar) { b.score.RearrangePagesAfterEdit(b.Part(), bar); }

[[gnu::noinline]] void InsertANoteAndLayOut(Bench& b, CMeasure* measure, Insertion kind) {
  CSystem* bar = InsertNote(b, measure, kind);
  LayOutAfterTheEdit(b, bar);
}

// The score as it was before the round: the insertion undone and the pages
// laid out again after it.
void Restore(benchmark::State& state, Bench& b, CMeasure* measure, int before) {
  if (b.undo.GetUndoStackLength() <= before) {
    state.SkipWithError("the note was not inserted");
    return;
  }
  b.undo.Undo();
  b.score.RearrangePagesAfterEdit(b.Part(), measure->GetSystem());
}

void BM_LayOutTheWholeScore(benchmark::State& state) {
  const int bars = static_cast<int>(state.range(0));
  Bench& b = Score(bars);
  for (auto _ : state) b.score.RearrangePages(nullptr);
  state.counters["pages"] = b.Part()->GetNumberOfPages();
  state.counters["bars"] = bars;
}
BENCHMARK(BM_LayOutTheWholeScore)->Arg(440)->Arg(875)->Arg(kLongest)->Unit(benchmark::kMillisecond);

// state.range(0): the insertion (kNewEvent, kChordNote).
void BM_InsertANoteThenLayOutAgain(benchmark::State& state) {
  Bench& b = Score(kLongest);
  const auto kind = static_cast<Insertion>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    CMeasure* measure = MeasureOfRound(b, i++, kLongest);
    const int before = b.undo.GetUndoStackLength();
    InsertANoteAndLayOut(b, measure, kind);
    state.PauseTiming();
    Restore(state, b, measure, before);
    state.ResumeTiming();
  }
  state.counters["pages"] = b.Part()->GetNumberOfPages();
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_InsertANoteThenLayOutAgain)->Arg(kNewEvent)->Arg(kChordNote)->Unit(benchmark::kMillisecond);

void BM_LayOutAgainAfterANoteIsInserted(benchmark::State& state) {
  Bench& b = Score(kLongest);
  const auto kind = static_cast<Insertion>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CMeasure* measure = MeasureOfRound(b, i++, kLongest);
    const int before = b.undo.GetUndoStackLength();
    CSystem* bar = InsertNote(b, measure, kind);
    state.ResumeTiming();
    LayOutAfterTheEdit(b, bar);
    state.PauseTiming();
    Restore(state, b, measure, before);
    state.ResumeTiming();
  }
  state.counters["pages"] = b.Part()->GetNumberOfPages();
  state.counters["target_ms"] = kTargetMs;
}
BENCHMARK(BM_LayOutAgainAfterANoteIsInserted)->Arg(kNewEvent)->Arg(kChordNote)->Unit(benchmark::kMillisecond);

// The layout and the saved score after the edits (see the header).
void BM_WriteTheLayoutAfterEdits(benchmark::State& state) {
  Bench& b = Score(kLongest);
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      CMeasure* measure = MeasureOfRound(b, i, kLongest);
      LayOutAfterTheEdit(b, InsertNote(b, measure, i % 2 == 0 ? kNewEvent : kChordNote));
      if (i % 4 == 3) {
        b.undo.Undo();
        b.score.RearrangePagesAfterEdit(b.Part(), measure->GetSystem());
      }
      if (i == 5) {
        b.undo.Undo();
        b.score.RearrangePagesAfterEdit(b.Part(), measure->GetSystem());
        b.undo.Redo();
        b.score.RearrangePagesAfterEdit(b.Part(), measure->GetSystem());
      }
    }
  }
  FILE* out = std::fopen(std::getenv("ORKENNA_LAYOUT_DUMP"), "wb");
  if (out == nullptr) {
    state.SkipWithError("the dump file cannot be written");
    return;
  }
  for (int p = 0; p < b.score.GetNumOfPages(); ++p) {
    auto* page = dynamic_cast<CQVFPage*>(b.score.GetPage(p));
    if (page == nullptr) continue;
    std::fprintf(out, "page %d\n", p);
    for (int n = 0; n < page->GetNumOfSystems(); ++n) {
      CQVFSystem* line = page->GetSystem(n);
      CSystem* first = line->GetNumOfSystems() > 0 ? line->GetSystem(0) : nullptr;
      std::fprintf(out, " line %d bar %d bars %d top %d offset %d distance %d overhang %d width %d area %d\n", n,
                   first != nullptr ? first->GetIndex() : -1, line->GetNumOfSystems(), line->GetTopPosOnPage(),
                   line->GetTopOffset(), line->GetSystemDistance(), line->GetOverhang(), line->GetWidth(),
                   line->GetBarAreaWidth());
    }
  }
  CSystemManager* grid = b.Part()->GetSystemManager();
  for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
    std::fprintf(out, "bar %d width %d\n", bar, grid->GetSystemRef(static_cast<unsigned long>(bar))->GetCurrentWidth());
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
    for (CLongChunkData* data : grid->GetStaffRef(s)->GetLongChunks()) {
      std::fprintf(out, "staff %d spanner %08lx %u:", s, data->GetType(), data->GetID());
      CScoreObjectList list;
      data->AddAllTemporaryChunks(&list);
      for (CScoreObject* object : list)
        if (auto* piece = dynamic_cast<CLongChunk*>(object))
          std::fprintf(out, " [%d %d %d %d %d]", piece->GetMeasure() != nullptr && piece->GetMeasure()->GetSystem() != nullptr
                                                    ? piece->GetMeasure()->GetSystem()->GetIndex()
                                                    : -1,
                       piece->GetBeginX(), piece->GetEndX(), piece->GetLengthBefore(), piece->GetLengthAfter());
      std::fprintf(out, "\n");
    }
  CQVFSaver saver{CString("")};
  b.score.Save(saver, false);
  char* bytes = nullptr;
  const int length = saver.CopyBuffer(bytes);
  std::fprintf(out, "saved %d bytes\n", length);
  if (length > 0) std::fwrite(bytes, 1, static_cast<size_t>(length), out);
  delete[] bytes;
  std::fclose(out);
}
[[maybe_unused]] const bool kLayoutDumpRegistered =
    std::getenv("ORKENNA_LAYOUT_DUMP") != nullptr &&
    benchmark::RegisterBenchmark("BM_WriteTheLayoutAfterEdits", BM_WriteTheLayoutAfterEdits)->Iterations(1) != nullptr;

}  // namespace
