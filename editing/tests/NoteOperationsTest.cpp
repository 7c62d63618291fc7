// The editing controller's note, rest and stem operations on a small score:
// the side a new stem takes (pitch, right button, flipped stems), grace
// stems at half height, what a changed note value does to the stem's height,
// notes added to a stem or the stem changed instead, dots kept within six,
// and deleting the last note taking its stem and event along, each one undo
// step; a full event takes nothing; an edit rebuilds the spanners it reaches
// as a check of the whole staff would. The hide tool turns a symbol's hidden
// state over in one undo step. A note put in is sounded once.
#include <gtest/gtest.h>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "operations/CUndoManager.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/INoteAudition.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/NotationTestSupport.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class NoView : public IScoreEditorView {
 public:
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return nullptr; }
  CETextStyleMgr* GetEditorTextStyles() override { return nullptr; }
  CDC* GetDrawingContext() override { return nullptr; }
  void ReleaseDrawingContext(CDC*) override {}
  void InvalidateView() override {}
  void UpdateAllViews() override {}
};

class NoteOperations : public ::testing::Test {
 protected:
  NoteOperations() : ctx(&n.bench.m_Score, &n.bench.m_Operator, &view) {
    m_savedFlags = thePal.GetFlags();
    thePal.UncheckAll(true);
    thePal.Flags(~0u, PAL_INSERT_MODE);
  }
  ~NoteOperations() override {
    thePal.UncheckAll(true);
    thePal.Flags(~0u, m_savedFlags);
  }
  int UndoSteps() { return n.bench.m_Undo.GetUndoStackLength(); }

  NotationBench n;
  NoView view;
  CScoreContext ctx;
  uint32_t m_savedFlags = 0;
};

}  // namespace

TEST_F(NoteOperations, ANewStemTakesItsSideFromPitchButtonAndFlippedMode) {
  struct Case {
    int step;
    bool right, flipped, down;
  } cases[] = {
      {0x8004, false, false, false}, {0x8005, false, false, true}, {0x8004, true, false, true},
      {0x8005, true, false, false},  {0x8004, false, true, true},  {0x8004, true, true, false},
  };
  int pos = 1000;
  for (const Case& c : cases) {
    thePal.Flags(PAL_STEMS_REVERSED, c.flipped ? PAL_STEMS_REVERSED : 0);
    CVerticalEventChunk* event = n.AddEvent(0, pos += 1000);
    const int before = UndoSteps();
    CStemChunk* stem = ctx.InsertStem(event, QVF_QUARTER, c.step, 1, c.right, false);
    ASSERT_NE(stem, nullptr);
    EXPECT_EQ(stem->IsInverted(), c.down) << std::hex << c.step << " right " << c.right << " flipped " << c.flipped;
    EXPECT_EQ(stem->GetNumNotes(), 1);
    EXPECT_EQ(stem->GetNotes().GetList().front()->GetPitch(), 0x80000 | c.step);
    EXPECT_EQ(stem->GetNumDots(), 1);
    EXPECT_EQ(UndoSteps(), before + 1);
  }
}

TEST_F(NoteOperations, AGraceStemIsHalfHighAndNegativeWhenDown) {
  const int half = n.Chord(0, 1000, QVF_EIGHTH, {2})->GetNormHeight() / 2;
  ASSERT_GT(half, 0);
  for (int step : {0x8002, 0x8007}) {
    CVerticalEventChunk* event = n.AddEvent(1, step == 0x8002 ? 2000 : 6000);
    event->SetGraceDirect(true);
    CStemChunk* stem = ctx.InsertStem(event, QVF_EIGHTH, step, 0, false, false);
    ASSERT_NE(stem, nullptr);
    EXPECT_EQ(stem->GetHeightField(), step > 0x8004 ? -half : half) << std::hex << step;
  }
}

TEST_F(NoteOperations, ChangingTheValueSetsTheStemHeightFromWholeAndBreveOnly) {
  struct Case {
    QVF_DURATION from, to;
    int step;
    int height;  // -1: unchanged
  } cases[] = {
      {QVF_WHOLE, QVF_QUARTER, 0x8002, 1792},
      {QVF_BREVE, QVF_WHOLE, 0x8002, 0},
      {QVF_QUARTER, QVF_WHOLE, 0x8002, -1},
  };
  int pos = 1000;
  for (const Case& c : cases) {
    CStemChunk* stem = n.Chord(0, pos += 3000, c.from, {c.step & 0xF});
    const int old = stem->GetHeightField();
    const int before = UndoSteps();
    ctx.ChangeStem(stem, c.to, c.step, 0, false, false);
    EXPECT_EQ(stem->GetDuration(), c.to);
    EXPECT_EQ(stem->GetHeightField(), c.height < 0 ? old : c.height) << c.from << " to " << c.to;
    EXPECT_EQ(UndoSteps(), before + 1);
  }
}

TEST_F(NoteOperations, AClickWithTheStemsOwnValueAddsANoteOnlyWhereThereIsNone) {
  CStemChunk* stem = n.Chord(0, 4000, QVF_QUARTER, {2});
  ctx.ChangeStem(stem, QVF_QUARTER, 0x8006, 0, false, false);
  EXPECT_EQ(stem->GetNumNotes(), 2);
  ctx.ChangeStem(stem, QVF_QUARTER, 0x8006, 1, false, false);
  EXPECT_EQ(stem->GetNumNotes(), 2) << "the stem is changed, no second note at the pitch";
  EXPECT_EQ(stem->GetNumDots(), 1);
  ctx.ChangeStem(stem, QVF_QUARTER, 0x8006, 0, true, false);  // right button: flipped only
  EXPECT_EQ(stem->GetNumDots(), 1);
}

// Every note a click puts in sounds once, after its step is made; changing
// a stem's value adds no note and sounds nothing, and a full event takes
// no note to sound.
TEST_F(NoteOperations, ANoteThatIsPutInIsSoundedOnce) {
  struct Heard : INoteAudition {
    void PlayNote(CNoteBaseChunk* note) override { pitches.push_back(note->GetMidiPitch(false)); }
    std::vector<int> pitches;
  } heard;
  INoteAudition::Set(&heard);
  struct Restore {
    ~Restore() { INoteAudition::Set(nullptr); }
  } restore;

  CStemChunk* stem = ctx.InsertStem(n.AddEvent(0, 5000), QVF_QUARTER, 0x8004, 0, false, false);
  ASSERT_NE(stem, nullptr);
  ASSERT_EQ(heard.pitches.size(), 1u) << "a new stem's note";
  EXPECT_EQ(heard.pitches[0], stem->GetNotes().GetList().front()->GetMidiPitch(false));

  ctx.ChangeStem(stem, QVF_QUARTER, 0x8008, 0, false, false);
  ASSERT_EQ(stem->GetNumNotes(), 2);
  ASSERT_EQ(heard.pitches.size(), 2u) << "a note added to the stem";
  EXPECT_GT(heard.pitches[1], heard.pitches[0]) << "the higher note is the one heard";

  ctx.ChangeStem(stem, QVF_HALF, 0x8008, 0, false, false);
  ctx.ChangeStem(stem, QVF_HALF, 0x8008, 0, true, false);
  EXPECT_EQ(heard.pitches.size(), 2u) << "a changed value or a flip adds no note";

  CVerticalEventChunk* full = n.AddEvent(1, 5000);
  for (int voice = 0; voice < 4; ++voice) ctx.InsertStem(full, QVF_QUARTER, 0x8002 + voice, 0, false, false);
  const size_t before = heard.pitches.size();
  EXPECT_EQ(ctx.InsertStem(full, QVF_QUARTER, 0x8007, 0, false, false), nullptr);
  EXPECT_EQ(heard.pitches.size(), before) << "no fifth voice, nothing heard";
}

TEST_F(NoteOperations, DotsStayWithinSix) {
  CStemChunk* stem = n.Chord(0, 4000, QVF_QUARTER, {2});
  stem->ChangeDots(nullptr, 5, false);
  ctx.ChangeNumDots(stem, 2);
  EXPECT_EQ(stem->GetNumDots(), 6);
}

TEST_F(NoteOperations, DeletingTheLastNoteTakesItsStemAndEventInOneStep) {
  CStemChunk* stem = n.Chord(1, 4000, QVF_QUARTER, {2});
  CMeasure* measure = n.Measure(1);
  CNoteChunk* note = stem->GetNotes().GetList().front();
  const int before = UndoSteps();
  ctx.DeleteNoteHead(note);
  EXPECT_EQ(measure->GetFirstChunk(CVerticalEventChunk::kType), nullptr);
  EXPECT_EQ(UndoSteps(), before + 1);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* event = dynamic_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  ASSERT_NE(event, nullptr);
  auto* back = dynamic_cast<CStemChunk*>(event->GetStem(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetNumNotes(), 1);
}

TEST_F(NoteOperations, AFullEventTakesNoFifthVoice) {
  CVerticalEventChunk* event = n.AddEvent(0, 5000);
  for (int v = 0; v < 4; ++v) n.AddStem(event, QVF_QUARTER, {v});
  const int before = UndoSteps();
  EXPECT_EQ(ctx.InsertStem(event, QVF_QUARTER, 0x8006, 0, false, false), nullptr);
  EXPECT_EQ(ctx.InsertRest(event, QVF_QUARTER, 0x8004, 0, false, false), nullptr);
  EXPECT_EQ(UndoSteps(), before);
}

TEST_F(NoteOperations, TheHideToolTurnsASymbolsHiddenStateOverInOneStep) {
  CStemChunk* stem = n.Chord(1, 4000, QVF_QUARTER, {2});
  CNoteChunk* note = stem->GetNotes().GetList().front();
  CVerticalEventChunk* restEvent = n.AddEvent(1, 12000);
  CRestChunk* rest = ctx.InsertRest(restEvent, QVF_QUARTER, 0x8004, 0, false, false);
  ASSERT_NE(rest, nullptr);
  auto* clef = new CClefChunk(n.NewID());
  clef->InsertSelfToMeasure(n.Measure(2));
  struct Case {
    const char* what;
    CChunk* clicked;
    CChunk* hides;  // the chunk whose hidden state turns over; null: none
  } cases[] = {
      {"stem", stem, stem},
      {"note, through its stem", note, stem},
      {"rest", rest, rest},
      {"clef", clef, clef},
      {"vertical event", restEvent, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = UndoSteps();
    EXPECT_EQ(ctx.ToggleHidden(c.clicked), c.hides != nullptr);
    if (c.hides == nullptr) {
      EXPECT_EQ(UndoSteps(), before);
      continue;
    }
    EXPECT_TRUE(c.hides->IsHidden());
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_TRUE(ctx.ToggleHidden(c.clicked));
    EXPECT_FALSE(c.hides->IsHidden()) << "a second click shows it again";
    ASSERT_TRUE(n.bench.m_Undo.Undo());
    EXPECT_TRUE(c.hides->IsHidden()) << "undo takes back one click";
    ASSERT_TRUE(n.bench.m_Undo.Undo());
    EXPECT_FALSE(c.hides->IsHidden());
  }
}

// An edit checks only the spanners with a piece near its bar and in the bars
// whose voices it reordered: after each edit the spanners' pieces and the
// stems of the slurs equal what a check of the whole staff gives.
TEST_F(NoteOperations, AnEditRebuildsTheSpannersItReachesAsAWholeStaffCheckWould) {
  CSystemManager* grid = n.bench.Grid();
  for (unsigned long bar = 3; bar < 6; ++bar) grid->InsertNewSystem(bar, 1000, BarlineType(0));
  // Bar 4 opens with a low voice before a high one, as no reordering leaves
  // it; its slur follows the low voice, which reordering moves to the second
  // slot while the high note after it keeps the first.
  CVerticalEventChunk* opening = n.AddEvent(4, 1000);
  CStemChunk* low = n.AddStem(opening, QVF_QUARTER, {0});
  n.AddStem(opening, QVF_QUARTER, {8});
  n.Chord(4, 20000, QVF_QUARTER, {9});
  CSlurChunkData* slur = nullptr;
  n.bench.Do([&](CScoreOperator& op) { slur = CSlurChunkData::Create(&op, n.Measure(4), 500, n.Measure(4), 25000); });
  ASSERT_NE(slur, nullptr);
  slur->SetVoice(low->GetVoice());
  n.bench.Do([&](CScoreOperator& op) {
    CSlurChunkData::Create(&op, n.Measure(1), 500, n.Measure(2), 25000);
  });
  n.Chord(1, 4000, QVF_QUARTER, {4});
  n.Chord(2, 4000, QVF_QUARTER, {4});
  CStaff* staff = n.Staff();
  staff->CheckLongSymbols();
  auto spanners = [&] {
    std::string text;
    for (CLongChunkData* data : staff->GetLongChunks()) {
      text += std::to_string(data->GetID()) + ":";
      CScoreObjectList pieces;
      data->AddAllTemporaryChunks(&pieces);
      for (CScoreObject* piece : pieces)
        text += " " + std::to_string(static_cast<CLongChunk*>(piece)->GetMeasure()->GetSystem()->GetIndex());
      if (auto* arc = dynamic_cast<CSlurChunkData*>(data))
        for (CStemChunk* stem : arc->GetStems())
          text += " " + std::to_string(stem->GetVerticalEvent()->GetLogicalPos()) + "/" +
                  std::to_string(stem->GetVoice());
      text += "\n";
    }
    return text;
  };
  const std::function<void()> edits[] = {
      [&] { ctx.InsertStem(n.AddEvent(0, 9000), QVF_QUARTER, 0x8004, 0, false, false); },
      [&] { ctx.InsertStem(n.AddEvent(1, 9000), QVF_EIGHTH, 0x8006, 0, false, false); },
      [&] { ctx.InsertStem(n.AddEvent(4, 9000), QVF_QUARTER, 0x8002, 0, false, false); },
      [&] { ctx.ChangeStem(low, QVF_HALF, 0x8000, 0, false, false); },
  };
  for (size_t e = 0; e < std::size(edits); ++e) {
    edits[e]();
    const std::string edited = spanners();
    staff->CheckLongSymbols();
    EXPECT_EQ(spanners(), edited) << "edit " << e;
  }
}
