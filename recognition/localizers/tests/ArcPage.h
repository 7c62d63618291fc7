// A page drawn in the test for the arc localizer: 800 x 600 pixels with
// staves of five lines (10 apart, 2 thick) from x 40 to 760, their top
// lines at the rows given, notehead widths 14 (filled) and 15 (open) and a
// beam thickness of 5; arcs drawn as curved strokes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"

struct ArcPage {
  static constexpr int kWidth = 800, kHeight = 600, kD = 10, kLeft = 40, kRight = 760;

  explicit ArcPage(std::initializer_list<int> tops, bool lines = true)
      : cuts(descrPtr), page(&routines.m_rle, &cuts, &routines), bits(size_t(RowBytes()) * kHeight) {
    routines.m_page = {uint16_t(kWidth), uint16_t(kHeight), uint16_t(RowBytes()), uint32_t(RowBytes() * kHeight), 0};
    descr.staveCount = int(tops.size());
    int n = 0;
    for (int top : tops) {
      StaveDescr& s = descr.stave[n];
      s.w[StaveDescr::kSpacing] = kD;
      s.w[StaveDescr::kLineThickness] = 10;  // ink per column across the five lines
      s.w[StaveDescr::kLeftX] = kLeft;
      s.w[StaveDescr::kRightX] = kRight;
      s.w[StaveDescr::kCutCount] = 3;
      for (int k = 0; k < 3; ++k) {
        s.cut[k].x = kLeft + k * (kRight - kLeft) / 2;
        s.cut[k].lineCount = 5;
        for (int j = 0; j < 5; ++j) s.cut[k].y[j] = top + j * kD;
      }
      page.SetStaveParams(n, &s, &routines.m_page, 14, 15, 0);
      page.GetLocStave(n)->GetParams().SetBeamThickness(5);
      if (lines)
        for (int j = 0; j < 5; ++j) Fill(kLeft, top + j * kD, kRight, top + j * kD + 2);
      ++n;
    }
  }
  static int RowBytes() { return ((kWidth + 31) >> 5) * 4; }
  CLocArches& arches() { return page.GetArches(); }

  // Ink over [x0, x1) x [y0, y1), clipped to the page.
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, int(kHeight)); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, int(kWidth)); ++x)
        bits[size_t(kHeight - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
  void Erase(int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, int(kHeight)); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, int(kWidth)); ++x)
        bits[size_t(kHeight - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] &= BYTE(~(0x80 >> (x & 7)));
  }
  // A curved stroke from (x0, y0) to (x1, y1) whose middle lies depth
  // pixels above the line between the ends (an arch; negative: below, a
  // bowl), drawn with a round pen thickness pixels wide at its middle and
  // thinner towards its ends (at least 2).
  void Arc(int x0, int y0, int x1, int y1, int depth, int thickness) {
    const int steps = 8 * (x1 - x0);
    for (int i = 0; i <= steps; ++i) {
      const double x = x0 + double(x1 - x0) * i / steps;
      const double u = (2 * x - x0 - x1) / double(x1 - x0);
      const double y = y0 + (y1 - y0) * (x - x0) / double(x1 - x0) - depth * (1 - u * u);
      const double r = std::max(1.0, thickness * (1 - 0.6 * u * u)) / 2;
      for (int py = int(std::floor(y - r)); py <= int(std::ceil(y + r)); ++py)
        for (int px = int(std::floor(x - r)); px <= int(std::ceil(x + r)); ++px)
          if ((px + 0.5 - x) * (px + 0.5 - x) + (py + 0.5 - y) * (py + 0.5 - y) <= r * r) Fill(px, py, px + 1, py + 1);
    }
  }
  // A notehead (filled ellipse) centred at (cx, cy), 13 x 9.
  void Head(int cx, int cy) {
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 6; x <= cx + 6; ++x) {
        const double u = (x - cx) / 6.5, v = (y - cy) / 4.5;
        if (u * u + v * v <= 1.0) Fill(x, y, x + 1, y + 1);
      }
  }
  // A stem of one note at the head's place and pitch step on stave n
  // (appended right to left as the staves hold them).
  CLocStem& Note(int n, int cx, int cy, int step, bool whole = false) {
    CLocStave& s = *page.GetLocStave(n);
    CLocStem& stem = s.GetEmptyLocStem();
    stem.Clear();
    stem.m_rcStem = CRect(cx + 6, cy - 30, cx + 7, cy);
    CLocNote& note = stem.AddNote(CRect(cx - 6, cy - 4, cx + 7, cy + 5), step);
    note.m_solid = 1;
    stem.m_bWhole = whole;
    return stem;
  }
  void Done() { ASSERT_TRUE(routines.m_rle.RegenerateRLE(&routines.m_page, bits.data())); }
  void Localize() { arches().Localize(nullptr, &descr, nullptr); }

  CRecogRoutines routines;
  PageDescr descr{};
  PageDescr* descrPtr = &descr;
  CStaffCuts cuts;
  CLocPage page;
  std::vector<BYTE> bits;
};
