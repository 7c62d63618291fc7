// Page setup in the score window under the private X server: the command
// (from either pane) opens the page setup dialog inside the print preview;
// OK lays the pages out on the paper chosen as one undo step and leaves the
// preview, Apply stays in it. Printing with "centre before printing" set
// prints recognised pages centred on the part's paper and leaves the score
// and its history as they were. The window on Legal landscape is kept as
// page-setup-legal-landscape.png in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/CEMFFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "framework/foundation/AfxState.h"
#include "layout/CQVFPage.h"
#include "operations/COperation.h"
#include "operations/CUndoManager.h"
#include "platform/windows/FileChooser.h"
#include "platform/graphics/Image.h"
#include "platform/system/HelperProgram.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/PageSetup.h"
#include "platform/windows/PrintSession.h"
#include "platform/windows/View.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CDialogDocumentPageSetup.h"

using test_support::pumpUntil;

namespace {


// The size in pixels of page 1 of a PDF file at 36 dots per inch.
bool PdfPageSize(const std::string& pdf, int* w, int* h) {
  const std::string stem = pdf + "-size";
  if (plat::RunHelperProgram({"pdftoppm", "-r", "36", "-f", "1", "-l", "1", "-singlefile", pdf, stem}) != 0)
    return false;
  std::ifstream in(stem + ".ppm", std::ios::binary);
  std::string magic;
  in >> magic >> *w >> *h;
  std::remove((stem + ".ppm").c_str());
  return magic == "P6";
}

class PageSetup : public SplitSampleWindow {
 protected:
  CQVFPage* Page(int i) { return dynamic_cast<CQVFPage*>(doc->GetScore()->GetPage(i)); }
  const CPageInfoManager& Templates() { return doc->GetScore()->GetPart(0)->GetPageTemplates(); }
  // Steps that choose Legal landscape in the open dialog and end it with
  // the button given; inPreview notes whether the view showed the preview.
  Ticker Choose(UINT button, bool* inPreview) {
    return Ticker({[=, this] {
      auto* dlg = RunningDialog<CDialogDocumentPageSetup>();
      if (dlg == nullptr) return false;
      *inPreview = score->IsInPrintPreview();
      dlg->m_paper.SetCurSel(2);  // A4, Letter, Legal, custom
      dlg->OnCbnSelchangecmbdocumentdimensions();
      dlg->m_orientation.SetCurSel(1);
      dlg->OnCbnSelchangecmbdocumentorientation();
      dlg->SendMessage(WM_COMMAND, button, 0);
      return true;
    }});
  }

};

}  // namespace

TEST_F(PageSetup, OkLaysThePagesOutOnTheChosenPaperAsOneUndoStep) {
  ASSERT_NE(Page(0), nullptr);
  const CSize before = Page(0)->GetDimensions();
  ASSERT_NE(before.cx, 128016);
  CUndoManager* undo = doc->GetUndoManager();
  const int steps = undo->GetUndoStackLength();
  bool inPreview = false;
  {
    Ticker steps_(Choose(IDOK, &inPreview));
    // From the image pane, which hands it to the score pane.
    image->SendMessage(WM_COMMAND, COrkenna4View::ID_PAGE_SETUP, 0);
    EXPECT_TRUE(steps_.Done());
  }
  EXPECT_TRUE(inPreview) << "the dialog runs over the print preview";
  EXPECT_FALSE(score->IsInPrintPreview()) << "OK leaves the preview";
  EXPECT_EQ(Templates().m_form, PAGE_FORM_LEGAL);
  EXPECT_EQ(Templates().m_orientation, PAGE_LANDSCAPE);
  for (int i = 0; i < doc->GetScore()->GetNumOfPages(); ++i)
    EXPECT_EQ(Page(i)->GetDimensions(), CSize(128016, 77724)) << "page " << i;
  EXPECT_EQ(undo->GetUndoStackLength(), steps + 1);
  EXPECT_EQ(undo->GetLastOperation()->GetNameID(), 44135u);

  // The window as a musician sees it: the whole first page.
  score->OnRangeZoom(CScrollZoomView::kFitPageCommand);
  const int painted = score->GetPaintedCount();
  score->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > painted; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(score->PlatformView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/page-setup-legal-landscape.png", px.data(), w, h,
                             size_t(w) * 4));

  // One undo step gives the old paper back.
  ASSERT_TRUE(undo->Undo());
  doc->GetScore()->RearrangePages(nullptr);
  EXPECT_EQ(Page(0)->GetDimensions(), before);
}

TEST_F(PageSetup, ApplyStaysInThePreviewAndCancelChangesNothing) {
  const CSize before = Page(0)->GetDimensions();
  CUndoManager* undo = doc->GetUndoManager();
  const int steps = undo->GetUndoStackLength();
  bool inPreview = false;
  {
    Ticker cancel(Choose(IDCANCEL, &inPreview));
    score->SendMessage(WM_COMMAND, COrkenna4View::ID_PAGE_SETUP, 0);
  }
  EXPECT_FALSE(score->IsInPrintPreview());
  EXPECT_EQ(Page(0)->GetDimensions(), before);
  EXPECT_EQ(undo->GetUndoStackLength(), steps);
  {
    Ticker apply(Choose(CDialogDocumentPageSetup::IDC_APPLY, &inPreview));
    score->SendMessage(WM_COMMAND, COrkenna4View::ID_PAGE_SETUP, 0);
  }
  EXPECT_TRUE(score->IsInPrintPreview()) << "Apply shows the result in the preview";
  EXPECT_EQ(Page(0)->GetDimensions(), CSize(128016, 77724));
  EXPECT_EQ(undo->GetUndoStackLength(), steps + 1);
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_RETURN_FROM_PREVIEW, 0);
  EXPECT_FALSE(score->IsInPrintPreview());
}

TEST_F(PageSetup, PrintingCentresRecognisedPagesForTheRunOnly) {
  // A part of recognised pages 6 x 8 inches, on A4 paper.
  CPart* part = doc->GetScore()->GetPart(0);
  CPageInfoManager scanned = part->GetPageTemplates();
  scanned.m_mode = 0;
  scanned.m_form = PAGE_FORM_A4;
  scanned.m_orientation = PAGE_PORTRAIT;
  CPageInfo page;
  page.m_form = PAGE_FORM_CUSTOM;
  page.m_orientation = PAGE_PORTRAIT;
  page.m_nWidth = 6 * 9144;
  page.m_nHeight = 8 * 9144;
  scanned.AppendRecognizedPageInfo(page);
  part->SetPageTemplatesDirect(scanned);
  doc->GetScore()->RearrangePages(nullptr);
  ASSERT_EQ(Page(0)->GetDimensions(), CSize(6 * 9144, 8 * 9144));
  CUndoManager* undo = doc->GetUndoManager();
  const int steps = undo->GetUndoStackLength();
  COperation* last = undo->GetLastOperation();

  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  const struct {
    bool centre;
    int w, h;  // page 1 at 36 dots per inch
  } cases[] = {{false, 216, 288}, {true, 298, 421}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centre);
    g_Properties->SetPropertyValue_bool(52, c.centre);
    const std::string pdf = std::string(ORKENNA_BINARY_DIR) + "/page-setup-centred-" + std::to_string(c.centre) + ".pdf";
    std::remove(pdf.c_str());
    plat::HeadlessFileChooser::QueueAnswer(pdf);
    score->SendMessage(WM_COMMAND, COrkenna4View::ID_SAVE_AS_PDF, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(PdfPageSize(pdf, &w, &h));
    EXPECT_NEAR(w, c.w, 1);
    EXPECT_NEAR(h, c.h, 1);
    // The score and its history as before the run.
    EXPECT_EQ(Templates().m_mode, 0);
    EXPECT_EQ(Page(0)->GetDimensions(), CSize(6 * 9144, 8 * 9144));
    EXPECT_EQ(undo->GetUndoStackLength(), steps);
    EXPECT_EQ(undo->GetLastOperation(), last);
    EXPECT_FALSE(score->IsInPrintPreview());
  }
  g_Properties->SetPropertyValue_bool(52, false);
}

// Print Setup keeps the printer's paper and orientation for later runs.
TEST_F(PageSetup, PrintSetupKeepsThePrintersPaperForLaterRuns) {
  plat::SetPageSetupChooser(nullptr);
  plat::HeadlessPageSetupChooser::Reset();
  plat::ResetPageSetup();
  plat::PageSetupChoice legal;
  legal.paperWidth = 612;
  legal.paperHeight = 1008;
  legal.orientation = plat::PrintPageFormat::kLandscape;
  plat::HeadlessPageSetupChooser::QueueAnswer(legal);
  AfxGetMainWnd()->SendMessage(WM_COMMAND, 57606, 0);
  plat::PageSetupChoice now;
  ASSERT_TRUE(plat::CurrentPageSetup(&now));
  EXPECT_DOUBLE_EQ(now.paperHeight, 1008);
  EXPECT_EQ(now.orientation, plat::PrintPageFormat::kLandscape);
  plat::ResetPageSetup();
}
