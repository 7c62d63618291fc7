// Tuplet numbers read from a real page with the text engine: one rectangle
// read as one character, and a number of two digits ("1" before "4") read
// from the rectangle around its last digit.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CTuplet.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/text/CQZOcr.h"
#include "recognition/text/TupletNumberReader.h"

namespace {

// The page of printed lines: as a packed DIB (ink 0-bits) for the text
// engine and as ink 1-bits for the run-length page.
struct PrintedPage {
  PrintedPage() : cuts(descrPtr), page(&routines.m_rle, &cuts, &routines) {
    std::ifstream in(std::string(ORKENNA_SOURCE_DIR) + "/recognition/ocr/tests/data/text-lines.pbm", std::ios::binary);
    std::string magic;
    in >> magic >> w >> h;
    in.get();
    std::vector<unsigned char> pbm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int row = (w + 7) / 8, stride = (w + 31) / 32 * 4;
    block.assign(sizeof(BITMAPINFOHEADER) + 8 + size_t(stride) * h, char(0xFF));
    ink.assign(size_t(stride) * h, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 1;
    std::memcpy(block.data(), &header, sizeof header);
    std::memset(block.data() + sizeof header, 0, 4);
    auto* bits = reinterpret_cast<unsigned char*>(block.data()) + sizeof header + 8;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((pbm[size_t(y) * row + x / 8] >> (7 - x % 8)) & 1) {
          bits[size_t(h - 1 - y) * stride + x / 8] &= ~(0x80 >> (x % 8));
          ink[size_t(h - 1 - y) * stride + x / 8] |= BYTE(0x80 >> (x % 8));
        }
    image.bitmap = reinterpret_cast<BITMAPINFO*>(block.data());
    routines.m_page = {uint16_t(w), uint16_t(h), uint16_t(stride), uint32_t(stride * h), 0};
  }
  // A stave far below the text, its line distance d.
  void Stave(int d) {
    descr.staveCount = 1;
    StaveDescr& s = descr.stave[0];
    s.w[StaveDescr::kSpacing] = d;
    s.w[StaveDescr::kLineThickness] = 10;
    s.w[StaveDescr::kLeftX] = 10;
    s.w[StaveDescr::kRightX] = w - 10;
    s.w[StaveDescr::kCutCount] = 1;
    s.cut[0].x = 10;
    s.cut[0].lineCount = 5;
    for (int j = 0; j < 5; ++j) s.cut[0].y[j] = h - 60 + j * d;
    page.SetStaveParams(0, &s, &routines.m_page, 14, 15, 0);
  }

  int w = 0, h = 0;
  std::vector<char> block;
  std::vector<BYTE> ink;
  RecogImg image;
  CRecogRoutines routines;
  PageDescr descr{};
  PageDescr* descrPtr = &descr;
  CStaffCuts cuts;
  CLocPage page;
};

}  // namespace

TEST(TupletNumberReader, ReadsOneAndTwoDigitsOfAPrintedLine) {
  std::string error;
  const std::string tables = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  ASSERT_TRUE(CSVMClassifier::LoadTable((tables + CSVMClassifier::kFileName).c_str(),
                                        (tables + CSVMClassifier::kLimitsFileName).c_str(), error))
      << error;
  PrintedPage p;
  ASSERT_GT(p.w, 0);
  varnok::Varnok library;
  // Where the engine finds the "1" and the "4" of "Sonata No. 14".
  CRect one(0, 0, 0, 0), four(0, 0, 0, 0);
  {
    CQZOcr ocr(library, nullptr);
    ocr.RecognizeInRect(p.image, CRect(0, 300, 900, 400));
    for (const COCRInfo& c : ocr.GetResults()) {
      if (c.Recognized == "1") one = c.Rect;
      if (c.Recognized == "4") four = c.Rect;
    }
  }
  ASSERT_FALSE(one.IsRectEmpty());
  ASSERT_FALSE(four.IsRectEmpty());

  TupletNumberReader reader(&library, &p.image);
  std::vector<ITupletNumberReader::TChar> read;
  reader.ReadRect(four, read);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ("4", read.front().text);
  // Without a facade nothing is read.
  TupletNumberReader none(nullptr, &p.image);
  none.ReadRect(four, read);
  EXPECT_TRUE(read.empty());

  // The number around the "4", extended by the "1" before it.
  ASSERT_TRUE(p.routines.m_rle.RegenerateRLE(&p.routines.m_page, p.ink.data()));
  p.Stave(std::max(four.Height() - 2, 4));
  CRect area = four;
  area.InflateRect(2, 2);
  CRect found(0, 0, 0, 0);
  const int n = CTuplet::RecognizeNumber(found, reader, p.routines.m_rle, p.page, p.page.GetLocStave(0)->GetParams(),
                                         area, false, nullptr);
  EXPECT_EQ(14, n);
  EXPECT_LE(found.left, one.left + 1);
  EXPECT_GE(found.right, four.right - 1);
}
