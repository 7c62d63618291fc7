// A drawn page for the beam tests: staves of five lines 10 apart (stave
// height 40) at the given tops, each stave's parameters with trace buffers,
// ink drawn into a 1-bit bitmap (1 bits ink, rows bottom-up) and turned into
// the page's run-length image by Done.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"

struct BeamPageFixture {
  static constexpr int kWidth = 600, kHeight = 600, kD = 10;

  // Staves at the tops; line distances kD unless given per stave.
  explicit BeamPageFixture(std::vector<int> tops, std::vector<int> distances = {})
      : cuts(descr), page(&routines.m_rle, &cuts, &routines), bits(size_t(RowBytes()) * kHeight),
        staves(tops.size()) {
    routines.m_page = {uint16_t(kWidth), uint16_t(kHeight), uint16_t(RowBytes()), uint32_t(RowBytes() * kHeight), 0};
    for (auto& b : buffers) b.assign(kWidth, 0);
    for (int i = 0; i < 11; ++i) table[i] = buffers[i].data();
    for (size_t s = 0; s < tops.size(); ++s) {
      StaveDescr& st = staves[s];
      const int d = s < distances.size() ? distances[s] : kD;
      st.w[StaveDescr::kSpacing] = d;
      st.w[StaveDescr::kLineThickness] = 2;
      st.w[StaveDescr::kLeftX] = 20;
      st.w[StaveDescr::kRightX] = kWidth - 20;
      st.w[StaveDescr::kCutCount] = 2;
      for (int k = 0; k < 2; ++k) {
        st.cut[k].x = k == 0 ? 20 : kWidth - 20;
        st.cut[k].lineCount = 5;
        for (int j = 0; j < 5; ++j) st.cut[k].y[j] = tops[s] + j * d;
      }
      page.SetStaveParams(int(s), &st, &routines.m_page, 14, 15, 0);
      params(int(s)).SetTrBufs(&table, kWidth);
    }
  }
  static int RowBytes() { return ((kWidth + 31) >> 5) * 4; }
  CLocStaveParams& params(int s) { return page.GetLocStave(s)->GetParams(); }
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
  void Done() { ASSERT_TRUE(routines.m_rle.RegenerateRLE(&routines.m_page, bits.data())); }
  // A stem with only its stick, stored on the stave at its sorted place.
  int AddStick(int stave, const CRect& r) { return page.GetLocStave(stave)->InsertStem(r); }
  // A stem of the stick whose first beam at the end runs level at row y
  // from x1 to x2, 6 thick.
  CLocStem WithFirstBeam(const CRect& stick, CLocStem::TVertDirection end, int x1, int x2, int y) {
    CLocStem s(&page, true);
    s.m_rcStem = s.m_rcFull = stick;
    CLocBeam& b = s.m_aFirstBeam[end];
    b.m_pPage = &page;
    b.m_bRecognized = 1;
    b.m_ptLeft = CPoint(x1, y);
    b.m_ptRight = CPoint(x2, y);
    b.m_nThickness = 6;
    b.m_nBeams = 1;
    return s;
  }

  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  std::vector<BYTE> bits;
  std::vector<StaveDescr> staves;
  std::vector<int16_t> buffers[11];
  int16_t* table[11];
};
