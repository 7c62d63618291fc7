// The score window's display commands, the notation commands on the
// selected bars and the lane commands, through the window's command paths
// on the bundled sample score: preferences set and checked in the menus,
// nothing of them undoable; measure numbers switched off and on again give
// back the former numbering and change what is drawn; the score edits are
// one undo step each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "editing/CTextEditor.h"
#include "image-tools/CImageDialogs.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Alert.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "services/CDialogPropertiesManager.h"
#include "services/CGProperties.h"
#include "ui/CFormatScoreDlg.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;

class ScoreDisplayCommands : public SampleScoreWindow {
 protected:
  void Command(UINT id) { view->SendMessage(kWmCommand, id, 0); }
  int m_width = 0;  // of the last capture
  // The score pane drawn afresh and captured.
  std::vector<uint8_t> Capture(const char* png) {
    const int before = view->GetPaintedCount();
    view->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(view->PlatformView()->capture(&px, &w, &h));
    m_width = w;
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + png, px.data(), w, h, size_t(w) * 4));
    return px;
  }
};

}  // namespace

// Measure numbers off keeps a numbering other than the default and on
// again gives it back; the bar numbers leave the page and come back.
TEST_F(ScoreDisplayCommands, MeasureNumbersOffAndOnGiveBackTheFormerNumbering) {
  doc->SetPropertyValue_int(8243, 1);
  doc->SetHiddenPropertyValue_int(8299, 2);
  const std::vector<uint8_t> numbered = Capture("score-measure-numbers-on.png");
  Command(COrkenna4View::ID_SHOW_MEASURE_NUMBERS);
  EXPECT_EQ(doc->GetPropertyValue_int(8243), 0);
  EXPECT_EQ(doc->GetHiddenPropertyValue_int(8299), 1);
  EXPECT_FALSE(Update(COrkenna4View::ID_SHOW_MEASURE_NUMBERS).checked);
  const std::vector<uint8_t> plain = Capture("score-measure-numbers-off.png");
  EXPECT_NE(numbered, plain) << "the bar numbers are drawn only while shown";
  Command(COrkenna4View::ID_SHOW_MEASURE_NUMBERS);
  EXPECT_EQ(doc->GetPropertyValue_int(8243), 1) << "not the default numbering";
  EXPECT_TRUE(Update(COrkenna4View::ID_SHOW_MEASURE_NUMBERS).checked);
  EXPECT_EQ(Capture("score-measure-numbers-on.png"), numbered);
}

// Hidden lyrics leave the page; shown, they come back as they were.
TEST_F(ScoreDisplayCommands, HiddenLyricsLeaveThePageAndComeBack) {
  doc->SetPropertyValue_int(8247, 0);
  Command(COrkenna4View::ID_LYRIC_SHOW);
  const std::vector<uint8_t> shown = Capture("score-lyrics-shown.png");
  Command(COrkenna4View::ID_LYRIC_HIDE);
  const std::vector<uint8_t> hidden = Capture("score-lyrics-hidden.png");
  // The lyrics' blue (the only blue on the sample's pages) is gone.
  // Below and right of the rulers, whose markers are blue too.
  auto blue = [&](const std::vector<uint8_t>& px) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      const int x = int(i / 4) % m_width, y = int(i / 4) / m_width;
      if (x < COrkenna4View::kRulerStrip || y < COrkenna4View::kRulerStrip) continue;
      const int r = px[i], g = px[i + 1], b = px[i + 2];
      n += b > 150 && r < 100 && g < 100 ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(blue(shown), 100u) << "the sample's words are drawn in blue";
  EXPECT_LT(blue(hidden) * 100, blue(shown)) << "a stray edge of a slur at most";
  Command(COrkenna4View::ID_LYRIC_SHOW);
  EXPECT_EQ(Capture("score-lyrics-shown.png"), shown);
}

// Each display command sets its preference and its menu item shows it;
// none is an undo step.
TEST_F(ScoreDisplayCommands, DisplayCommandsSetTheirPreferenceAndItsMark) {
  struct Case {
    UINT command;
    UINT preference;
    int before, after;
    UINT other;  // a command of the same group that is now not marked; 0 none
  };
  const Case cases[] = {
      {COrkenna4View::ID_SHOW_CHORD_NAME_ONLY, 8194, 0, 2, COrkenna4View::ID_SHOW_CHORD_NAME_AND_FRET},
      {COrkenna4View::ID_SHOW_CHORD_NONE, 8194, 2, 3, COrkenna4View::ID_SHOW_CHORD_NAME_ONLY},
      {COrkenna4View::ID_SHOW_CHORD_NAME_AND_FRET, 8194, 3, 0, COrkenna4View::ID_SHOW_CHORD_NONE},
      {COrkenna4View::ID_LYRIC_HIDE, 8247, 0, 1, COrkenna4View::ID_LYRIC_SHOW},
      {COrkenna4View::ID_LYRIC_SHOW, 8247, 1, 0, COrkenna4View::ID_LYRIC_HIDE},
      {COrkenna4View::ID_PLAY_AS_WRITTEN, 8321, 0, 1, 0},
      {COrkenna4View::ID_PLAY_AS_WRITTEN, 8321, 1, 0, 0},
      {COrkenna4View::ID_PLAY_AS_WRITTEN, 8321, 7, 1, 0},  // anything but 1 becomes 1
  };
  const int steps = Steps();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " from " << c.before);
    doc->SetPropertyValue_int(c.preference, c.before);
    Command(c.command);
    EXPECT_EQ(doc->GetPropertyValue_int(c.preference), c.after);
    // Toggles are marked while on; choices while chosen.
    EXPECT_EQ(Update(c.command).checked, c.other != 0 || c.after != 0);
    if (c.other != 0) { EXPECT_FALSE(Update(c.other).checked); }
  }
  EXPECT_EQ(Steps(), steps);

  // Errors marked: a document switch; the active staff: the application's.
  for (bool on : {true, false}) {
    doc->SetPropertyValue_bool(8252, on);
    Command(COrkenna4View::ID_SHOW_ERRORS);
    EXPECT_EQ(doc->GetPropertyValue_bool(8252), !on);
    EXPECT_EQ(Update(COrkenna4View::ID_SHOW_ERRORS).checked, !on);
  }
  const bool active = g_Properties->GetPropertyValue_bool(65);
  Command(COrkenna4View::ID_SHOW_ACTIVE_STAFF);
  EXPECT_EQ(g_Properties->GetPropertyValue_bool(65), !active);
  EXPECT_EQ(Update(COrkenna4View::ID_SHOW_ACTIVE_STAFF).checked, !active);
  Command(COrkenna4View::ID_SHOW_ACTIVE_STAFF);
  EXPECT_EQ(g_Properties->GetPropertyValue_bool(65), active);
}

// The commands are in the score window's menus, and choosing the item
// runs the view's command.
TEST_F(ScoreDisplayCommands, TheCommandsAreInTheScoreWindowsMenus) {
  // The score window's menu bar, as its frame puts it in place on activation.
  ASSERT_TRUE(SetMenuBarFromNib(129));
  plat::Menu* root = plat::Menu::rootMenu();
  ASSERT_NE(root, nullptr);
  const UINT commands[] = {63591, 63592, 63593, 63595, 63594, 63543, 63544, 32960, 32918, 32770, 35024,
                           63546, 63545, 33140, 33143, 33144, 33147, 32991, 32992, 34112, 32925};
  for (UINT id : commands) {
    plat::Menu* menu = nullptr;
    uint16_t index = 0;
    EXPECT_TRUE(root->findCommand(id, &menu, &index)) << id;
  }
  view->SetFocus();
  plat::Menu* menu = nullptr;
  uint16_t index = 0;
  ASSERT_TRUE(root->findCommand(COrkenna4View::ID_LYRIC_HIDE, &menu, &index));
  doc->SetPropertyValue_int(8247, 0);
  ASSERT_TRUE(menu->chooseItem(index));
  EXPECT_TRUE(pumpUntil([&] { return doc->GetPropertyValue_int(8247) == 1; }));
  doc->SetPropertyValue_int(8247, 0);
}

// The score-wide edits, each on a score that gives it something to do:
// one undo step that changes the score, and the window's undo gives the
// score back byte for byte. Automatic beams on the selected bars (chosen
// with Select All) beam again what was unbeamed; without a selected bar,
// automatic beams and spacing say so and make no step, and a reset with
// nothing to reset makes none either.
TEST_F(ScoreDisplayCommands, ScoreWideEditsAreOneUndoStepEach) {
  auto firstEvent = [&](int staff) {
    return static_cast<CVerticalEventChunk*>(
        grid->GetStaffRef(staff)->GetMeasure(0)->GetFirstChunk(CVerticalEventChunk::kType));
  };
  auto stemOf = [&](CVerticalEventChunk* e) { return dynamic_cast<CStemChunk*>(e->GetStem(0)); };
  // The first note made soft, so that its bar's velocities differ.
  auto softFirstNote = [&] {
    CScoreOperator* op = ctx->GetOperator();
    op->BeginOperation(44130);
    firstEvent(0)->SetVelocity(op, 20);
    op->FinishOperation();
  };
  // The bass staff's first two eighths, which share a beam, unbeamed.
  auto unbeamBass = [&] {
    CVerticalEventChunk* one = firstEvent(1);
    CVerticalEventChunk* two = one->GetNextVE(false, true);
    stemOf(one)->Select();
    stemOf(two)->Select();
    ctx->BeamNotes();
    ASSERT_EQ(stemOf(firstEvent(1))->GetBeam(), nullptr);
  };
  struct Case {
    const char* name;
    UINT command;
    std::function<void()> setup;
    bool selectAll;
    bool step;
  };
  const Case cases[] = {
      {"normalise velocities 20%", 33140, softFirstNote, false, true},
      {"normalise velocities 80%", 33143, softFirstNote, false, true},
      {"reset velocities", COrkenna4View::ID_RESET_VELOCITY, softFirstNote, false, true},
      {"automatic beams", COrkenna4View::ID_APPLY_AUTO_BEAMS, unbeamBass, true, true},
      {"automatic beams, no bar selected", COrkenna4View::ID_APPLY_AUTO_BEAMS, [] {}, false, false},
      {"automatic spacing, no bar selected", COrkenna4View::ID_APPLY_AUTO_SPACE, [] {}, false, false},
      {"reset velocities, nothing to do", COrkenna4View::ID_RESET_VELOCITY, [] {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      ReopenSample();
      ASSERT_FALSE(HasFatalFailure());
    }
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    c.setup();
    ASSERT_FALSE(HasFatalFailure());
    grid->ClearSelection();
    if (c.selectAll) Command(ID_EDIT_SELECT_ALL);
    plat::HeadlessAlerts::Reset();
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    Command(c.command);
    EXPECT_EQ(Steps(), steps + (c.step ? 1 : 0));
    EXPECT_EQ(ScoreBytes(score) == before, !c.step);
    const size_t told = plat::HeadlessAlerts::TakeShown().size();
    const bool automatic =
        c.command == COrkenna4View::ID_APPLY_AUTO_BEAMS || c.command == COrkenna4View::ID_APPLY_AUTO_SPACE;
    EXPECT_EQ(told, automatic && !c.selectAll ? 1u : 0u);
    if (c.command == COrkenna4View::ID_APPLY_AUTO_BEAMS && c.step) {
      EXPECT_NE(stemOf(firstEvent(1))->GetBeam(), nullptr) << "beamed again";
    }
    if (c.command == COrkenna4View::ID_RESET_VELOCITY && c.step) {
      EXPECT_EQ(firstEvent(0)->GetVelocity(), 85);
    }
    if (c.step) {
      view->SendMessage(kWmCommand, ID_EDIT_UNDO, 0);
      EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back";
    }
  }
}

// A palette command chosen while a syllable is typed ends the editing and
// keeps what was typed.
TEST_F(ScoreDisplayCommands, APaletteCommandFinishesTheTextBeingEdited) {
  auto* first = static_cast<CVerticalEventChunk*>(
      grid->GetStaffRef(0)->GetMeasure(0)->GetFirstChunk(CVerticalEventChunk::kType));
  ASSERT_NE(first, nullptr);
  CQVFStaff* staff = ctx->GetPage()->GetSystem(0)->GetStaffOfNum(0);
  CStaffRect* rect = nullptr;
  for (int index : staff->GetObjectRects())
    if (CStaffRect* r = staff->GetRectPool()->GetAt(index); r != nullptr && r->GetChunk() == first) rect = r;
  ASSERT_NE(rect, nullptr);
  thePal.UncheckAll(true);
  thePal.UpdateCommandsState(16530);
  ctx->StartLyricEditing(rect, CScoreContext::kLyricLine0 + 1);
  ASSERT_NE(ctx->GetTextEditor(), nullptr);
  for (char ch : std::string("Oh")) view->SendMessage(0x0102, UINT(ch), 0);
  const int steps = Steps();
  Command(16404);
  EXPECT_EQ(ctx->GetTextEditor(), nullptr) << "the editing ended";
  EXPECT_EQ(std::string(first->GetLyric(1).GetText().GetString()), "Oh") << "and the syllable is kept";
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(thePal.IsSet(PAL_INSERT_MODE));
}

// Image information describes the current page's scan; it is offered only
// while the page has one.
TEST_F(ScoreDisplayCommands, ImageInformationDescribesTheCurrentPagesScan) {
  CString file;
  int page = -1;
  EXPECT_FALSE(ctx->GetCurrentPageImage(file, page));
  EXPECT_FALSE(Update(COrkenna4View::ID_IMAGE_INFO).enabled) << "no scan, no information";
  const std::string scan = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/lzw-single-strip.tiff";
  ctx->GetPart()->AssociateImage(0, scan.c_str(), 1, CString());
  ASSERT_TRUE(ctx->GetCurrentPageImage(file, page));
  EXPECT_EQ(std::string(LPCSTR(file)), scan);
  EXPECT_EQ(page, 0);
  EXPECT_TRUE(Update(COrkenna4View::ID_IMAGE_INFO).enabled);
  CString shownName;
  Ticker user({[&] {
    auto* dialog = RunningDialog<CImageInfoDlg>();
    if (dialog == nullptr) return false;
    shownName = dialog->m_strName;
    dialog->EndDialog(IDOK);
    return true;
  }});
  Command(COrkenna4View::ID_IMAGE_INFO);
  EXPECT_TRUE(user.Done());
  const std::string name = LPCSTR(shownName);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name, "lzw-single-strip");
}

// Document settings opens the document's own settings over the window; the
// view is drawn again afterwards.
TEST_F(ScoreDisplayCommands, DocumentSettingsOpensTheDocumentsSettings) {
  bool shown = false;
  Ticker user({[&] {
    auto* dialog = RunningDialog<CDialogPropertiesManager>();
    if (dialog == nullptr) return false;
    shown = true;
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  const int painted = view->GetPaintedCount();
  Command(COrkenna4View::ID_DOCUMENT_SETTINGS);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
}

// Format Score: cancelled or with no group checked, nothing changes and no
// step is made; with bars per line checked, every line of the part gets
// that many bars in one undo step, undone byte for byte. The optimal
// button fills in the largest scale that fits, computed from the pages.
TEST_F(ScoreDisplayCommands, FormatScoreAppliesTheCheckedGroupsAsOneStep) {
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  ASSERT_NE(ctx->GetPage()->GetSystem(0)->GetNumOfSystems(), 2) << "the sample's first line has another count";
  struct Case {
    const char* name;
    int result;
    bool barsPerLine;
    bool step;
  };
  const Case cases[] = {{"cancelled", IDCANCEL, true, false},
                        {"nothing checked", IDOK, false, false},
                        {"two bars per line", IDOK, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    ASSERT_TRUE(ctx->Validate());
    const int barsInLine = ctx->GetSystem()->GetNumOfSystems();
    int optimal = 0, filled = 0, offered = -1;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CFormatScoreDlg>();
      if (dialog == nullptr) return false;
      offered = dialog->m_nBarsPerLine;
      optimal = dialog->m_nOptimalScale;
      dialog->CheckDlgButton(CFormatScoreDlg::IDC_SET_SCALE, 0);
      dialog->SendMessage(WM_COMMAND, CFormatScoreDlg::IDC_OPTIMAL, 0);
      filled = int(dialog->GetDlgItemInt(CFormatScoreDlg::IDC_SCALE, nullptr, FALSE));
      dialog->SetDlgItemText(CFormatScoreDlg::IDC_BARS_PER_LINE, "2");
      dialog->CheckDlgButton(CFormatScoreDlg::IDC_SET_BARS_PER_LINE, c.barsPerLine ? 1 : 0);
      dialog->SendMessage(WM_COMMAND, c.result, 0);
      return true;
    }});
    Command(COrkenna4View::ID_FORMAT_SCORE);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(offered, barsInLine) << "the dialog offers the current line's bar count";
    EXPECT_GT(optimal, 10);
    EXPECT_EQ(filled, optimal) << "the optimal button fills in the largest scale that fits";
    EXPECT_EQ(Steps(), steps + (c.step ? 1 : 0));
    EXPECT_EQ(ScoreBytes(score) == before, !c.step);
    if (c.step) {
      ASSERT_TRUE(ctx->Validate());
      for (int line = 0; line < ctx->GetPage()->GetNumOfSystems(); ++line)
        EXPECT_EQ(ctx->GetPage()->GetSystem(line)->GetNumOfSystems(), 2) << line;
      Capture("score-format-two-bars.png");
      view->SendMessage(kWmCommand, ID_EDIT_UNDO, 0);
      EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back";
    }
  }
}
