// File > New in the running application, under the private X server: the
// new-score dialog answered by steps on its modal loop. A template type and
// the custom layout make score windows whose scores have the chosen staves,
// lines, bars per line and title; Cancel leaves no document; values out of
// range keep the dialog open. The custom score's window is kept as
// new-score.png in the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "operations/CUndoManager.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/View.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/ILaidOutPage.h"
#include "services/CGProperties.h"
#include "ui/CNewEmfDlg.h"

using test_support::pumpUntil;

namespace {

const UINT kFileNew = 57600;

// Keeps the palette flags as they were around each test: thePal is not owned by the fixture, so
// flags changed through a test would otherwise carry over into the next one.
class NewScoreDialog : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    m_savedFlags = thePal.GetFlags();
  }
  void TearDown() override {
    // The first argument is the mask of the bits to set, so ~0u puts back all of them.
    thePal.Flags(~0u, m_savedFlags);
    RunningApplication::TearDown();
  }

  // File > New with the dialog answered by fill (which returns the button
  // to press, or 0 to press nothing yet); the new score document or null.
  COrkenna4Doc* FileNew(const std::function<int(CNewEmfDlg*)>& fill) {
    // The step counts as done whatever fill returns, so fill runs once for each call of FileNew.
    // It runs inside the modal loop, while the SendMessage below has not yet returned.
    Ticker user({[&] {
      CNewEmfDlg* dlg = RunningDialog<CNewEmfDlg>();
      if (dlg == nullptr) return false;
      const int button = fill(dlg);
      if (button != 0) dlg->SendMessage(WM_COMMAND, WPARAM(button));
      return true;
    }});
    app->SendMessage(WM_COMMAND, kFileNew);
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns a pointer.
    EXPECT_TRUE(pumpUntil([&] { return user.Done(); }));
    CDocTemplate* t = app->GetTemplate(kScoreTemplateMask);
    // The first document with a score is taken for the new one, so a test must have no other score
    // document open when it calls FileNew.
    for (POSITION pos = t->GetFirstDocPosition(); pos != nullptr;)
      if (auto* doc = dynamic_cast<COrkenna4Doc*>(t->GetNextDoc(pos)); doc != nullptr && doc->HasScore()) return doc;
    return nullptr;
  }

  // Selecting an entry from code sends no selection-change notification, so the handler is called
  // by hand; without it the dialog would not react to the new type.
  static void Choose(CNewEmfDlg* dlg, int entry) {
    dlg->m_ScoreType.SetCurSel(entry);
    dlg->OnSelChangeScoreType();
  }

  // Bars on each laid-out line of every page of the score.
  static std::vector<int> BarsPerLine(CScore* score) {
    // The word system has two senses here: the systems of a page are its lines, while
    // GetNumOfSystems() of such a line counts its bars. Two lines of five bars give {5, 5}, with
    // the lines of all pages in one list.
    std::vector<int> bars;
    for (int p = 0; p < score->GetNumOfPages(); ++p) {
      ILaidOutPage* page = score->GetPage(p);
      for (int l = 0; l < page->GetNumOfSystems(); ++l) bars.push_back(page->GetSystem(l)->GetNumOfSystems());
    }
    return bars;
  }

  uint32_t m_savedFlags = 0;
};

}  // namespace

TEST_F(NewScoreDialog, ATemplateTypeMakesAScoreWindowOfThatTemplate) {
  // The dialog's values are copied into these locals while it is open, since the checks against
  // the score come after FileNew has returned and the dialog is closed.
  int lines = 0, barsPerLine = 0, clefs[2] = {0, 0};
  bool customDisabled = false;
  COrkenna4Doc* doc = FileNew([&](CNewEmfDlg* dlg) {
    // A fresh installation opens on the first entry with the custom fields off.
    EXPECT_EQ(dlg->m_ScoreType.GetCurSel(), 0);
    EXPECT_EQ(dlg->m_ScoreType.GetCount(), CNewEmfDlg::kEntries);
    Choose(dlg, 1);
    customDisabled = !dlg->GetDlgItem(CNewEmfDlg::IDC_STAVES)->IsWindowEnabled() &&
                     !dlg->GetDlgItem(CNewEmfDlg::IDC_SET_CLEFS)->IsWindowEnabled();
    // The template score file holds the template's lines for A4.
    lines = dlg->m_Templates.Get(1).linesA4;
    barsPerLine = dlg->m_Templates.Get(1).barsPerLine;
    // Read after Choose, so that these are the clefs set up for the chosen type and not for the
    // entry the dialog opened with.
    clefs[0] = dlg->m_SystemSetup.m_Staves[0].clef;
    clefs[1] = dlg->m_SystemSetup.m_Staves[1].clef;
    dlg->SetDlgItemText(CNewEmfDlg::IDC_TITLE, "Sonatina");
    return IDOK;
  });
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(customDisabled);
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(224), 1);
  CScore* score = doc->GetScore();
  EXPECT_EQ(std::string(score->GetTitle()), "Sonatina");
  ASSERT_EQ(score->GetNumOfParts(), 1);
  CSystemManager* grid = score->GetPart(0)->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  // The systems of the grid are the bars of the whole part, so their number is lines times bars
  // per line, however many staves there are.
  EXPECT_EQ(grid->GetNumOfSystems(), lines * barsPerLine);
  EXPECT_EQ(BarsPerLine(score), std::vector<int>(size_t(lines), barsPerLine));
  for (int s = 0; s < 2; ++s) {
    // A missing clef ends the test here, before its type is read.
    CClefChunk* clef = grid->GetStaffRef(s)->GetMeasure(0)->GetEndingClef();
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetClefType(), clefs[s]);
  }
  EXPECT_NE(ScoreViewOf(doc), nullptr);
  EXPECT_TRUE(doc->HasMidi());
}

TEST_F(NewScoreDialog, TheCustomLayoutMakesTheStavesLinesAndBarsTyped) {
  int shown[6] = {};
  bool customEnabled = false;
  COrkenna4Doc* doc = FileNew([&](CNewEmfDlg* dlg) {
    Choose(dlg, CScoreSetup::kCustomType);
    customEnabled = dlg->GetDlgItem(CNewEmfDlg::IDC_STAVES)->IsWindowEnabled() &&
                    dlg->GetDlgItem(CNewEmfDlg::IDC_SPIN_BARS)->IsWindowEnabled();
    // The remembered custom values of a fresh installation.
    const int ids[6] = {CNewEmfDlg::IDC_STAVES, CNewEmfDlg::IDC_LINES, CNewEmfDlg::IDC_BARS,
                        CNewEmfDlg::IDC_STAFF_DISTANCE, CNewEmfDlg::IDC_SYSTEM_DISTANCE, CNewEmfDlg::IDC_LINE_DISTANCE};
    // All six fields are read before any is typed into, in the order of ids, which is also the
    // order of the expected list below. The values are read as signed, and a field that holds no
    // number would show up as 0.
    for (int i = 0; i < 6; ++i) shown[i] = int(dlg->GetDlgItemInt(ids[i], nullptr, TRUE));
    dlg->SetDlgItemText(CNewEmfDlg::IDC_TITLE, "Three staves");
    dlg->SetDlgItemText(CNewEmfDlg::IDC_COMPOSER, "Me");
    dlg->SetDlgItemInt(CNewEmfDlg::IDC_STAVES, 3, TRUE);
    dlg->SetDlgItemInt(CNewEmfDlg::IDC_LINES, 2, TRUE);
    dlg->SetDlgItemInt(CNewEmfDlg::IDC_BARS, 5, TRUE);
    // A system distance below the staff distance is raised to it.
    dlg->SetDlgItemInt(CNewEmfDlg::IDC_STAFF_DISTANCE, 200, TRUE);
    // The 150 goes up to the 200 of the staff distance, and the equal distances are why
    // SYSTEM_DISTANCE is expected to be 0 further down. Unlike a value out of range, this does not
    // keep the dialog open.
    dlg->SetDlgItemInt(CNewEmfDlg::IDC_SYSTEM_DISTANCE, 150, TRUE);
    return IDOK;
  });
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(customEnabled);
  EXPECT_EQ(std::vector<int>(shown, shown + 6), (std::vector<int>{2, 3, 4, 317, 400, 50}));
  // The typed values are remembered for the next custom score.
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(225), 3);
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(228), 200);
  CScore* score = doc->GetScore();
  EXPECT_EQ(std::string(score->GetTitle()), "Three staves");
  EXPECT_EQ(std::string(score->GetComposer()), "Me");
  CSystemManager* grid = score->GetPart(0)->GetSystemManager();
  EXPECT_EQ(grid->GetNumOfStaffs(), 3);
  // Two lines of five bars make ten; the three staves share these bars and do not multiply them.
  EXPECT_EQ(grid->GetNumOfSystems(), 10);
  EXPECT_EQ(BarsPerLine(score), (std::vector<int>{5, 5}));
  // Equal staff and system distances: no extra room between the lines.
  EXPECT_EQ(grid->GetSystemRef(0)->GetFavouriteSystemParam(SYSTEM_DISTANCE), 0);

  COrkenna4View* view = ScoreViewOf(doc);
  ASSERT_NE(view, nullptr);
  // The count is taken before Invalidate, so the wait below ends only with a paint that came after
  // it, and the picture shows the finished score.
  const int painted = view->GetPaintedCount();
  view->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  // The pixels take four bytes each, so a row is w * 4 bytes long.
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/new-score.png", px.data(), w, h, size_t(w) * 4));
}

TEST_F(NewScoreDialog, CancelLeavesNoDocumentAndValuesOutOfRangeKeepTheDialogOpen) {
  EXPECT_EQ(FileNew([](CNewEmfDlg*) { return IDCANCEL; }), nullptr);
  EXPECT_EQ(Documents(), 0);

  struct Case {
    int control;
    int value;
  };
  // Each round puts one bad value into an otherwise untouched custom layout, so a refusal can only
  // come from that field.
  for (const Case& c : {Case{CNewEmfDlg::IDC_LINES, 0}, Case{CNewEmfDlg::IDC_BARS, 17},
                        Case{CNewEmfDlg::IDC_LINE_DISTANCE, 181}, Case{CNewEmfDlg::IDC_STAVES, 0}}) {
    SCOPED_TRACE(c.control);
    // Takes away alerts left from before, so that the check after FileNew sees those of this
    // round.
    plat::HeadlessAlerts::TakeShown();
    bool stayedOpen = false;
    COrkenna4Doc* doc = FileNew([&](CNewEmfDlg* dlg) {
      Choose(dlg, CScoreSetup::kCustomType);
      dlg->SetDlgItemInt(c.control, UINT(c.value), TRUE);
      // OK is pressed from inside fill, and the refusal returns here with the dialog still open.
      // The IDCANCEL returned below then closes it; otherwise the modal loop would go on and the
      // command in FileNew would not come back.
      dlg->SendMessage(WM_COMMAND, IDOK);
      stayedOpen = RunningDialog<CNewEmfDlg>() == dlg;
      return IDCANCEL;
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(plat::HeadlessAlerts::TakeShown().empty());
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(Documents(), 0);
  }
}

TEST_F(NewScoreDialog, InsertPartBelowAddsAPartFromTheDialogsPartModeAsOneUndoStep) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(SampleScorePath().c_str()));
  ASSERT_NE(doc, nullptr);
  COrkenna4View* view = ScoreViewOf(doc);
  ASSERT_NE(view, nullptr);
  CScore* score = doc->GetScore();
  const int parts = score->GetNumOfParts();
  const std::vector<char> before = ScoreBytes(score);
  int listed = 0;
  bool titleDisabled = false, tempoDisabled = false;
  CString caption;
  // FileNew does not fit here: the command goes to the view, and the part is added to the open
  // document instead of a new one.
  Ticker user({[&] {
    CNewEmfDlg* dlg = RunningDialog<CNewEmfDlg>();
    if (dlg == nullptr) return false;
    listed = dlg->m_ScoreType.GetCount();
    titleDisabled = !dlg->GetDlgItem(CNewEmfDlg::IDC_TITLE)->IsWindowEnabled();
    tempoDisabled = !dlg->GetDlgItem(CNewEmfDlg::IDC_TEMPO)->IsWindowEnabled();
    dlg->GetWindowTextA(caption);
    dlg->m_ScoreType.SetCurSel(1);
    dlg->OnSelChangeScoreType();
    dlg->SetDlgItemText(CNewEmfDlg::IDC_PART_NAME, "Piano");
    dlg->SendMessage(WM_COMMAND, IDOK);
    return true;
  }});
  view->SendMessage(WM_COMMAND, COrkenna4View::ID_PART_INSERT_BELOW);
  ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
  // Only the insertable types are listed (all but the lead sheet).
  EXPECT_EQ(listed, CNewEmfDlg::kEntries - 1);
  EXPECT_TRUE(titleDisabled);
  EXPECT_TRUE(tempoDisabled);
  CString expected;
  // The caption is compared with the string resource, so the test does not depend on its wording.
  expected.LoadString(43);
  EXPECT_EQ(std::string(caption), std::string(expected));
  ASSERT_EQ(score->GetNumOfParts(), parts + 1);
  // The current part is looked up through the view's context. Part indexes start at 0, so the old
  // count is the index of a part added at the end: with two parts before, the new one is number 2.
  CPart* added = score->GetPart(view->GetContext()->GetPart()->GetPartIndex());
  EXPECT_EQ(added, score->GetPart(parts)) << "the new part is current";
  EXPECT_EQ(std::string(added->GetName()), "Piano");
  EXPECT_EQ(added->GetSystemManager()->GetNumOfStaffs(), 2);
  // The history holds one step after the insertion, so the part, its staves and its name must all
  // go with the single Undo below.
  EXPECT_EQ(doc->GetUndoManager()->GetUndoStackLength(), 1);
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_EQ(score->GetNumOfParts(), parts);
  EXPECT_EQ(ScoreBytes(score), before);
}
