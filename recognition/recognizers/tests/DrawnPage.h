// A small page drawn in the test, its run-length form and a page model with
// one stave of five lines (10 apart unless given, 2 thick, top line at row
// 100) whose parameters have their trace buffers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "varnok/Image.h"

struct DrawnPage {
  static constexpr int kWidth = 400, kHeight = 300, kTop = 100, kD = 10;

  explicit DrawnPage(int lineDistance = kD)
      : cuts(descr), page(&routines.m_rle, &cuts, &routines), bits(size_t(RowBytes()) * kHeight) {
    routines.m_page = {uint16_t(kWidth), uint16_t(kHeight), uint16_t(RowBytes()), uint32_t(RowBytes() * kHeight), 0};
    stave.w[StaveDescr::kSpacing] = lineDistance;
    stave.w[StaveDescr::kLineThickness] = 2;
    stave.w[StaveDescr::kLeftX] = 20;
    stave.w[StaveDescr::kRightX] = kWidth - 20;
    stave.w[StaveDescr::kCutCount] = 3;
    for (int k = 0; k < 3; ++k) {
      stave.cut[k].x = 20 + k * (kWidth - 40) / 2;
      stave.cut[k].lineCount = 5;
      for (int j = 0; j < 5; ++j) stave.cut[k].y[j] = kTop + j * lineDistance;
    }
    page.SetStaveParams(0, &stave, &routines.m_page, 14, 15, 0);
    for (auto& b : buffers) b.assign(kWidth, 0);
    for (int i = 0; i < 11; ++i) table[i] = buffers[i].data();
    params().SetTrBufs(&table, kWidth);
  }
  static int RowBytes() { return ((kWidth + 31) >> 5) * 4; }
  CLocStaveParams& params() { return page.GetLocStave(0)->GetParams(); }
  // Ink over [x0, x1) x [y0, y1).
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        bits[size_t(kHeight - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
  // A band of the thickness whose top edge runs from (x0, y0) with the slope.
  void FillSloped(int x0, int y0, int x1, double slope, int thickness) {
    for (int x = x0; x < x1; ++x) {
      const int y = y0 + int(std::floor((x - x0) * slope + 0.5));
      Fill(x, y, x + 1, y + thickness);
    }
  }
  // Builds the run-length page from what is drawn.
  void Done() { ASSERT_TRUE(routines.m_rle.RegenerateRLE(&routines.m_page, bits.data())); }

  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  StaveDescr stave{};
  std::vector<BYTE> bits;
  std::vector<int16_t> buffers[11];
  int16_t* table[11];
};

// The library's source image of a drawn page: ink 0 on paper 255.
inline std::shared_ptr<varnok::Image> GreyOf(const DrawnPage& p) {
  auto grey = std::make_shared<varnok::Image>(DrawnPage::kWidth, DrawnPage::kHeight, varnok::Image::Grayscale8);
  for (int y = 0; y < DrawnPage::kHeight; ++y) {
    unsigned char* out = grey->data(0, y, 0);
    const BYTE* row = &p.bits[size_t(DrawnPage::kHeight - 1 - y) * size_t(DrawnPage::RowBytes())];
    for (int x = 0; x < DrawnPage::kWidth; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  return grey;
}
