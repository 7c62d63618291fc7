// The set-up of a page's stages: the recognition library's source image is
// the page pair's grey image, inverted when its background is dark, so that
// the library sees dark ink on light paper whichever way the grey page
// came; the page model holds the page's flood fill over a copy of the page
// pair's black-and-white image while the stages run, and none after.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocMgrTimeSign.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/tests/RecordPage.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/PageLibraryImages.h"
#include "services/CProgressInterface.h"
#include "varnok/Image.h"
#include "varnok/Varnok.h"

namespace {

// What the stages' page model holds while the time-signature search runs
// on its first stave.
struct Seen {
  bool searched = false;
  int sourceInk = -1, sourcePaper = -1;  // samples of the library's source image
  bool hasFill = false;
  varnok::Rect filled;      // the page fill's region around the sign's ink
  int fillImageInk = -1;    // the fill's image at the sign
};

struct PeekingSearch : ITimeSignRecognizer {
  mutable Seen seen;
  void RecognizeInStave(const CLocPage& page, int stave, std::vector<Found>&) const override {
    if (stave != 0) return;
    seen.searched = true;
    const varnok::Varnok* library = page.GetVarnok();
    if (library && !library->sourceImages().empty() && library->sourceImages().front()) {
      const varnok::Image& source = *library->sourceImages().front();
      seen.sourceInk = int(*source.data(610, 410, 0));
      seen.sourcePaper = int(*source.data(1000, 300, 0));
    }
    orkenna::FloodFill* fill = page.GetFloodFill();
    seen.hasFill = fill && page.GetFloodFillImage();
    if (!seen.hasFill) return;
    seen.filled = fill->run(varnok::Point(610, 410), nullptr);
    seen.fillImageInk = int(*page.GetFloodFillImage()->data(610, 410, 0));
  }
};

// The page's grey image as the driver hands it on: every sample ink or
// paper.
struct GreyPage {
  IMGSTRUCT image{};
  // width: the grey image's, the page's when 0.
  GreyPage(const InkPage& page, int ink, int paper, int width) {
    width = width ? width : page.w;
    EXPECT_EQ(0, AllocImgstruct(&image, page.h, width, IMG_GRAY));
    for (int y = 0; y < page.h; ++y) {
      BYTE* row = GetImgLine(&image, y);
      for (int x = 0; x < width; ++x) row[x] = BYTE(page.Get(x, y) ? ink : paper);
    }
  }
  ~GreyPage() { FreeImgstruct(&image); }
};

}  // namespace

TEST(PageLibraryImages, TheLibrarySeesDarkInkOnLightPaperAndThePageHoldsItsFloodFill) {
  const PageLibraryImages images;
  struct Case {
    const char* name;
    bool installed;
    int greyInk, greyPaper;  // the grey page as the driver keeps it; -1: none
    int greyWidth;           // 0: the page's
    int sourceInk, sourcePaper;
  } cases[] = {
      // The driver inverts its grey copy of a page of dark ink: the
      // library's image is that copy inverted back.
      {"dark ink, the driver's inverted copy", true, 235, 15, 0, 20, 240},
      // A page of light ink on a dark ground comes out of the driver's
      // inversion dark on light and is taken as it is.
      {"light ink on a dark ground, inverted by the driver", true, 20, 240, 0, 20, 240},
      // Without a grey image of the page's size the page is drawn from its
      // row runs.
      {"no grey image", true, -1, -1, 0, 0, 255},
      {"a grey image narrower than the page", true, 235, 15, 1992, 0, 255},
      // Without the page images the same, and the page has no flood fill.
      {"no page images", false, 235, 15, 0, 0, 255},
  };
  for (const Case& c : cases) {
    PeekingSearch search;
    InstallPageNotation();
    InstallTimeSignRecognizer(&search);
    InstallPageLibraryImages(c.installed ? &images : nullptr);
    auto routines = std::make_unique<CRecogRoutines>();
    CRecogRoutines::SetPageNotationMaker(nullptr);
    InstallTimeSignRecognizer(nullptr);
    InstallPageLibraryImages(nullptr);
    auto* notation = static_cast<CPageNotation*>(routines->GetPageNotation());
    ASSERT_NE(nullptr, notation) << c.name;
    RecordPage p;
    for (int k = 0; k < 5; ++k) p.ink.Fill(200, 400 + 20 * k, 1800, 403 + 20 * k);
    p.ink.Fill(605, 405, 620, 418);  // a sign's ink in the top space
    routines->m_page = {uint16_t(p.kW), uint16_t(p.kH), uint16_t((p.kW + 31) / 32 * 4),
                        uint32_t((p.kW + 31) / 32 * 4 * p.kH), 0};
    routines->SetResolution(300);
    ASSERT_EQ(1, routines->FileConvert(p.ink.bits.data())) << c.name;
    ASSERT_EQ(1, routines->m_pageDescr->staveCount) << c.name;
    p.Finish();
    std::unique_ptr<GreyPage> grey;
    if (c.greyInk >= 0) {
      grey = std::make_unique<GreyPage>(p.ink, c.greyInk, c.greyPaper, c.greyWidth);
      p.info.greyPage = &grey->image;
    }
    BarlineRow bars[kMaxStaves] = {};
    CProgressInterface progress{nullptr, nullptr, false};
    EXPECT_EQ(1, routines->RecognizePageNotation(routines->m_pageDescr, bars, &p.info, &progress)) << c.name;
    const Seen& seen = search.seen;
    ASSERT_TRUE(seen.searched) << c.name;
    EXPECT_EQ(c.sourceInk, seen.sourceInk) << c.name;
    EXPECT_EQ(c.sourcePaper, seen.sourcePaper) << c.name;
    EXPECT_EQ(c.installed, seen.hasFill) << c.name;
    if (c.installed) {
      // The fill runs over the black-and-white copy: the sign's ink alone.
      EXPECT_EQ(0, seen.fillImageInk) << c.name;
      EXPECT_EQ(605, seen.filled.x) << c.name;
      EXPECT_EQ(405, seen.filled.y) << c.name;
      EXPECT_EQ(15, seen.filled.width) << c.name;
      EXPECT_EQ(13, seen.filled.height) << c.name;
    }
    // The fill and its image go with the page.
    EXPECT_EQ(nullptr, notation->GetLocPage().GetFloodFill()) << c.name;
    EXPECT_EQ(nullptr, notation->GetLocPage().GetFloodFillImage()) << c.name;
  }
}
