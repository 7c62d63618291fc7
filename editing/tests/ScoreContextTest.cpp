// The editing controller over a laid-out score of one part (two staves,
// three bars): it resolves its current page, line and staff from indices,
// hands the staff to page drawing, highlights the symbol it hits, and turns
// the editor's entry points into single undoable steps: ossia staves,
// pedal lines and steps, two-note tremolos, the three records of a spanner,
// texts and lyric syllables typed in place, and the bracket dialog. An edited
// bar of a longer score is laid out again as a full layout lays it out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/CScoreContext.h"
#include "editing/CTextEditor.h"
#include "editing/IScoreEditorView.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemListManager.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/CBracketingInfo.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {

const double kZoom = 1.0;

// The score view: a canvas to draw on outside the paint cycle, and a
// bracket dialog whose answer the test chooses.
class TestView : public IScoreEditorView {
 public:
  explicit TestView(CScore* score) : m_pScore(score), canvas(900, 1200) {}
  void SetEditorTimer(UINT, UINT) override {}
  void KillEditorTimer(UINT) override {}
  CDC* GetEditorDC() override { return &canvas.dc(); }
  CETextStyleMgr* GetEditorTextStyles() override { return &m_pScore->GetTextStyles(); }
  CDC* GetDrawingContext() override {
    ++handedOut;
    return &canvas.dc();
  }
  void ReleaseDrawingContext(CDC*) override { ++released; }
  void InvalidateView() override {}
  void UpdateAllViews() override { ++updates; }
  bool RunBracketDialog(CBracketingInfo& info) override { return dialog ? dialog(info) : false; }
  int RunTextStyleDialog(int style, bool locked) override { return styles ? styles(style, locked) : -1; }
  bool RunDrumSetDialog(CDrumSet& map, int lines) override { return drumSet ? drumSet(map, lines) : false; }
  int RunPageSetupDialog(CPageInfoManager& templates, int parts, bool automatic, int& allParts) override {
    return pageSetup ? pageSetup(templates, parts, automatic, allParts) : 2;
  }
  bool IsDocumentDuringOperation() const override { return busy; }
  void SetDocumentDuringOperation(bool b) override {
    busy = b;
    ++busyChanges;
  }
  CRect GetEditorClientRect() override { return CRect(0, 0, canvas.width(), canvas.height()); }
  void InvalidateZoomedRect(const CRect& r) override { invalidated.push_back(r); }
  std::vector<CRect> invalidated;

  CScore* m_pScore;
  DrawingCanvas canvas;
  int handedOut = 0, released = 0, updates = 0;
  std::function<bool(CBracketingInfo&)> dialog;
  std::function<int(int, bool)> styles;
  std::function<bool(CDrumSet&, int)> drumSet;
  std::function<int(CPageInfoManager&, int, bool, int&)> pageSetup;
  bool busy = false;
  int busyChanges = 0;
};

class ScoreContextTest : public ::testing::Test {
 protected:
  ScoreContextTest() : view(&Score()) {
    CLaidOutFactory::Install();
    CSystemManager* grid = n.bench.Grid();
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    grid->LinkMeasuresToStaves();
    for (int bar = 0; bar < 3; ++bar) grid->GetSystemRef(bar)->SetFavouriteWidth(8000);
    m_savedFlags = thePal.GetFlags();
    thePal.Flags(~0u, PAL_INSERT_MODE);
    // The application's settings with their defaults: the page colours, and
    // the active staff marked.
    BuildApplicationProperties(&m_Application);
    g_Properties.SetOwner(&m_Application);
  }
  ~ScoreContextTest() override {
    delete ctx;
    thePal.Flags(~0u, m_savedFlags);
    g_Properties.SetOwner(nullptr);
  }

  CScore& Score() { return n.bench.m_Score; }
  CScoreOperator* Op() { return &n.bench.m_Operator; }
  CUndoManager& Undo() { return n.bench.m_Undo; }
  CStaff* ModelStaff(int i) { return n.bench.Grid()->GetStaffRef(i); }

  // Lays the score out and makes the controller at the view's zoom.
  void LayOut() {
    Score().RearrangePages(nullptr);
    ctx = new CScoreContext(&Score(), Op(), &view);
    ctx->SetZoom(kZoom);
  }
  // Paints every page into the view's canvas, as the view does before the
  // user points at anything.
  void Paint() {
    ASSERT_TRUE(ctx->Validate());
    CScoreDC* dc = ctx->GetScoreDC();
    dc->BeginPainting(&view.canvas.dc(), false, false);
    Score().DrawPages(dc, ctx, nullptr);
    dc->EndPainting();
  }
  // The zoomed point on laid-out staff s of the current line, at a fraction
  // of its width and on pitch step (0x8000 the bottom line).
  CPoint PointOn(int s, double across, int step) {
    CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(s);
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(staff);
    const CRect& r = staff->GetRect();
    const int x = r.left + static_cast<int>((r.right - r.left) * across);
    return CPoint(static_cast<int>(x * kZoom / 100), dc->GetScaledPosForPitch(0x80000 | step));
  }
  CPointEx PointExOn(int s, double across, int step) { return CPointEx(PointOn(s, across, step), kZoom); }

  NotationBench n;
  TestView view;
  CScoreContext* ctx = nullptr;
  uint32_t m_savedFlags = 0;
  IPropertiesOwner m_Application;
};

}  // namespace

TEST_F(ScoreContextTest, ValidationResolvesClampedIndicesAndFailsWithoutPages) {
  ctx = new CScoreContext(&Score(), Op(), &view);
  EXPECT_FALSE(ctx->Validate());
  EXPECT_EQ(ctx->GetPageIndex(), -1);
  EXPECT_EQ(ctx->GetCurrentStaff(), nullptr);

  Score().RearrangePages(nullptr);
  ctx->SetCurrentPosition(99, CScoreContext::kLastLine, 99);
  ASSERT_TRUE(ctx->Validate());
  EXPECT_EQ(ctx->GetPageIndex(), Score().GetNumOfPages() - 1);
  EXPECT_EQ(ctx->GetSystemIndex(), ctx->GetPage()->GetNumOfSystems() - 1);
  EXPECT_EQ(ctx->GetStaffIndex(), 1);
  EXPECT_EQ(ctx->GetStaff(), ctx->GetSystem()->GetStaffOfNum(1));
  EXPECT_EQ(ctx->GetPart(), n.bench.Part());

  // A new layout moves the stamp: the old line is let go and found again.
  CQVFSystem* before = ctx->GetSystem();
  ctx->RearrangePages();
  EXPECT_NE(ctx->GetSystem(), nullptr);
  EXPECT_NE(ctx->GetSystem(), before);
}

TEST_F(ScoreContextTest, TheActiveStaffFollowsThePaletteAndTheLanes) {
  LayOut();
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* current = ctx->GetStaff();
  CQVFStaff* other = ctx->GetSystem()->GetStaffOfNum(1);
  // The active staff is marked: only the current staff draws as active,
  // unless the hand tool is on or the marking is switched off.
  EXPECT_TRUE(ctx->DrawStaffAsActive(current));
  EXPECT_FALSE(ctx->DrawStaffAsActive(other));
  thePal.Flags(0, PAL_HAND_MODE);
  EXPECT_TRUE(ctx->DrawStaffAsActive(other));
  thePal.Flags(PAL_HAND_MODE, 0);
  ctx->SetSystemMode(true);
  EXPECT_TRUE(ctx->DrawStaffAsActive(other));
  ctx->SetSystemMode(false);
  // A shown lane takes the marking away; the temporary lock keeps other
  // staves inactive even when every staff would be drawn as active.
  ctx->SetControllerViews(true, false);
  EXPECT_FALSE(ctx->DrawStaffAsActive(current));
  ctx->SetControllerViews(false, false);
  m_Application.SetPropertyValue_bool(65, false);
  EXPECT_TRUE(ctx->DrawStaffAsActive(other));
  thePal.Flags(0, PAL_SHIFT_LOCK);
  EXPECT_FALSE(ctx->DrawStaffAsActive(other));
  EXPECT_TRUE(ctx->DrawStaffAsActive(current));
  thePal.Flags(PAL_SHIFT_LOCK, PAL_HIDDEN_SYMBOLS | PAL_NUDGE_MODE);
  EXPECT_TRUE(ctx->IsInHiddenSymbolsMode());
  EXPECT_TRUE(ctx->IsInNudgeMode());
  EXPECT_FALSE(ctx->IsInPropertiesMode());
}

TEST_F(ScoreContextTest, APointOnAStaffMakesItCurrentAndHighlightsTheSymbolThere) {
  CStemChunk* stem = n.Chord(1, 8000, QVF_QUARTER, {0x8004});
  // The arrow (properties) tool takes any note.
  thePal.Flags(PAL_TOOL_MODES, PAL_ARROW_MODE);
  LayOut();
  Paint();
  view.canvas.Save("editing-context-page.png");
  // A note in the second bar of the first staff: the point on its head.
  ctx->SetCurrentPosition(0, 0, 1);
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* first = ctx->GetSystem()->GetStaffOfNum(0);
  CStaffRect* head = nullptr;
  for (int index : first->GetObjectRects()) {
    CStaffRect* rect = first->GetRectPool()->GetAt(index);
    if (rect->GetChunk() == stem->GetFirstNote()) head = rect;
  }
  ASSERT_NE(head, nullptr);
  const int x = first->GetRect().left + head->GetRect().CenterPoint().x;
  ctx->GetScoreDC()->SetCurrentStaff(first);
  const CPoint zoomed(static_cast<int>(x * kZoom / 100), ctx->GetScoreDC()->GetScaledPosForPitch(0x80000 | 0x8004));
  EXPECT_TRUE(ctx->FindActiveOnPage(CPointEx(zoomed, kZoom), false, 0));
  EXPECT_EQ(ctx->GetStaff(), first);
  ASSERT_NE(ctx->GetCurrentSymbol(), nullptr);
  EXPECT_EQ(ctx->GetCurrentSymbol()->GetChunk(), stem->GetFirstNote());
  EXPECT_TRUE(stem->GetFirstNote()->IsHighlighted());
  view.canvas.Save("editing-context-highlight.png");
  // Off every symbol the highlight goes; every drawing context went back.
  ctx->FindActiveOnPage(PointExOn(0, 0.95, 0x8004), false, 0);
  EXPECT_EQ(ctx->GetCurrentSymbol(), nullptr);
  EXPECT_FALSE(stem->GetFirstNote()->IsHighlighted());
  // A measure highlights its symbols through the context.
  stem->GetParentMeasure()->HighlightStaffRects(ctx, true);
  EXPECT_TRUE(stem->GetVerticalEvent()->IsHighlighted());
  stem->GetParentMeasure()->HighlightStaffRects(ctx, false);
  EXPECT_FALSE(stem->GetVerticalEvent()->IsHighlighted());
  EXPECT_EQ(view.handedOut, view.released);
}

// Showing a hidden staff next to the current one: with two normal staves
// either way is offered; with three, only from the first two staves and
// only towards a neighbour hidden in the line.
TEST_F(ScoreContextTest, AStaffCanBeShownOnlyWhereANeighbourIsHiddenInTheLine) {
  LayOut();
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  EXPECT_TRUE(ctx->CanStaffInsertAbove());
  EXPECT_TRUE(ctx->CanStaffInsertBelow());
  // A third staff at the bottom.
  CSystemManager* grid = n.bench.Grid();
  grid->InsertNewStaff(0u, 0, 2);
  grid->CreateMissingMeasures(2);
  grid->LinkMeasuresToStaves();
  const struct {
    int hidden;  // the model staff hidden in every bar; -1 none
    int current;
    bool above, below;
  } cases[] = {{1, 0, false, true}, {1, 2, false, false}, {0, 1, true, false}, {-1, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "hidden " << c.hidden << ", current " << c.current);
    for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
      for (int s = 0; s < 3; ++s) grid->GetSystemRef(bar)->GetMeasureRef(s)->SetShown(s != c.hidden);
    delete ctx;
    LayOut();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    int at = -1;
    for (int i = 0; i < ctx->GetSystem()->GetNumOfStaffs(); ++i)
      if (ctx->GetSystem()->GetStaffOfNum(i)->GetStaff() == ModelStaff(c.current)) at = i;
    ASSERT_GE(at, 0);
    ctx->SetCurrentPosition(0, 0, at);
    ASSERT_TRUE(ctx->Validate());
    EXPECT_EQ(ctx->CanStaffInsertAbove(), c.above);
    EXPECT_EQ(ctx->CanStaffInsertBelow(), c.below);
  }
}

TEST_F(ScoreContextTest, AnOssiaStaffIsAddedOverTheClickedBarAsOneStep) {
  LayOut();
  Paint();
  const int staves = n.bench.Grid()->GetNumOfStaffs();
  const int undoable = Undo().GetUndoStackLength();
  for (bool above : {true, false}) {
    SCOPED_TRACE(above);
    Paint();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    // The middle of the line: the second bar of the lower staff.
    const int lower = ctx->GetSystem()->GetNumOfStaffs() - 1;
    ctx->InsertOssia(PointOn(lower, 0.5, 0x8004), above);
  }
  ASSERT_EQ(n.bench.Grid()->GetNumOfStaffs(), staves + 2);
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable + 2);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44138u);
  int ossias = 0;
  for (int i = 0; i < n.bench.Grid()->GetNumOfStaffs(); ++i) {
    CStaff* staff = ModelStaff(i);
    if (staff->GetStaffType() == 0) continue;
    auto* ossia = dynamic_cast<COssiaChunkData*>(staff->GetFirstLongChunk(COssiaChunkData::kType));
    ASSERT_NE(ossia, nullptr);
    EXPECT_EQ(ossia->GetStartEnd()->GetMeasure(), n.bench.Grid()->GetSystemRef(1)->GetMeasureRef(i));
    EXPECT_EQ(ossia->GetStartEnd()->GetLogicalPos(), 0);
    EXPECT_EQ(ossia->GetEndEnd()->GetLogicalPos(), 32768);
    ++ossias;
  }
  EXPECT_EQ(ossias, 2);
  ASSERT_TRUE(Undo().Undo());
  ASSERT_TRUE(Undo().Undo());
  EXPECT_EQ(n.bench.Grid()->GetNumOfStaffs(), staves);
}

TEST_F(ScoreContextTest, APedalLineTakesTheSameBaseAndHeightWhicheverWayItIsDrawn) {
  LayOut();
  Paint();
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  int base[2] = {0, 0}, height[2] = {0, 0};
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    Paint();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    CPointEx low = PointExOn(0, 0.1, 0x7FFA), high = PointExOn(0, 0.8, 0x8002);
    CSelectionRect band;
    band.SetSelBegin(way == 0 ? low : high);
    band.SetSelEnd(way == 0 ? high : low);
    CSelection selection;
    selection.SetSelectionRect(&band);
    ctx->InsertLongPedal(&selection, 16535, false);
    CLongChunkData* data = nullptr;
    for (CLongChunkData* candidate : ModelStaff(0)->GetLongChunks())
      if (candidate->GetType() == CLongPedalChunkData::kType) data = candidate;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44131u);
    EXPECT_EQ(data->GetSubType(), LONG_SUBTYPE_PEDAL_1);
    base[way] = data->GetBasePitchEx();
    height[way] = data->GetProperty(LONG_PROPERTY_HEIGHT);
    ASSERT_TRUE(Undo().Undo());
  }
  EXPECT_EQ(base[0], base[1]);
  EXPECT_EQ(height[0], height[1]);
  EXPECT_GT(height[0], 0);
}

TEST_F(ScoreContextTest, ATwoNoteTremoloIsMadeChangedAndDeleted) {
  CStemChunk* first = n.Chord(0, 0, QVF_HALF, {0x8002});
  CStemChunk* second = n.Chord(0, 16384, QVF_HALF, {0x8004});
  LayOut();
  ctx->InsertLongTremolo(first, 2);
  ASSERT_NE(first->GetLongTremolo(), nullptr);
  EXPECT_EQ(first->GetLongTremolo(), second->GetLongTremolo());
  EXPECT_EQ(first->GetLongTremolo()->GetProperty(LONG_PROPERTY_TREMOLO_STROKES), 2);
  ctx->InsertLongTremolo(second, 3);
  EXPECT_EQ(first->GetLongTremolo()->GetProperty(LONG_PROPERTY_TREMOLO_STROKES), 3);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44192u);
  ctx->DeleteLongTremolo(first);
  EXPECT_EQ(first->GetLongTremolo(), nullptr);
  EXPECT_EQ(second->GetLongTremolo(), nullptr);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44193u);
  ASSERT_TRUE(Undo().Undo());
  EXPECT_NE(first->GetLongTremolo(), nullptr);
  // A stem without a partner gets none, and no step is recorded.
  const int undoable = Undo().GetUndoStackLength();
  CStemChunk* lone = n.Chord(2, 0, QVF_WHOLE, {0x8004});
  ctx->InsertLongTremolo(lone, 1);
  EXPECT_EQ(lone->GetLongTremolo(), nullptr);
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable);
}

TEST_F(ScoreContextTest, AJumpCommandPutsItsKindOnTheBarlineAsOneStep) {
  LayOut();
  CBarlineChunk* barline = n.bench.Grid()->GetSystemRef(0)->GetBarline(false);
  ASSERT_NE(barline, nullptr);
  const struct {
    unsigned int command;
    int kind;
    bool hidden;
  } cases[] = {{16463, 3, false}, {16472, 9, true}, {16560, 12, false}, {16462, 1, false}};
  for (const auto& c : cases) {
    ctx->InsertJumpSymbol(barline, c.command, c.hidden);
    EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44083u);
    CJumpChunk* jump = barline->GetJumpSymbolOfKind(c.kind);
    ASSERT_NE(jump, nullptr) << c.command;
    EXPECT_EQ(jump->IsHidden(), c.hidden) << c.command;
  }
  ASSERT_TRUE(Undo().Undo());
  EXPECT_FALSE(barline->HasJumpSymbol(1));
  EXPECT_TRUE(barline->HasJumpSymbol(12));
}

TEST_F(ScoreContextTest, TheSelectedStemsOfAStaffAreGatheredAndASpannerMadeOverThem) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(1, 12000, QVF_QUARTER, {0x8004});
  LayOut();
  CSelection selection;
  {
    CStemListManager none;
    EXPECT_FALSE(ctx->CreateChunkManager(&selection, ModelStaff(0), none, 1));
  }
  selection.AddChunk(b);
  selection.AddChunk(a);
  CStemListManager stems;
  EXPECT_FALSE(ctx->CreateChunkManager(&selection, ModelStaff(1), stems, 1));
  CStemListManager sorted;
  ASSERT_TRUE(ctx->CreateChunkManager(&selection, ModelStaff(0), sorted, 2));
  EXPECT_EQ(sorted.GetList().front(), a);

  CLongChunkData* slur = nullptr;
  n.bench.Do([&](CScoreOperator&) {
    slur = ctx->InsertLongSymbolBegEnd(MakeTypeCode("slu-"), MakeTypeCode("slu["), MakeTypeCode("slu]"),
                                       a->GetParentMeasure(), a->GetVerticalEvent()->GetLogicalPos() - 1, b->GetParentMeasure(),
                                       b->GetVerticalEvent()->GetLogicalPos() + 1, 0);
  });
  ASSERT_NE(slur, nullptr);
  EXPECT_EQ(slur->GetStartEnd()->GetMeasure(), a->GetParentMeasure());
  EXPECT_EQ(slur->GetStartEnd()->GetLogicalPos(), 3999);
  EXPECT_EQ(slur->GetEndEnd()->GetMeasure(), b->GetParentMeasure());
  EXPECT_EQ(slur->GetEndEnd()->GetLogicalPos(), 12001);
  ExpectReloadKeepsTheBytes(Score());
}

TEST_F(ScoreContextTest, ANewTextIsInsertedOnlyWhenSomethingWasTyped) {
  LayOut();
  CMeasure* target = nullptr;
  for (const char* typed : {"", "dolce"}) {
    SCOPED_TRACE(typed);
    // The view repaints after every change, before the next click.
    Paint();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    const CPointEx q = PointExOn(0, 0.75, 0x800C);
    int offset = 0;
    ctx->GetStaff()->FindMeasureForScreenX(q.m_normal.x, target, offset, true);
    ctx->StartTextEditing(q, CScoreContext::kNewText);
    ASSERT_NE(ctx->GetTextEditor(), nullptr);
    for (const char* c = typed; *c != 0; ++c) ctx->GetTextEditor()->ProcessChar(static_cast<unsigned char>(*c), false);
    ctx->FinishTextEditing(true);
    EXPECT_EQ(ctx->GetTextEditor(), nullptr);
    EXPECT_EQ(ctx->GetEditingReason(), CScoreContext::kNotEditing);
  }
  // The text stands in the measure under the point where typing began.
  ASSERT_NE(target, nullptr);
  auto* text = static_cast<CTextChunk*>(target->GetFirstChunk(CTextChunk::kType));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetData().GetLine(0).GetString()), "dolce");
  EXPECT_GT(text->GetWidth(), 0);  // measured when the edit ended
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44125u);
  EXPECT_EQ(view.handedOut, view.released);
}

TEST_F(ScoreContextTest, AnExistingTextIsChangedOrRemovedAndComesBackDrawnOnUndo) {
  CTextChunk* text = nullptr;
  n.bench.Do([&](CScoreOperator& op) { text = CTextChunk::Create(&op, n.Measure(1), 4000); });
  text->SetDataDirect(CTextData(CString("rit."), 0));
  LayOut();
  Paint();
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* staff = ctx->GetStaff();
  auto rectOf = [&]() -> CStaffRect* {
    for (int index : staff->GetObjectRects())
      if (staff->GetRectPool()->GetAt(index)->GetChunk() == text) return staff->GetRectPool()->GetAt(index);
    return nullptr;
  };
  ASSERT_NE(rectOf(), nullptr);
  ctx->StartTextEditing(PointExOn(0, 0.5, 0x800C), rectOf(), CScoreContext::kExistingText);
  EXPECT_TRUE(text->IsEditing());
  ctx->GetTextEditor()->ProcessChar('!', true);
  ctx->FinishTextEditing(false);
  EXPECT_FALSE(text->IsEditing());
  EXPECT_EQ(std::string(text->GetData().GetLine(0).GetString()).find('!') != std::string::npos, true);

  // Emptied, the text goes; undo brings it back as a text that draws.
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  Paint();
  staff = ctx->GetStaff();
  ASSERT_NE(rectOf(), nullptr);
  ctx->StartTextEditing(PointExOn(0, 0.5, 0x800C), rectOf(), CScoreContext::kExistingText);
  ctx->GetTextEditor()->SetData(CTextData());
  ctx->FinishTextEditing(true);
  EXPECT_EQ(n.Measure(1)->GetFirstChunk(CTextChunk::kType), nullptr);
  ASSERT_TRUE(Undo().Undo());
  auto* back = static_cast<CTextChunk*>(n.Measure(1)->GetFirstChunk(CTextChunk::kType));
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->IsEditing());
}

// A right click on the text being edited runs the styles dialog over it:
// meanwhile the editor is parked (it takes no keys); then it edits on with
// the chosen style, and the edit still reaches its text although the dialog
// laid the score out anew. Cancel keeps the style; a click beside the
// editor ends the edit without the dialog.
TEST_F(ScoreContextTest, ARightClickOnTheEditedTextRunsTheStylesDialogOverIt) {
  CTextChunk* text = nullptr;
  n.bench.Do([&](CScoreOperator& op) { text = CTextChunk::Create(&op, n.Measure(1), 4000); });
  text->SetDataDirect(CTextData(CString("rit."), 0));
  LayOut();
  Paint();
  const struct {
    int answer;  // the dialog's: -1 cancelled
    int style;   // the text's afterwards
  } cases[] = {{-1, 0}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    CQVFStaff* staff = ctx->GetStaff();
    CStaffRect* rect = nullptr;
    for (int index : staff->GetObjectRects())
      if (staff->GetRectPool()->GetAt(index)->GetChunk() == text) rect = staff->GetRectPool()->GetAt(index);
    ASSERT_NE(rect, nullptr);
    ctx->StartTextEditing(PointExOn(0, 0.5, 0x800C), rect, CScoreContext::kExistingText);
    CTextEditor* editor = ctx->GetTextEditor();
    ASSERT_NE(editor, nullptr);
    int shown = -1, runs = 0;
    bool parked = false, locked = true, keyTaken = true;
    view.styles = [&](int style, bool lock) {
      ++runs;
      shown = style;
      locked = lock;
      parked = ctx->GetParkedTextEditor() == editor && ctx->GetTextEditor() == nullptr;
      keyTaken = ctx->ProcessChar('x', 0);
      // What the dialog's step does to the layout.
      Score().RearrangePages(nullptr);
      Paint();
      return c.answer;
    };
    ctx->RButtonClick(editor->GetRect().CenterPoint(), 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shown, text->GetData().GetStyle());
    EXPECT_FALSE(locked) << "a text may take any style";
    EXPECT_TRUE(parked);
    EXPECT_FALSE(keyTaken) << "the parked editor takes no keys";
    ASSERT_EQ(ctx->GetTextEditor(), editor);
    EXPECT_EQ(ctx->GetParkedTextEditor(), nullptr);
    editor->ProcessChar('!', true);
    ctx->FinishTextEditing(false);
    EXPECT_EQ(text->GetData().GetStyle(), c.style);
    EXPECT_NE(std::string(text->GetData().GetLine(0).GetString()).find('!'), std::string::npos)
        << "the edit reached its text";
  }
  // Beside the editor: the edit ends, no dialog.
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  Paint();
  int runs = 0;
  view.styles = [&](int, bool) { return ++runs, -1; };
  ctx->StartTextEditing(PointExOn(0, 0.2, 0x800C), CScoreContext::kNewText);
  ASSERT_NE(ctx->GetTextEditor(), nullptr);
  const CRect r = ctx->GetTextEditor()->GetRect();
  ctx->RButtonClick(CPoint(r.right + 200, r.bottom + 200), 0);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ctx->GetTextEditor(), nullptr);
}

TEST_F(ScoreContextTest, ALyricSyllableIsStoredWithItsSeparator) {
  CStemChunk* stem = n.Chord(0, 8000, QVF_QUARTER, {0x8004});
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  LayOut();
  Paint();
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* staff = ctx->GetStaff();
  CStaffRect* rect = nullptr;
  for (int index : staff->GetObjectRects())
    if (staff->GetRectPool()->GetAt(index)->GetChunk() == event) rect = staff->GetRectPool()->GetAt(index);
  ASSERT_NE(rect, nullptr);
  ctx->StartLyricEditing(rect, CScoreContext::kLyricLine0 + 1);
  EXPECT_EQ(event->GetEditedLyricLine(), 1);
  for (char c : std::string("Ky")) ctx->GetTextEditor()->ProcessChar(static_cast<unsigned char>(c), false);
  ctx->GetTextEditor()->SetSyllableFlag('-');
  ctx->FinishTextEditing(false);
  EXPECT_EQ(event->GetEditedLyricLine(), -1);
  const CLyricSyllabe syllable = event->GetLyric(1);
  EXPECT_EQ(std::string(syllable.GetText().GetString()), "Ky");
  EXPECT_EQ(syllable.GetSeparator(), '-');
  EXPECT_GT(event->GetLyricWidth(1), 0);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44129u);
}

TEST_F(ScoreContextTest, TheBracketDialogsAnswerDecidesAndThePagesAreLaidOutEitherWay) {
  LayOut();
  ASSERT_TRUE(ctx->Validate());
  const unsigned int stamp = Score().GetContextStamp();
  const int undoable = Undo().GetUndoStackLength();
  ctx->EditBracketing();  // no dialog: as cancelled
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable);
  EXPECT_NE(Score().GetContextStamp(), stamp);

  view.dialog = [](CBracketingInfo& info) {
    info.GetEntry(0).m_nFlags = BRACKET_BRACE_MEMBER | BRACKET_BRACE_TOP;
    info.GetEntry(1).m_nFlags = BRACKET_BRACE_MEMBER | BRACKET_BRACE_BOTTOM;
    return true;
  };
  ctx->EditBracketing();
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable + 1);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44106u);
  EXPECT_EQ(ModelStaff(0)->GetBracketing() & 0x70, 0x30u);
}

TEST_F(ScoreContextTest, ThePercussionMapGoesToEveryPercussionStaffAsOneStep) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  LayOut();
  ASSERT_TRUE(ctx->Validate());
  int asked = 0;
  view.drumSet = [&](CDrumSet&, int) { return ++asked, true; };
  EXPECT_FALSE(ctx->CanMasterPercussionMap());
  ctx->MasterPercussionMap();
  EXPECT_EQ(asked, 0) << "no percussion staff: no dialog";

  // Both staves percussion; the second with three lines.
  for (int i = 0; i < 2; ++i) ModelStaff(i)->MakePercussionStaff(Op(), nullptr);
  ModelStaff(1)->SetNumOfStafflines(nullptr, 0, ModelStaff(1)->GetNumOfMeasures() - 1, 3, 0, 0);
  ASSERT_EQ(ModelStaff(1)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_NUM_LINES), 3);
  ASSERT_TRUE(ctx->Validate());
  EXPECT_TRUE(ctx->CanMasterPercussionMap());
  const CDrumSet before0 = ModelStaff(0)->GetDrumSet(), before1 = ModelStaff(1)->GetDrumSet();
  const int lines0 = ModelStaff(0)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  const int undoable = Undo().GetUndoStackLength();

  int shownLines = 0;
  view.drumSet = [&](CDrumSet&, int lines) { return shownLines = lines, false; };
  ctx->MasterPercussionMap();
  EXPECT_EQ(shownLines, lines0) << "the first percussion staff's lines";
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable) << "cancelled: nothing";

  CDrumSet chosen = before0;
  chosen.m_map[4][12] = 42;
  chosen.m_map[2][0] = 81;
  view.drumSet = [&](CDrumSet& map, int) {
    map = chosen;
    return true;
  };
  ctx->MasterPercussionMap();
  EXPECT_TRUE(ModelStaff(0)->GetDrumSet() == chosen);
  EXPECT_TRUE(ModelStaff(1)->GetDrumSet() == chosen);
  EXPECT_EQ(ModelStaff(1)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_NUM_LINES), lines0)
      << "the other staff takes the chosen staff's lines";
  EXPECT_EQ(Undo().GetUndoStackLength(), undoable + 1);
  EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44151u);
  EXPECT_FALSE(view.busy);

  ASSERT_TRUE(Undo().Undo());
  EXPECT_TRUE(ModelStaff(0)->GetDrumSet() == before0);
  EXPECT_TRUE(ModelStaff(1)->GetDrumSet() == before1);
  EXPECT_EQ(ModelStaff(1)->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_NUM_LINES), 3);
  CProgressInterface::sWorkSyncAndDontShowProgress = false;
}

TEST_F(ScoreContextTest, AFailedValidationLetsGoOfTheObjectsOfTheEarlierLayout) {
  LayOut();
  ASSERT_TRUE(ctx->Validate());
  ASSERT_NE(ctx->GetStaff(), nullptr);
  // The part's pages are deleted and the layout moves on: nothing of the
  // old pages may stay current.
  n.bench.Part()->GetPages().TotalClear();
  Score().RebuildPageReferences();
  Score().IncrementContextStamp();
  EXPECT_FALSE(ctx->Validate());
  EXPECT_EQ(ctx->GetPage(), nullptr);
  EXPECT_EQ(ctx->GetSystem(), nullptr);
  EXPECT_EQ(ctx->GetStaff(), nullptr);
  EXPECT_EQ(ctx->GetPart(), nullptr);
  EXPECT_EQ(ctx->GetCurrentSymbol(), nullptr);
  EXPECT_EQ(ctx->GetWorkspaceDimension(), CSize(0, 0));
}

TEST_F(ScoreContextTest, TheScoreIsDrawnAtTheViewsZoomAndTheWorkspaceFollowsIt) {
  LayOut();
  struct Case {
    double zoom;
  } cases[] = {{0.5}, {1.0}};
  CSize sizes[2];
  for (int i = 0; i < 2; ++i) {
    ctx->SetZoom(cases[i].zoom);
    sizes[i] = ctx->GetWorkspaceDimension();
    ASSERT_GT(sizes[i].cx, 0);
    // Nothing on the canvas yet; the score leaves dark pixels (staff lines).
    DrawingCanvas canvas(sizes[i].cx, std::min(int(sizes[i].cy), 1500));
    CRect clip(0, 0, canvas.width(), canvas.height());
    ctx->DrawScore(&canvas.dc(), clip);
    int dark = 0;
    for (int y = 0; y < canvas.height(); y += 1)
      for (int x = 0; x < canvas.width(); x += 3) dark += canvas.at(x, y).r < 128 ? 1 : 0;
    EXPECT_GT(dark, 50) << cases[i].zoom;
  }
  // Twice the zoom, twice the workspace (within rounding of each page).
  EXPECT_NEAR(sizes[1].cx, 2 * sizes[0].cx, 8);
  EXPECT_NEAR(sizes[1].cy, 2 * sizes[0].cy, 8);
  // The page's own size is zoom-independent and inside the workspace.
  const CSize page = ctx->GetCurrentPageDimension();
  EXPECT_GT(page.cx, 0);
  EXPECT_LE(page.cx * 1.0 / 100, sizes[1].cx + 1);
  // Not the image pane: no zoomed-image slots.
  EXPECT_TRUE(ctx->GetZoomedImages().empty());
}

// The rubber band: drawn whole at its first drawing; a moved band has the
// view repaint the old and the new band's area (the paint draws it again,
// made active, whole); a pointer outside the client area keeps the band's
// end inside.
TEST_F(ScoreContextTest, TheBandIsDrawnWholeRepaintedWhenMovedAndItsEndKeptInsideTheView) {
  LayOut();
  Paint();
  auto shot = [&] {
    std::vector<Rgba> px;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 500; ++x) px.push_back(view.canvas.at(x, y));
    return px;
  };
  auto at = [](const std::vector<Rgba>& px, int x, int y) { return px[size_t(y) * 500 + x]; };
  const std::vector<Rgba> clean = shot();
  const CRect client = view.GetEditorClientRect();
  ctx->BeginSelectionRect(CPointEx(CPoint(100, 100), kZoom));
  ctx->DrawSelectionRectangle(CPoint(300, 250), CPointEx(CPoint(300, 250), kZoom), client);
  const std::vector<Rgba> first = shot();
  EXPECT_NE(at(first, 200, 100), at(clean, 200, 100)) << "the top edge";
  EXPECT_NE(at(first, 100, 200), at(clean, 100, 200)) << "the left edge";
  EXPECT_EQ(at(first, 450, 350), at(clean, 450, 350)) << "outside";
  EXPECT_TRUE(view.invalidated.empty());

  ctx->DrawSelectionRectangle(CPoint(400, 300), CPointEx(CPoint(400, 300), kZoom), client);
  EXPECT_EQ(shot(), first) << "nothing drawn over the old band";
  ASSERT_EQ(view.invalidated.size(), 1u);
  EXPECT_EQ(view.invalidated[0], CRect(98, 98, 402, 302));

  // The paint: the band made active draws whole where it is now.
  ctx->ActivateSelectionRect(true);
  ctx->DrawSelectionRectangle();
  const std::vector<Rgba> repainted = shot();
  EXPECT_NE(at(repainted, 350, 299), at(first, 350, 299)) << "the new bottom edge";
  EXPECT_EQ(view.invalidated.size(), 1u);

  struct Clamp {
    CPoint p;
    CPoint end;  // the band's end for a point q = p
  } clamps[] = {
      {CPoint(950, 500), CPoint(900 - 2, 500)},
      {CPoint(-30, 500), CPoint(1, 500)},
      {CPoint(450, -10), CPoint(450, 1)},
      {CPoint(450, 1300), CPoint(450, 1200 - 2)},
      {CPoint(450, 500), CPoint(450, 500)},
  };
  for (const Clamp& c : clamps) {
    ctx->DrawSelectionRectangle(c.p, CPointEx(c.p, kZoom), client);
    EXPECT_EQ(ctx->GetSelectionRect()->GetSelEnd().m_zoomed, c.end) << c.p.x << "," << c.p.y;
  }
}

// After an edit the pages are laid out again only from near the edited bar;
// the outcome (the lines of every page, their places and heights, the
// distances of every staff and the place of every symbol's rectangle)
// equals a full layout of the edited score.
TEST_F(ScoreContextTest, AnEditedBarIsLaidOutAsAFullLayoutWouldLayItOut) {
  CSystemManager* grid = n.bench.Grid();
  const int bars = 48;
  for (int bar = 3; bar < bars; ++bar) grid->InsertNewSystem(static_cast<unsigned long>(bar), 8000, BarlineType(0));
  for (int bar = 0; bar < bars; ++bar) {
    grid->GetSystemRef(bar)->SetFavouriteWidth(8000);
    n.Chord(bar, 1000, QVF_QUARTER, {bar % 5, 4 + bar % 3});
    n.Chord(bar, 9000, QVF_EIGHTH, {2 + bar % 4});
  }
  LayOut();
  ctx->RearrangePages();
  auto layout = [&] {
    std::string text;
    for (int p = 0; p < n.bench.Part()->GetNumberOfPages(); ++p) {
      auto* page = static_cast<CQVFPage*>(n.bench.Part()->GetPage(p));
      text += "page " + std::to_string(p) + "\n";
      for (int l = 0; l < page->GetNumOfSystems(); ++l) {
        auto* line = static_cast<CQVFSystem*>(page->GetSystem(l));
        text += " line " + std::to_string(line->GetSystem(0)->GetIndex()) + "+" +
                std::to_string(line->GetNumOfSystems()) + " at " + std::to_string(page->GetSystemPosOnPage(line)) +
                " high " + std::to_string(line->GetHeight()) + "\n";
        for (int s = 0; s < line->GetNumOfStaffs(); ++s) {
          CQVFStaff* staff = line->GetStaffOfNum(s);
          const CRect& r = staff->GetRect();
          text += "  staff " + std::to_string(staff->GetTopDistance()) + "/" +
                  std::to_string(staff->GetBottomDistance()) + " " + std::to_string(r.left) + "," +
                  std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + ":";
          for (int index : staff->GetObjectRects()) {
            const CRect& o = staff->GetRectPool()->GetAt(index)->GetRect();
            text += " " + std::to_string(o.left) + "," + std::to_string(o.top) + "," + std::to_string(o.right) +
                    "," + std::to_string(o.bottom);
          }
          text += "\n";
        }
      }
    }
    return text;
  };
  ASSERT_GE(n.bench.Part()->GetNumberOfPages(), 3) << layout();
  struct Edit {
    const char* what;
    int bar;
    bool widen;  // else a new quarter at the step (0 the bottom line)
    int step;
  } edits[] = {
      {"a note far above the first page's second line", 6, false, 30},
      {"a note far under a bar in the middle", 20, false, -24},
      {"a wider bar moves the later breaks", 13, true, 0},
      {"a note in the last bar", bars - 1, false, 12},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    CSystem* edited = grid->GetSystemRef(e.bar);
    if (e.widen)
      edited->SetFavouriteWidth(20000);
    else
      n.Chord(e.bar, 20000, QVF_QUARTER, {e.step});
    n.Measure(e.bar)->SetupTimePositions(false);
    Score().RearrangePagesAfterEdit(n.bench.Part(), edited);
    const std::string incremental = layout();
    Score().RearrangePages(nullptr);
    EXPECT_EQ(layout(), incremental);
  }
}

// A paint of an update rectangle shows in it what a paint of the whole
// workspace shows there, though it leaves out the lines that cannot reach
// it: strips across the first page, each painted alone, against one whole
// paint (notes far above and below the staves reach into the room of the
// lines beside them).
TEST_F(ScoreContextTest, APaintOfAStripShowsInItWhatAWholePaintShows) {
  CSystemManager* grid = n.bench.Grid();
  const int bars = 40;
  for (int bar = 3; bar < bars; ++bar) grid->InsertNewSystem(static_cast<unsigned long>(bar), 8000, BarlineType(0));
  for (int bar = 0; bar < bars; ++bar) {
    grid->GetSystemRef(bar)->SetFavouriteWidth(8000);
    n.Chord(bar, 1000, QVF_QUARTER, {0x8000 + (bar % 7 == 3 ? 16 : bar % 5), 0x8004 + bar % 3});
    n.Chord(bar, 9000, QVF_EIGHTH, {0x8000 + (bar % 7 == 5 ? -10 : 2 + bar % 4)});
    n.Measure(bar)->SetupTimePositions(false);
  }
  LayOut();
  ctx->RearrangePages();
  ASSERT_TRUE(ctx->Validate());
  // The first page and its shadow: a page's lines are drawn with it.
  const CRect page = ctx->GetScoreDC()->GetPageWithShadowRect(0);
  const int w = page.right, h = page.bottom;
  DrawingCanvas whole(w, h);
  CRect all(0, 0, w, h);
  ctx->DrawScore(&whole.dc(), all);
  whole.Save("editing-context-whole-paint.png");
  int wholeInk = 0;
  for (int y = 0; y < h; ++y)
    for (char c : whole.row(y)) wholeInk += c == '#' ? 1 : 0;
  const int strip = 60;
  int lighter = 0;  // strip paints that left out ink outside the strip
  for (int top = 0; top < h; top += strip) {
    SCOPED_TRACE(top);
    DrawingCanvas part(w, h);
    CRect clip(0, top, w, std::min(h, top + strip));
    ctx->DrawScore(&part.dc(), clip);
    int ink = 0;
    for (int y = 0; y < h; ++y) {
      const std::string row = part.row(y);
      for (char c : row) ink += c == '#' ? 1 : 0;
      if (y >= clip.top && y < clip.bottom) {
        ASSERT_EQ(whole.row(y), row) << "row " << y;
      }
    }
    if (ink < wholeInk) ++lighter;
    if (top == 3 * strip) part.Save("editing-context-strip-paint.png");
  }
  EXPECT_GT(lighter, 0);
}

// An insertion click names the bands of the view it changed: painting
// only them over the picture from before the click gives, row by row, what
// a paint of the whole page after it gives, click after click (the later
// ones widen the bar until its line breaks anew). Anything highlighted
// makes the whole view paint again.
TEST_F(ScoreContextTest, AClickPaintsAgainOnlyTheBandsItChangedAndTheyShowWhatAWholePaintShows) {
  CSystemManager* grid = n.bench.Grid();
  const int bars = 40;
  for (int bar = 3; bar < bars; ++bar) grid->InsertNewSystem(static_cast<unsigned long>(bar), 8000, BarlineType(0));
  CStemChunk* far = nullptr;
  for (int bar = 0; bar < bars; ++bar) {
    grid->GetSystemRef(bar)->SetFavouriteWidth(8000);
    CStemChunk* chord = n.Chord(bar, 1000, QVF_QUARTER, {0x8000 + (bar % 7 == 3 ? 16 : bar % 5), 0x8004 + bar % 3});
    if (bar == bars - 1) far = chord;
    n.Chord(bar, 9000, QVF_EIGHTH, {0x8000 + (bar % 7 == 5 ? -10 : 2 + bar % 4)});
    n.Measure(bar)->SetupTimePositions(false);
  }
  LayOut();
  ctx->RearrangePages();
  ASSERT_TRUE(ctx->Validate());
  ASSERT_GT(ctx->GetPage()->GetNumOfSystems(), 3);
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  if (!thePal.IsChecked(16403)) thePal.UpdateCommandsState(16403);  // the quarter note
  const CRect page = ctx->GetScoreDC()->GetPageWithShadowRect(0);
  const int w = page.right, h = page.bottom;
  DrawingCanvas shown(w, h);
  CRect all(0, 0, w, h);
  ctx->DrawScore(&shown.dc(), all);

  // The zoomed point on the middle line of the top staff of line `line`,
  // at logical place `at` of the line's second bar.
  auto clickPoint = [&](int line, int at) {
    ctx->SetCurrentPosition(0, line, 0);
    EXPECT_TRUE(ctx->Validate());
    CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
    CMeasure* measure = staff->GetFirstMeasure()->GetNextMeasure();
    const CRect& r = staff->GetRect();
    int x = r.left, best = 1 << 30;
    for (int px = r.left; px < r.right; ++px) {
      CMeasure* m = nullptr;
      int offset = 0;
      if (!staff->FindMeasureForScreenX(px, m, offset, false) || m != measure) continue;
      if (const int d = std::abs(measure->ScreenToLogical(offset) - at); d < best) {
        best = d;
        x = px;
      }
    }
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(staff);
    return CPoint(static_cast<int>(x * kZoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x8004));
  };
  // One click through the view's steps; answers the bands of the click and
  // its release, or false when either asks for the whole view.
  auto click = [&](CPoint p, std::vector<CRect>& bands) {
    std::vector<CRect> up;
    ctx->NoteScreenBeforeEdit();
    ctx->LButtonClick(p, 0);
    const bool partial = ctx->TakeChangedBands(bands);
    ctx->NoteScreenBeforeEdit();
    ctx->LButtonUp(p);
    const bool upPartial = ctx->TakeChangedBands(up);
    bands.insert(bands.end(), up.begin(), up.end());
    return partial && upPartial;
  };

  const int places[] = {5000, 3000, 7000, 2000, 6000, 4000, 8000, 1500};
  int partialRows = 0, clicks = 0;
  for (const int at : places) {
    SCOPED_TRACE(at);
    const int steps = Undo().GetUndoStackLength();
    std::vector<CRect> bands;
    ASSERT_TRUE(click(clickPoint(1, at), bands));
    EXPECT_EQ(steps + 1, Undo().GetUndoStackLength());
    ASSERT_FALSE(bands.empty());
    for (const CRect& band : bands) {
      shown.dc().IntersectClipRect(&band);
      CRect clip = band;
      ctx->DrawScore(&shown.dc(), clip);
      shown.dc().SelectClipRgn(nullptr);
      partialRows += band.Height();
    }
    DrawingCanvas fresh(w, h);
    ctx->DrawScore(&fresh.dc(), all);
    for (int y = 0; y < h; ++y) ASSERT_EQ(fresh.row(y), shown.row(y)) << "row " << y;
    ++clicks;
  }
  shown.Save("editing-context-click-bands.png");
  // Less than the page was painted again.
  EXPECT_LT(partialRows, clicks * h);

  // A highlighted symbol far from the click loses its highlight with the
  // click: the whole view paints again.
  far->Highlight();
  std::vector<CRect> bands;
  EXPECT_FALSE(click(clickPoint(1, 2500), bands));
  EXPECT_FALSE(far->IsHighlighted());
}

// Page setup: the dialog's templates go to the current part, or to every
// part with the all-parts box, as one undo step, and the pages take them;
// Apply answers false, Cancel changes nothing, and the automatic centring
// asks the dialog only for a part with recognised pages.
TEST_F(ScoreContextTest, PageSetupAppliesTheTemplatesToOnePartOrAllAsOneUndoStep) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  Score().InsertPart(Op(), 1);
  LayOut();
  ASSERT_EQ(Score().GetNumOfParts(), 2);
  CPageInfoManager legal;
  legal.m_mode = 1;
  legal.m_form = PAGE_FORM_LEGAL;
  legal.m_orientation = PAGE_LANDSCAPE;
  CPageInfo sheet;
  sheet.LoadFromResources(21);  // Legal landscape, all margins 6858
  legal.SetPageAtPosition(PAGE_POSITION_NORMAL, sheet);
  auto form = [&](int part) { return Score().GetPart(part)->GetPageTemplates().m_form; };
  auto firstPageWidth = [&](int part) {
    for (int i = 0; i < Score().GetNumOfPages(); ++i) {
      auto* page = dynamic_cast<CQVFPage*>(Score().GetPage(i));
      if (page != nullptr && page->GetPart() == Score().GetPart(part)) return page->m_nWidth;
    }
    return -1;
  };
  const int before = form(0);
  ASSERT_NE(before, int(PAGE_FORM_LEGAL));

  const struct {
    int result, allParts;
    bool answer;
    int part0, part1;  // the paper afterwards
  } cases[] = {
      {2, 0, true, before, before},                       // Cancel
      {1, 0, true, PAGE_FORM_LEGAL, before},              // OK, this part
      {20900, 0, false, PAGE_FORM_LEGAL, before},         // Apply
      {1, 1, true, PAGE_FORM_LEGAL, PAGE_FORM_LEGAL},     // OK, every part
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result * 10 + c.allParts);
    int asked = 0;
    view.pageSetup = [&](CPageInfoManager& t, int parts, bool automatic, int& all) {
      ++asked;
      EXPECT_EQ(parts, 2);
      EXPECT_FALSE(automatic);
      if (c.result != 2) {
        t = legal;
        all = c.allParts;
      }
      return c.result;
    };
    ASSERT_TRUE(ctx->Validate());
    ASSERT_EQ(ctx->GetPart(), Score().GetPart(0));
    const int steps = Undo().GetUndoStackLength();
    view.busyChanges = 0;
    EXPECT_EQ(ctx->PageSettings(false), c.answer);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form(0), c.part0);
    EXPECT_EQ(form(1), c.part1);
    if (c.result == 2) {
      EXPECT_EQ(Undo().GetUndoStackLength(), steps);
      continue;
    }
    EXPECT_EQ(Undo().GetUndoStackLength(), steps + 1);
    EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44135u);
    EXPECT_EQ(view.busyChanges, 2) << "the views kept from drawing during the job";
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(firstPageWidth(0), 128016) << "the pages are laid out on the new paper";
    if (c.allParts != 0) {
      EXPECT_EQ(firstPageWidth(1), 128016);
    }
    // One step back restores both parts.
    ASSERT_TRUE(Undo().Undo());
    Score().RearrangePages(nullptr);
    EXPECT_EQ(form(0), before);
    EXPECT_EQ(form(1), before);
  }

  // Centring asks the dialog only when the part has recognised pages.
  int asked = 0;
  view.pageSetup = [&](CPageInfoManager& t, int, bool automatic, int&) {
    ++asked;
    EXPECT_TRUE(automatic);
    t.m_mode = 5;
    return 1;
  };
  EXPECT_TRUE(ctx->PageSettings(true));
  EXPECT_EQ(asked, 0);
  CPageInfoManager scanned = Score().GetPart(0)->GetPageTemplates();
  scanned.AppendRecognizedPageInfo(CPageInfo());
  Score().GetPart(0)->SetPageTemplatesDirect(scanned);
  EXPECT_TRUE(ctx->PageSettings(true));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Score().GetPart(0)->GetPageTemplates().m_mode, 5);
  CProgressInterface::sWorkSyncAndDontShowProgress = false;
}

// A dragged indent marker is one undo step, worked as a job while the views
// keep from drawing. Without minimal reformatting the part is broken into
// lines afresh (the narrower first line holds fewer bars) and the score no
// longer matches its page images; with it every line keeps its bars.
TEST_F(ScoreContextTest, AnIndentChangeKeepsTheLineBreaksOnlyWithMinimalReformatting) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  CSystemManager* grid = n.bench.Grid();
  for (int bar = 3; bar < 24; ++bar) grid->InsertNewSystem(bar, 8000, BarlineType(0));
  grid->CreateMissingMeasures(0);
  grid->CreateMissingMeasures(1);
  grid->LinkMeasuresToStaves();
  for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar) grid->GetSystemRef(bar)->SetFavouriteWidth(8000);
  IPropertiesOwner settings;
  settings.InitializeProperties(false);
  settings.CreateItem_bool(8251, false, true);
  n.bench.m_Document.m_pProperties = &settings;
  LayOut();
  auto barsPerLine = [&] {
    std::vector<int> bars;
    CPart* part = n.bench.Part();
    for (int p = 0; p < part->GetNumberOfPages(); ++p)
      for (int l = 0; l < part->GetPage(p)->GetNumOfSystems(); ++l)
        bars.push_back(part->GetPage(p)->GetSystem(l)->GetNumOfSystems());
    return bars;
  };
  const std::vector<int> before = barsPerLine();
  ASSERT_GE(before.size(), 2u);

  for (const bool minimal : {false, true}) {
    SCOPED_TRACE(minimal);
    settings.SetPropertyValue_bool(8251, minimal);
    Score().SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    const int width = ctx->GetSystem()->GetBarAreaWidth();
    const int steps = Undo().GetUndoStackLength();
    view.busyChanges = 0;
    ctx->OnRulerChange(CScoreContext::kRulerLeftIndent, ctx->GetPage()->m_nLeftMargin + width / 3);
    EXPECT_EQ(Undo().GetUndoStackLength(), steps + 1);
    EXPECT_EQ(Undo().GetLastOperation()->GetNameID(), 44134u);
    EXPECT_EQ(view.busyChanges, 2) << "the views kept from drawing during the job";
    EXPECT_FALSE(view.busy);
    const std::vector<int> after = barsPerLine();
    if (minimal) {
      EXPECT_EQ(after, before);
    } else {
      ASSERT_FALSE(after.empty());
      EXPECT_LT(after[0], before[0]);
    }
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    EXPECT_LT(ctx->GetSystem()->GetBarAreaWidth(), width - width / 4) << "the first line is indented";
    // Re-breaking the lines parts the score from its page images; keeping
    // the breaks does not.
    EXPECT_EQ(Score().GetScoreParam(SCORE_PAGE_IMAGE_SYNC), minimal ? 1 : 0);

    ASSERT_TRUE(Undo().Undo());
    Score().RearrangePages(nullptr);
    EXPECT_EQ(barsPerLine(), before);
  }
  n.bench.m_Document.m_pProperties = nullptr;
  CProgressInterface::sWorkSyncAndDontShowProgress = false;
}

// The lanes' mode byte: the questions about it for each display mode and
// data. A foreground lane puts the palette's tools aside and leaving the
// foreground gives them back, also after passing from one foreground mode
// to the other.
TEST_F(ScoreContextTest, TheLaneModeByteAndTheToolsAForegroundLaneTakes) {
  LayOut();
  thePal.ResetCommandStates();
  ASSERT_TRUE(thePal.UpdateCommandsState(16403));
  ASSERT_EQ(thePal.GetActiveCommand(), 16403u);

  const struct {
    uint8_t mode;
    bool invisible, background, foreground, transparent;
    uint32_t tools;  // the palette's mode bits afterwards
    unsigned int active;
  } steps[] = {
      {CScoreContext::kGrCtBackground, false, true, false, false, PAL_INSERT_MODE, 16403},
      {CScoreContext::kGrCtForeground, false, false, true, false, 0, 0},
      {CScoreContext::kGrCtForegroundTransparent, false, false, false, true, 0, 0},
      {CScoreContext::kGrCtInvisible, true, false, false, false, PAL_INSERT_MODE, 16403},
      {CScoreContext::kGrCtForegroundTransparent, false, false, false, true, 0, 0},
      {CScoreContext::kGrCtBackground, false, true, false, false, PAL_INSERT_MODE, 16403},
  };
  ctx->GrCtSetTempo();
  for (const auto& s : steps) {
    SCOPED_TRACE(int(s.mode));
    ctx->GrCtSetMode(s.mode);
    EXPECT_EQ(ctx->GrCtGetMode(), s.mode);
    EXPECT_TRUE(ctx->GrCtIsTempo()) << "the mode leaves the data alone";
    EXPECT_EQ(ctx->GrCtIsInvisible(), s.invisible);
    EXPECT_EQ(ctx->GrCtIsBackground(), s.background);
    EXPECT_EQ(ctx->GrCtIsForeground(), s.foreground);
    EXPECT_EQ(ctx->GrCtIsForegroundTransparent(), s.transparent);
    EXPECT_EQ(ctx->GrCtIsForegroundAny(), s.foreground || s.transparent);
    EXPECT_EQ(thePal.GetFlags() & PAL_TOOL_MODES, s.tools);
    EXPECT_EQ(thePal.GetActiveCommand(), s.active);
  }

  // The data: one of velocity and tempo, or none; the display mode kept.
  ctx->GrCtSetVelocity();
  EXPECT_TRUE(ctx->GrCtIsVelocity());
  EXPECT_FALSE(ctx->GrCtIsTempo());
  EXPECT_FALSE(ctx->GrCtCanVelocity());
  EXPECT_TRUE(ctx->GrCtCanTempo());
  EXPECT_EQ(ctx->GrCtGetData(), CScoreContext::kGrCtVelocity);
  EXPECT_TRUE(ctx->GrCtIsBackground());
  ctx->GrCtUnsetVelocity();
  EXPECT_EQ(ctx->GrCtGetData(), 0);
  EXPECT_TRUE(ctx->GrCtCanVelocity());
  EXPECT_TRUE(ctx->GrCtCanTempo());
  EXPECT_TRUE(ctx->GrCtIsBackground());
  thePal.ResetCommandStates();
}
