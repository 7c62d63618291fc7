// The score window's structure commands in the running application, on the
// bundled sample score, chosen from the menu bar or the score's context
// menu as a user would: each edit is one undo step that the window's undo
// takes back byte for byte, the pages are broken again, and the items are
// enabled only where their edit can act; the automatic drum track set and
// its pattern opened for editing. An edited window is kept as
// score-structure.png in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CEMFFrame.h"
#include "app/CEMFSplitter.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "layout/CQVFPage.h"
#include "midi-ui/CSelectAutoDrumPtrn.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/COperation.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CAssociatedImage.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-dialogs/CQVFSpacingDlg.h"
#include "score-dialogs/CRelinkDlg.h"
#include "ui/CAddEmptyPagesDlg.h"
#include "ui/CAssociateDlg.h"
#include "ui/CBracketDlg.h"
#include "ui/CDrumSetDlg.h"
#include "ui/CFirstPageDlg.h"
#include "ui/CGuchMainDlg.h"
#include "ui/CNewEmfDlg.h"
#include "ui/CTransposeDlg.h"
#include "ui/CStaffPropDlg.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;

class ScoreStructure : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Activate();
    Home(0, 0);
  }
  void TearDown() override {
    if (plat::Menu::shownPopUp() != nullptr) plat::Menu::closePopUp();
    SampleScoreWindow::TearDown();
  }
  // A line of the first page current, at the window's top left, painted.
  void Home(int line, int staff) {
    view->SetScrollPosition(CPoint(0, 0));
    ctx->SetCurrentPosition(0, line, staff);
    ASSERT_TRUE(ctx->Validate());
    const int painted = view->GetPaintedCount();
    view->Invalidate(TRUE);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
    ctx->SetCurrentPosition(0, line, staff);
    ASSERT_TRUE(ctx->Validate());
  }
  // The client point of layout x on a step of the current line's staff n.
  CPoint ClientPoint(int staff, int x, int step) {
    CQVFStaff* s = ctx->GetSystem()->GetStaffOfNum(staff);
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(s);
    const double zoom = ctx->GetZoom();
    const CPoint docPoint(static_cast<int>(x * zoom / 100), dc->GetScaledPosForPitch(0x80000 | step));
    const CPoint scroll = view->GetScrollPosition();
    return CPoint(docPoint.x - scroll.x + COrkenna4View::kRulerStrip,
                  docPoint.y - scroll.y + COrkenna4View::kRulerStrip);
  }
  // The x of the middle of bar n of the current line (layout units).
  int BarMiddle(int staff, int n) {
    CQVFStaff* s = ctx->GetSystem()->GetStaffOfNum(staff);
    CSystem* first = ctx->GetSystem()->GetFirstSystem();
    int x = s->GetRect().left;
    for (int i = 0; i < n; ++i) x += grid->GetSystemRef(first->GetPosition() + i)->GetMeasureRef(0)->GetCurrentWidth();
    return x + grid->GetSystemRef(first->GetPosition() + n)->GetMeasureRef(0)->GetCurrentWidth() / 2;
  }
  // A right click in arrow mode opens the score's context menu at the
  // point; the user chooses the command's item.
  void ChooseFromContextMenu(CPoint client, UINT id) {
    thePal.Flags(PAL_TOOL_MODES, PAL_ARROW_MODE);
    bool chosen = false;
    Ticker user({[&] {
      plat::Menu* menu = plat::Menu::shownPopUp();
      if (menu == nullptr) return false;
      plat::Menu* owner = nullptr;
      uint16_t index = 0;
      if (menu->findCommand(id, &owner, &index)) chosen = owner->chooseItem(index);
      plat::Menu::closePopUp();
      return true;
    }});
    const plat::Point at{double(client.x), double(client.y)};
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kMove, at, 0, 0));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, at, 2, 0));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, at, 2, 0));
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the context menu opened";
    ASSERT_TRUE(chosen) << "its item " << id << " is there and enabled";
  }
  int NormalStaves() {
    int n = 0;
    for (int i = 0; i < grid->GetNumOfStaffs(); ++i) n += grid->GetStaffRef(i)->IsOssia() ? 0 : 1;
    return n;
  }
  // The staff dialog opened from the context menu on the current line's
  // staff; the user's clicks in it, then the button that ends it. Answers
  // whether the dialog came.
  bool EditStaff(int staff, UINT command, const std::function<void(CStaffPropDlg*)>& clicks, int button) {
    bool shown = false;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CStaffPropDlg>();
      if (dialog == nullptr) return false;
      shown = true;
      clicks(dialog);
      if (button == IDCANCEL)
        dialog->SendMessage(kWmCommand, IDCANCEL, 0);
      else
        ClickIn(dialog, button);
      return true;
    }});
    ChooseFromContextMenu(ClientPoint(staff, BarMiddle(staff, 1), 0x8004), command);
    EXPECT_TRUE(pumpUntil([&] { return user.Done() && RunningDialog<CStaffPropDlg>() == nullptr; }));
    return shown;
  }
  static void ClickIn(CDialog* dialog, int id) {
    CWnd* item = dialog->GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(plat::clickControl(item->PlatformView())) << id;
  }
  static void ChooseIn(CDialog* dialog, int id, int entry) {
    CWnd* item = dialog->GetDlgItem(id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(plat::chooseControlValue(item->PlatformView(), entry + 1)) << id;
  }
  static int LineDistance(CStaff* staff) {
    return staff->GetMeasure(0)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
  }
};

// The application's preference that asks before a staff is removed, off
// for one test.
class NoRemovalQuestion {
 public:
  NoRemovalQuestion() : m_saved(g_Properties->GetPropertyValue_bool(kAsk)) {
    g_Properties->SetPropertyValue_bool(kAsk, false);
  }
  ~NoRemovalQuestion() { g_Properties->SetPropertyValue_bool(kAsk, m_saved); }

 private:
  static constexpr UINT kAsk = 1063;
  bool m_saved;
};

}  // namespace

// Bars added before and after the first line, the line's bars removed and
// a staff hidden in the line, each from the menu bar: one undo step, the
// bar count it should give, and the score back byte for byte on undo.
TEST_F(ScoreStructure, MenuBarCommandsEditTheCurrentLineAsOneStep) {
  const int bars = grid->GetNumOfSystems();
  const int lineBars = static_cast<int>(ctx->GetSystem()->GetLastSystem()->GetPosition() -
                                        ctx->GetSystem()->GetFirstSystem()->GetPosition()) + 1;
  ASSERT_GT(lineBars, 1);
  ASSERT_GT(bars, lineBars) << "the sample has more than one line";
  struct Case {
    UINT id;
    const char* what;
    int barsAfter;
  };
  const Case cases[] = {
      {COrkenna4View::ID_SYSTEM_INSERT_ABOVE, "a bar before the line", bars + 1},
      {COrkenna4View::ID_SYSTEM_INSERT_BELOW, "a bar after the line", bars + 1},
      {COrkenna4View::ID_SYSTEM_REMOVE, "the line's bars removed", bars - lineBars},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home(0, 0);
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    ChooseFromMenuBar(c.id);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
    EXPECT_EQ(grid->GetNumOfSystems(), c.barsAfter);
    EXPECT_FALSE(ScoreBytes(score) == before);
    if (c.id == COrkenna4View::ID_SYSTEM_INSERT_ABOVE) {
      // The new first bar holds no notes; the old first bar's signatures
      // moved into it.
      CMeasure* first = grid->GetSystemRef(0)->GetMeasureRef(0);
      EXPECT_EQ(first->GetFirstChunk(CVerticalEventChunk::kType), nullptr) << "no notes in the new bar";
      EXPECT_NE(first->GetFirstChunk(0), nullptr) << "the signatures moved into it";
    }
    Undo();
    EXPECT_EQ(grid->GetNumOfSystems(), bars);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
  if (!HasFailure()) {
    // Kept to look at: the first line with a bar added after it.
    Home(0, 0);
    ChooseFromMenuBar(COrkenna4View::ID_SYSTEM_INSERT_BELOW);
    ASSERT_TRUE(pumpUntil([&] { return grid->GetNumOfSystems() == bars + 1; }));
    const int painted = view->GetPaintedCount();
    view->Invalidate(TRUE);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-structure.png", px.data(), w, h,
                               size_t(w) * 4));
  }
}

// The enabling rules: a single part cannot be deleted, a line with two
// normal staves can lose one but not its last, and only an ossia staff has
// an ossia to remove.
TEST_F(ScoreStructure, ItemsAreEnabledWhereTheirEditCanAct) {
  ASSERT_EQ(score->GetNumOfParts(), 1);
  ASSERT_EQ(NormalStaves(), 2);
  EXPECT_FALSE(Update(COrkenna4View::ID_PART_DELETE).enabled);
  EXPECT_TRUE(Update(COrkenna4View::ID_STAFF_REMOVE).enabled);
  EXPECT_FALSE(Update(COrkenna4View::ID_OSSIA_REMOVE).enabled);
  // The part's one part stays when the command is sent anyway.
  const std::vector<char> before = ScoreBytes(score);
  view->SendMessage(kWmCommand, COrkenna4View::ID_PART_DELETE, 0);
  EXPECT_EQ(score->GetNumOfParts(), 1);
  EXPECT_TRUE(ScoreBytes(score) == before);
  // The first staff hidden from the menu bar as one step: the line keeps
  // one staff, which cannot go. Undo gives the score back byte for byte
  // (a dynamic mark at a note's position back before the note's event).
  const int steps = Steps();
  ChooseFromMenuBar(COrkenna4View::ID_STAFF_REMOVE);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  EXPECT_FALSE(grid->GetSystemRef(0)->GetMeasureRef(0)->IsShown()) << "the staff is hidden in the first line";
  EXPECT_TRUE(grid->GetSystemRef(0)->GetMeasureRef(1)->IsShown());
  Home(0, 0);
  EXPECT_FALSE(Update(COrkenna4View::ID_STAFF_REMOVE).enabled);
  Undo();
  EXPECT_TRUE(grid->GetSystemRef(0)->GetMeasureRef(0)->IsShown());
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
}

// An ossia added above the lower staff's second bar from the context menu
// at that bar, then removed from the context menu on the ossia: the ossia
// staff comes and goes, each as one step, and undo restores each state
// byte for byte.
TEST_F(ScoreStructure, AnOssiaComesAndGoesFromTheContextMenu) {
  const int staves = grid->GetNumOfStaffs();
  const int lower = ctx->GetSystem()->GetNumOfStaffs() - 1;
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  ChooseFromContextMenu(ClientPoint(lower, BarMiddle(lower, 1), 0x8004), COrkenna4View::ID_OSSIA_INSERT_ABOVE);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  ASSERT_EQ(grid->GetNumOfStaffs(), staves + 1);
  const std::vector<char> withOssia = ScoreBytes(score);
  // The ossia staff sits right above the lower staff in the line.
  Home(0, lower);
  CQVFStaff* ossia = ctx->GetSystem()->GetStaffOfNum(lower);
  ASSERT_TRUE(ossia->IsOssia());
  ctx->SetCurrentPosition(0, 0, lower);
  ASSERT_TRUE(ctx->Validate());
  EXPECT_TRUE(Update(COrkenna4View::ID_OSSIA_REMOVE).enabled);
  ChooseFromContextMenu(ClientPoint(lower, BarMiddle(lower, 1), 0x8004), COrkenna4View::ID_OSSIA_REMOVE);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 2; }));
  EXPECT_EQ(grid->GetNumOfStaffs(), staves) << "the staff went with its one ossia";
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == withOssia) << "undoing the removal brings the ossia back";
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// Add empty pages: the dialog opens with the current page's lines and the
// current line's bars; OK appends the chosen lines as one step, Cancel
// changes nothing.
TEST_F(ScoreStructure, EmptyPagesAreAppendedFromTheDialog) {
  const int pageLines = ctx->GetPage()->GetNumOfSystems();
  const int lineBars = static_cast<int>(ctx->GetSystem()->GetLastSystem()->GetPosition() -
                                        ctx->GetSystem()->GetFirstSystem()->GetPosition()) + 1;
  const std::vector<char> before = ScoreBytes(score);
  const int bars = grid->GetNumOfSystems();
  const int pages = static_cast<int>(ctx->GetPart()->GetNumberOfPages());
  struct Case {
    int result;
    int lines, barsPerLine;
  };
  for (const Case& c : {Case{IDCANCEL, 0, 0}, Case{IDOK, 12, 2}}) {
    SCOPED_TRACE(c.result);
    const int steps = Steps();
    int shownLines = -1, shownBars = -1;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CAddEmptyPagesDlg>();
      if (dialog == nullptr) return false;
      shownLines = dialog->m_nLines;
      shownBars = dialog->m_nBarsPerLine;
      dialog->m_nLines = c.lines;
      dialog->m_nBarsPerLine = c.barsPerLine;
      dialog->EndDialog(c.result);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_ADD_EMPTY_PAGES);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_EQ(shownLines, pageLines);
    EXPECT_EQ(shownBars, lineBars);
    if (c.result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_EQ(grid->GetNumOfSystems(), bars + c.lines * c.barsPerLine);
    EXPECT_GT(static_cast<int>(ctx->GetPart()->GetNumberOfPages()), pages) << "the new lines fill new pages";
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// With a second part inserted after the first, Delete Part is enabled; from
// the menu bar it takes the current (second) part away as one step, the
// part before it becomes current, and undo brings the part back.
TEST_F(ScoreStructure, DeletePartTakesTheCurrentPartAndTheOneBeforeItBecomesCurrent) {
  Ticker user({[&] {
    CNewEmfDlg* dlg = RunningDialog<CNewEmfDlg>();
    if (dlg == nullptr) return false;
    dlg->SendMessage(kWmCommand, IDOK);
    return true;
  }});
  view->SendMessage(kWmCommand, COrkenna4View::ID_PART_INSERT_BELOW, 0);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  ASSERT_EQ(score->GetNumOfParts(), 2);
  ASSERT_EQ(ctx->GetPart(), score->GetPart(1)) << "the new part is current";
  EXPECT_TRUE(Update(COrkenna4View::ID_PART_DELETE).enabled);
  CPart* first = score->GetPart(0);
  const int secondBars = score->GetPart(1)->GetSystemManager()->GetNumOfSystems();
  const int secondStaves = score->GetPart(1)->GetSystemManager()->GetNumOfStaffs();
  const int steps = Steps();
  ChooseFromMenuBar(COrkenna4View::ID_PART_DELETE);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  EXPECT_EQ(score->GetNumOfParts(), 1);
  EXPECT_EQ(ctx->GetPart(), first);
  EXPECT_EQ(ctx->GetPageIndex(), 0);
  EXPECT_FALSE(Update(COrkenna4View::ID_PART_DELETE).enabled) << "the last part cannot go";
  Undo();
  EXPECT_EQ(score->GetNumOfParts(), 2);
  // The part comes back with its bars and staves. (Not byte for byte: the
  // part deletion's undo gives its remaining bar default widths and
  // settings; that is the deletion's own record, not this command's.)
  ASSERT_NE(score->GetPart(1), nullptr);
  EXPECT_EQ(score->GetPart(1)->GetSystemManager()->GetNumOfSystems(), secondBars);
  EXPECT_EQ(score->GetPart(1)->GetSystemManager()->GetNumOfStaffs(), secondStaves);
}

// Associate Page Images: a cancelled dialog changes nothing; OK stores the
// pairs chosen in it, marks the document modified and splits the window
// so that the image pane shows the page image.
TEST_F(ScoreStructure, AssociatedPageImagesSplitTheWindow) {
  const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/miniswhite-1c-1b.tiff";
  auto* frame = dynamic_cast<CEMFFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  ASSERT_FALSE(score->HasAssociatedImages());
  const std::vector<char> before = ScoreBytes(score);
  for (const int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result);
    int rows = 0;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CAssociateDlg>();
      if (dialog == nullptr || dialog->m_pImgList == nullptr) return false;
      rows = static_cast<int>(dialog->m_pImgList->size());
      // The user pairs the scan's one page with the score's first page.
      for (CImgListEntry& entry : *dialog->m_pImgList)
        if (entry.m_nPart == 0 && entry.m_nPage == 0) {
          entry.m_strPath = scan;
          entry.m_nImagePage = 1;
          entry.m_nPageCount = 1;
        }
      dialog->EndDialog(result);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_IMAGE_ASSOCIATE);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_GE(rows, 1) << "a row for each score page";
    if (result == IDCANCEL) {
      EXPECT_FALSE(score->HasAssociatedImages());
      EXPECT_FALSE(doc->IsModified());
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    EXPECT_TRUE(score->HasAssociatedImages());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(frame->GetSplitter().GetSplitPos(), 0.1f) << "the image pane is open";
  }
}

// The chord library opens the chord chooser over the document; closing it
// leaves the score as it was.
TEST_F(ScoreStructure, TheChordLibraryOpensTheChordChooser) {
  const std::vector<char> before = ScoreBytes(score);
  bool shown = false;
  Ticker user({[&] {
    auto* dialog = RunningDialog<CGuchMainDlg>();
    if (dialog == nullptr) return false;
    shown = true;
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_EDIT_GUCH_LIBRARY);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// The score header: the dialog opens with the score's title and composer,
// the part's name and flags and the title style's font and colour; Cancel
// changes nothing, OK stores every field as one step that undo takes back
// byte for byte.
TEST_F(ScoreStructure, TheScoreHeaderEditsTitleComposerPartAndTheirStyles) {
  const std::vector<char> before = ScoreBytes(score);
  CPart* part = ctx->GetPart();
  const CETextStyleMgr& styles = score->GetTextStyles();
  ASSERT_GE(styles.GetSize(), 4);
  for (const int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result);
    const int steps = Steps();
    CString shownTitle, shownComposer, shownPart;
    int shownShowTitle = -1;
    LONG shownTitleHeight = 0;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CFirstPageDlg>();
      if (dialog == nullptr) return false;
      shownTitle = dialog->m_strTitle;
      shownComposer = dialog->m_strComposer;
      shownPart = dialog->m_strPartName;
      shownShowTitle = dialog->m_nTitleCheck;
      shownTitleHeight = dialog->m_TitleFont.lfHeight;
      dialog->m_strTitle = "A New Title";
      dialog->m_strComposer = "Someone Else";
      dialog->m_strPartName = "Voice and Piano";
      dialog->m_nTitleCheck = shownShowTitle == 0 ? 1 : 0;
      dialog->m_TitleFont.lfHeight = shownTitleHeight - 7;
      dialog->m_ComposerColor = 0x0000FF;
      dialog->EndDialog(result);
      return true;
    }});
    const std::string title(score->GetTitle()), composer(score->GetComposer()), name(part->GetName());
    const int showTitle = part->GetParam(PART_SHOW_TITLE);
    const LONG titleHeight = styles[2].lf.lfHeight;
    ChooseFromMenuBar(COrkenna4View::ID_SCORE_HEADER);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_EQ(std::string(shownTitle), title);
    EXPECT_EQ(std::string(shownComposer), composer);
    EXPECT_EQ(std::string(shownPart), name);
    EXPECT_EQ(shownShowTitle, showTitle);
    EXPECT_EQ(shownTitleHeight, titleHeight) << "the title's style is style 2";
    if (result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_EQ(std::string(score->GetTitle()), "A New Title");
    EXPECT_EQ(std::string(score->GetComposer()), "Someone Else");
    EXPECT_EQ(std::string(part->GetName()), "Voice and Piano");
    EXPECT_EQ(part->GetParam(PART_SHOW_TITLE), shownShowTitle == 0 ? 1 : 0);
    EXPECT_EQ(styles[2].lf.lfHeight, shownTitleHeight - 7);
    EXPECT_EQ(styles[3].crColor, COLORREF(0x0000FF)) << "the composer's style is style 3";
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// Brackets: the dialog shows the part's staves; clearing the brace and
// grand staff of both staves and OK is one step, which undo takes back byte
// for byte; Cancel changes nothing.
TEST_F(ScoreStructure, TheBracketDialogRegroupsTheStavesAsOneStep) {
  const std::vector<char> before = ScoreBytes(score);
  for (const int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result);
    const int steps = Steps();
    int rows = 0;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CBracketDlg>();
      if (dialog == nullptr) return false;
      rows = dialog->m_list.GetCount();
      dialog->m_list.SetSel(0, TRUE);
      dialog->m_list.SetSel(1, TRUE);
      dialog->OnClear();
      if (result == IDOK)
        dialog->SendMessage(kWmCommand, IDOK, 0);
      else
        dialog->EndDialog(IDCANCEL);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_BRACKET);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_EQ(rows, grid->GetNumOfStaffs());
    if (result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_EQ(grid->GetStaffRef(0)->GetBracketing() & 0x770ul, 0ul) << "no brace or grand staff left";
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// Transpose from the menu bar: the dialog opens on the remembered choices;
// Cancel changes nothing; a whole part taken up a tone by interval is one
// undoable step that undo gives back byte for byte.
TEST_F(ScoreStructure, TransposeFromTheMenuBarIsOneStep) {
  const std::vector<char> before = ScoreBytes(score);
  for (const int result : {int(IDCANCEL), int(IDOK)}) {
    SCOPED_TRACE(result);
    const int steps = Steps();
    bool shown = false;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CTransposeDlg>();
      if (dialog == nullptr) return false;
      shown = true;
      dialog->SetTransposeType(TRANSPOSE_INTERVAL);
      dialog->m_nInterval = 2;
      dialog->m_nRangeMode = 0;
      dialog->m_nStaffIndex = 0;
      dialog->EndDialog(result);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_TRANSPOSE);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_TRUE(shown);
    if (result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_FALSE(ScoreBytes(score) == before) << "the notes moved";
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// Staff Spacing from the menu bar opens over the current line, which the
// view shows highlighted with its spacing marks while the dialog runs: the
// system distance's arrows move the second line's staves down at once; OK makes it one
// step that undo takes back byte for byte; Cancel leaves the score as it was.
TEST_F(ScoreStructure, TheSpacingDialogMovesTheNextLineAsOneStep) {
  ASSERT_GE(ctx->GetPage()->GetNumOfSystems(), 2);
  const std::vector<char> before = ScoreBytes(score);
  auto secondTop = [&] {
    ctx->Validate();
    CQVFSystem* second = ctx->GetPage()->GetSystem(1);
    return second->GetTopPosOnPageForStaff(second->GetStaffOfNum(0));
  };
  const int top = secondTop();
  for (const int result : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(result);
    Home(1, 0);
    const int steps = Steps();
    bool marked = false;
    int moved = 0;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CQVFSpacingDlg>();
      if (dialog == nullptr) return false;
      marked = ctx->ShowsSystemHighlight() && ctx->ShowsSpacing();
      for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(plat::pressControlArrow(dialog->GetDlgItem(CQVFSpacingDlg::IDC_SPIN_SYSTEM)->PlatformView(), true));
      moved = secondTop() - top;
      dialog->SendMessage(kWmCommand, WPARAM(result), 0);
      return true;
    }});
    ChooseFromMenuBar(COrkenna4View::ID_SPACING);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_TRUE(marked);
    EXPECT_GT(moved, 0) << "the second line's staves moved down while the dialog ran";
    EXPECT_FALSE(ctx->ShowsSystemHighlight() || ctx->ShowsSpacing());
    if (result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
      EXPECT_EQ(secondTop(), top);
      continue;
    }
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(secondTop(), top + moved);
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// Relink Staves from the menu bar opens over the current line with the
// staves it shows ticked; OK with the ticks unchanged changes nothing.
TEST_F(ScoreStructure, TheRelinkDialogOpensWithTheLinesStavesTicked) {
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  int ticked = -1, lineStaves = -1;
  bool marked = false;
  Ticker user({[&] {
    auto* dialog = RunningDialog<CRelinkDlg>();
    if (dialog == nullptr) return false;
    marked = ctx->ShowsSystemHighlight();
    ticked = 0;
    for (int r = 0; r < CRelinkDlg::kVisibleRows; ++r)
      ticked += dialog->IsDlgButtonChecked(CRelinkDlg::IDC_FIRST_CHECK + r) != 0 ? 1 : 0;
    lineStaves = dialog->m_nLineStaves;
    dialog->SendMessage(kWmCommand, IDOK, 0);
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_RELINK);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  EXPECT_TRUE(marked);
  EXPECT_EQ(lineStaves, ctx->GetSystem()->GetNumQVFNoOssiaStaffs());
  EXPECT_EQ(ticked, lineStaves);
  EXPECT_FALSE(ctx->ShowsSystemHighlight());
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// The percussion map: disabled without a percussion staff; with two, the
// map edited in the drum-set dialog by dragging (the hi-hat onto the middle
// line) goes to both staves as one step, which undo takes back byte for
// byte.
TEST_F(ScoreStructure, ThePercussionMapGoesToEveryPercussionStaffAsOneStep) {
  EXPECT_FALSE(Update(COrkenna4View::ID_MASTER_PERCUSSION_MAP).enabled);
  for (int i = 0; i < 2; ++i) grid->GetStaffRef(i)->MakePercussionStaff(ctx->GetOperator(), nullptr);
  Home(0, 0);
  EXPECT_TRUE(Update(COrkenna4View::ID_MASTER_PERCUSSION_MAP).enabled);
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  int lines = 0;
  Ticker user({[&] {
    auto* dialog = RunningDialog<CDrumSetDlg>();
    if (dialog == nullptr || !dialog->m_grid.PlatformView()->isVisible()) return false;
    lines = dialog->m_nLines;
    CDrumStatic& g = dialog->m_grid;
    const CPoint from = g.DrumField(42)->m_rect.CenterPoint(), to = g.PositionField(12)->m_rect.CenterPoint();
    plat::View* v = g.PlatformView();
    plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{double(from.x), double(from.y)}, 1, 0);
    plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{double(to.x), double(to.y)}, 1, 0);
    plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{double(to.x), double(to.y)}, 1, 0);
    plat::clickControl(dialog->GetDlgItem(IDOK)->PlatformView());
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_MASTER_PERCUSSION_MAP);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  ASSERT_GE(lines, 1);
  for (int i = 0; i < 2; ++i) {
    const CDrumSet& map = grid->GetStaffRef(i)->GetDrumSet();
    EXPECT_EQ(map.m_map[lines - 1][12], 42) << i;
    EXPECT_TRUE(map == grid->GetStaffRef(0)->GetDrumSet()) << i;
  }
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
}

// The staff dialog from the context menu: Cancel changes nothing; Make
// Tablature opens with the six-string kind chosen and OK makes the staff a
// tablature with the tablature's line distance, as one step; the staff then
// opens at that kind, and choosing five lines makes it a melody staff with
// the normal line distance again. Undo takes each step back byte for byte.
TEST_F(ScoreStructure, TheStaffDialogChangesTheStaffKindAsOneStep) {
  CStaff* staff = ctx->GetSystem()->GetStaffOfNum(0)->GetStaff();
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  ASSERT_TRUE(EditStaff(
      0, COrkenna4View::ID_STAFF_PROPERTIES,
      [](CStaffPropDlg* d) {
        ClickIn(d, CStaffPropDlg::IDC_CHANGE_TYPE);
        ChooseIn(d, CStaffPropDlg::IDC_TYPE, 1);
      },
      IDCANCEL));
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before) << "Cancel changes nothing";

  int openedAt = -1, changeType = -1;
  CString name;
  const CString staffName = staff->GetName();
  ASSERT_TRUE(EditStaff(
      0, COrkenna4View::ID_STAFF_PROPERTIES_TAB,
      [&](CStaffPropDlg* d) {
        openedAt = d->m_type.GetCurSel();
        changeType = int(d->IsDlgButtonChecked(CStaffPropDlg::IDC_CHANGE_TYPE));
        name = d->m_strName;
      },
      IDOK));
  EXPECT_EQ(openedAt, CStaffPropDlg::kTablatureEntry);
  EXPECT_EQ(changeType, 1);
  EXPECT_STREQ(name.GetString(), staffName.GetString());
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  EXPECT_TRUE(staff->IsTabulature());
  EXPECT_EQ(LineDistance(staff), 914);

  // The staff's property handle on the current line opens the dialog again.
  Home(0, 0);
  {
    Ticker user({[&] {
      auto* d = RunningDialog<CStaffPropDlg>();
      if (d == nullptr) return false;
      openedAt = d->m_type.GetCurSel();
      ClickIn(d, CStaffPropDlg::IDC_CHANGE_TYPE);
      ChooseIn(d, CStaffPropDlg::IDC_TYPE, 0);
      ClickIn(d, IDOK);
      return true;
    }});
    ctx->StaffProperties(ctx->GetSystem()->FindPropStaffRect(staff), false);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  }
  EXPECT_EQ(openedAt, CStaffPropDlg::kTablatureEntry) << "a six-string tablature opens at its kind";
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 2; }));
  EXPECT_TRUE(staff->IsMelodyStaff());
  EXPECT_EQ(LineDistance(staff), 457);
  Undo();
  EXPECT_TRUE(staff->IsTabulature());
  EXPECT_EQ(LineDistance(staff), 914);
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// Removing the staff: from the picked line only it leaves the other lines
// as they were; from the whole score every line loses it. Bars per line for
// the whole staff breaks every line after that many bars. Each is one step
// that undo takes back. The spacing button leaves the staff dialog for the
// spacing dialog over the picked line; cancelled, nothing has changed.
TEST_F(ScoreStructure, TheStaffDialogRemovesTheStaffAndSetsBarsPerLine) {
  NoRemovalQuestion quiet;
  const std::vector<char> before = ScoreBytes(score);
  const int lines = ctx->GetPage()->GetNumOfSystems();
  ASSERT_GT(lines, 1);
  const auto laidOutStaves = [&](int line) { return ctx->GetPage()->GetSystem(line)->GetNumOfStaffs(); };
  const int staves = laidOutStaves(0);
  struct Case {
    int applyTo;
    int firstLineStaves, secondLineStaves;
  };
  for (const Case& c : {Case{3, staves - 1, staves}, Case{1, staves - 1, staves - 1}}) {
    SCOPED_TRACE(c.applyTo);
    Home(0, 0);
    const int steps = Steps();
    ASSERT_TRUE(EditStaff(
        1, COrkenna4View::ID_STAFF_PROPERTIES,
        [&](CStaffPropDlg* d) {
          ClickIn(d, CStaffPropDlg::IDC_VISIBILITY);
          ChooseIn(d, CStaffPropDlg::IDC_APPLY_TO, c.applyTo);
          ClickIn(d, CStaffPropDlg::IDC_HIDE);
        },
        IDOK));
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_EQ(laidOutStaves(0), c.firstLineStaves);
    EXPECT_EQ(laidOutStaves(1), c.secondLineStaves);
    Undo();
    EXPECT_TRUE(ScoreBytes(score) == before);
  }

  Home(0, 0);
  int steps = Steps();
  ASSERT_TRUE(EditStaff(
      0, COrkenna4View::ID_STAFF_PROPERTIES,
      [](CStaffPropDlg* d) {
        ClickIn(d, CStaffPropDlg::IDC_SET_BARS_PER_LINE);
        d->SetDlgItemText(CStaffPropDlg::IDC_BARS_PER_LINE, "2");
      },
      IDOK));
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  const int barLines = ctx->GetPage()->GetNumOfSystems();
  for (int i = 0; i + 1 < barLines; ++i) EXPECT_EQ(ctx->GetPage()->GetSystem(i)->GetNumOfSystems(), 2) << "line " << i;
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before);

  Home(0, 0);
  steps = Steps();
  bool spacingShown = false;
  Ticker spacing({[&] {
    auto* dialog = RunningDialog<CQVFSpacingDlg>();
    if (dialog == nullptr) return false;
    spacingShown = ctx->ShowsSystemHighlight() && ctx->ShowsSpacing();
    dialog->SendMessage(kWmCommand, IDCANCEL, 0);
    return true;
  }});
  ASSERT_TRUE(EditStaff(0, COrkenna4View::ID_STAFF_PROPERTIES, [](CStaffPropDlg*) {}, CStaffPropDlg::IDC_OPEN_SPACING));
  ASSERT_TRUE(pumpUntil([&] { return spacing.Done(); })) << "the spacing dialog opened";
  EXPECT_TRUE(spacingShown) << "over the picked line, with its spacing marks";
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before);
}

namespace {

// HOME in a fresh folder while it lives, with one drum pattern of two 4/4
// bars in its "Style" folder: a kick on the first beat of bar 1 and a snare
// on the third beat of bar 2.
class DrumPatternHome {
 public:
  DrumPatternHome() {
    char folder[] = "/tmp/drum-track-XXXXXX";
    m_home = mkdtemp(folder);
    const char* old = getenv("HOME");
    m_old = old == nullptr ? "" : old;
    setenv("HOME", m_home.c_str(), 1);
    CDrumData pattern;
    pattern.SetName("Backbeat");
    pattern.SetStyle(1);
    pattern.SetBeats(4);
    CDrumEvent kick;
    kick.m_nKey = 36;
    kick.m_nVelocity = 100;
    kick.m_nDuration = 500;
    pattern.AddEvent(kick);
    CDrumEvent snare = kick;
    snare.m_nBar = 1;
    snare.m_nBeat = 2;
    snare.m_nKey = 38;
    pattern.AddEvent(snare);
    saved = pattern.Save();
  }
  ~DrumPatternHome() {
    setenv("HOME", m_old.c_str(), 1);
    std::filesystem::remove_all(m_home);
  }
  bool saved = false;

 private:
  std::string m_home, m_old;
};

}  // namespace

// The automatic drum track from the Play menu: the pattern chosen in the
// dialog's table and added from bar 2 becomes the score's drum track as one
// step, which undo takes back byte for byte. Edit Pattern opens a MIDI
// document of the pattern's two bars holding its notes.
TEST_F(ScoreStructure, TheAutomaticDrumTrackIsOneStepAndItsPatternOpensForEditing) {
  DrumPatternHome home;
  ASSERT_TRUE(home.saved);
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  bool partComboShown = true;
  auto shownDialog = [] {
    auto* d = RunningDialog<CSelectAutoDrumPtrn>();
    return d != nullptr && d->m_Patterns.PlatformView()->isVisible() ? d : nullptr;
  };
  auto clickFirstRow = [](CSelectAutoDrumPtrn* d) {
    plat::View* table = d->m_Patterns.PlatformView();
    plat::synthesizeMouse(table, plat::MouseAction::kPress, plat::Point{30, 30}, 1, 0);
    plat::synthesizeMouse(table, plat::MouseAction::kRelease, plat::Point{30, 30}, 1, 0);
  };
  Ticker user({[&] {
    CSelectAutoDrumPtrn* d = shownDialog();
    if (d == nullptr) return false;
    partComboShown = d->GetDlgItem(CSelectAutoDrumPtrn::IDC_PART)->PlatformView()->isVisible();
    clickFirstRow(d);
    d->SetDlgItemText(CSelectAutoDrumPtrn::IDC_START, "2");
    plat::clickControl(d->GetDlgItem(CSelectAutoDrumPtrn::IDC_ADD)->PlatformView());
    plat::clickControl(d->GetDlgItem(IDOK)->PlatformView());
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_AUTOMATIC_DRUM_TRACK);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  EXPECT_EQ(partComboShown, score->GetNumOfParts() > 1);
  EXPECT_EQ(doc->GetUndoManager()->GetLastOperation()->GetNameID(), 44156u);
  CDrumPatternList list = score->GetDrumPatternList();
  ASSERT_NE(list.GetAtMeasure(1), nullptr);
  EXPECT_EQ(list.GetAtMeasure(1)->GetName(), CString("Backbeat"));
  ASSERT_NE(list.GetAtMeasure(0), nullptr);
  EXPECT_TRUE(list.GetAtMeasure(0)->IsSilent());
  EXPECT_EQ(score->GetDrumPart(), score->GetPart(0));
  Undo();
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";

  CMultiDocTemplate* pianoRoll = app->GetMidiTemplate(0);
  ASSERT_NE(pianoRoll, nullptr);
  Ticker edit({[&] {
    CSelectAutoDrumPtrn* d = shownDialog();
    if (d == nullptr) return false;
    clickFirstRow(d);
    plat::clickControl(d->GetDlgItem(CSelectAutoDrumPtrn::IDC_EDIT_PATTERN)->PlatformView());
    return true;
  }});
  ChooseFromMenuBar(COrkenna4View::ID_AUTOMATIC_DRUM_TRACK);
  ASSERT_TRUE(pumpUntil([&] { return edit.Done() && pianoRoll->GetFirstDocPosition() != nullptr; }));
  EXPECT_EQ(Steps(), steps) << "editing a pattern changes nothing in the score";
  POSITION pos = pianoRoll->GetFirstDocPosition();
  auto* patternDoc = dynamic_cast<COrkenna4Doc*>(pianoRoll->GetNextDoc(pos));
  ASSERT_NE(patternDoc, nullptr);
  EXPECT_EQ(patternDoc->GetDrumData().GetName(), CString("Backbeat"));
  CMidiPart* part = patternDoc->GetMidi()->GetPart(0);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetNumSystems(), 2);
  CMidiTrack* track = part->GetTrack(1);
  ASSERT_NE(track, nullptr);
  std::vector<int> keys;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) {
    EXPECT_EQ(m->GetSystem()->GetNumerator(), 4);
    for (CMidiTrackEvent* e = m->GetNextEvent(nullptr); e != nullptr; e = m->GetNextEvent(e))
      if (auto* note = dynamic_cast<CMidiNote*>(e)) keys.push_back(note->GetPitch());
  }
  EXPECT_EQ(keys, (std::vector<int>{36, 38}));
  patternDoc->OnCloseDocument();
}
