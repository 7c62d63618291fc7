#include "layout/ScorePdfPrinting.h"

#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "platform/graphics/PdfDocument.h"
#include "score-drawing/CMarcantoFont.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/ILaidOutPage.h"

namespace {

// Layout units (1/9144 inch) and printer dots (1/7200 inch) in points.
const double kPointsPerUnit = 72.0 / 9144.0;
const double kPointsPerDot = 72.0 / 7200.0;
const int kPrinterDpi = 7200;

}  // namespace

void MeasureScoreTexts(CScore& score) { score.RearrangeTexts(); }

bool PrintScoreToPdf(CScore& score, IPropertiesOwner* properties, const std::string& path, bool inColour) {
  // Without the music font every symbol would print as a letter of a text
  // font standing in for it: no page is better than a page of letters.
  if (!CMarcantoFont::IsInstalled()) return false;
  plat::PdfDocument* pdf = plat::PdfDocument::Create(path);
  if (pdf == nullptr) return false;
  MeasureScoreTexts(score);
  CScoreDC dc(&score.GetTextStyles());
  dc.SetDocument(properties);
  dc.SetZoom(CScoreDC::PrintZoom(kPrinterDpi));
  dc.BeginCalculations(4);
  score.CalculateSelf(&dc);
  score.CreateAllChunkRectangles();
  for (int p = 0; p < score.GetNumOfParts(); ++p) {
    CPart* part = score.GetPart(p);
    for (int i = 0; i < part->GetNumberOfPages(); ++i) {
      ILaidOutPage* page = part->GetPage(i);
      const CSize size = page->GetDimensions();
      plat::GraphicsContext* gc = pdf->beginPage(size.cx * kPointsPerUnit, size.cy * kPointsPerUnit);
      if (gc == nullptr) break;
      // Printer dots, y downwards from the top of the paper.
      gc->translateCTM(0, size.cy * kPointsPerUnit);
      gc->scaleCTM(kPointsPerDot, -kPointsPerDot);
      CDC printer;
      printer.Attach(AfxHdcFromContext(gc));
      printer.m_bPrinting = TRUE;
      dc.BeginPainting(&printer, !inColour, true);
      page->Draw(&dc, nullptr, nullptr);
      dc.EndPainting();
      printer.DeleteDC();
      pdf->endPage();
    }
  }
  // A score without a page writes no file; neither does a failed write.
  bool written = false;
  if (pdf->pageCount() > 0)
    written = pdf->close();
  else
    pdf->discard();
  delete pdf;
  return written;
}
