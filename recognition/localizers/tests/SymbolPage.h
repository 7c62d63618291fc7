// A page drawn in a test for the leftover-symbol localisers: one stave of
// five lines with the line distance d (lines centred on their rows, t rows
// thick), the page model with its stave parameters and trace buffers, and
// shapes drawn in staff spaces: convex polygons, ellipses and rings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/tests/DrawnPage.h"

struct SymbolPage {
  static constexpr int kWidth = 640, kHeight = 600;
  int d, t, top;
  InkPage image{kWidth, kHeight};
  CRecogRoutines rr;
  std::unique_ptr<PageDescr> descr = std::make_unique<PageDescr>();
  PageDescr* descrPtr = descr.get();
  CStaffCuts cuts{descrPtr};
  CLocPage page{&rr.m_rle, &cuts, &rr};
  std::vector<short> projection = std::vector<short>(kHeight + kWidth, 0);
  std::vector<int16_t> buffers[11];
  int16_t* table[11] = {};

  // The top line at row top; no lines drawn when lines is false.
  explicit SymbolPage(int spacing, int topLine = 220, bool lines = true)
      : d(spacing), t(std::max(2, spacing / 8)), top(topLine) {
    *descr = PageDescr{};
    descr->staveCount = 1;
    StaveDescr& s = descr->stave[0];
    s.w[StaveDescr::kSpacing] = d;
    s.w[StaveDescr::kLineThickness] = t;
    s.w[StaveDescr::kLeftX] = 10;
    s.w[StaveDescr::kRightX] = kWidth - 10;
    s.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      s.cut[c].x = c ? kWidth - 10 : 10;
      s.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) s.cut[c].y[k] = top + k * d;
    }
    if (lines)
      for (int k = 0; k < 5; ++k) Line(Y(k));
  }
  // Row of line k (0 the top line).
  int Y(int k) const { return top + k * d; }
  // A staff or ledger line centred on row y across the page.
  void Line(int y, int x0 = 10, int x1 = kWidth - 10) { image.Fill(x0, y - t / 2, x1, y - t / 2 + t); }

  // A convex polygon; points in staff spaces from (x0, y0).
  void Polygon(int x0, int y0, std::initializer_list<std::pair<double, double>> pts) {
    std::vector<std::pair<double, double>> p;
    for (auto [x, y] : pts) p.push_back({x0 + x * d, y0 + y * d});
    double ylo = 1e9, yhi = -1e9;
    for (auto& q : p) ylo = std::min(ylo, q.second), yhi = std::max(yhi, q.second);
    for (int y = int(std::floor(ylo)); y <= int(std::ceil(yhi)); ++y) {
      const double yc = y + 0.5;
      double xl = 1e9, xr = -1e9;
      for (size_t i = 0; i < p.size(); ++i) {
        auto a = p[i], b = p[(i + 1) % p.size()];
        if ((a.second <= yc && b.second > yc) || (b.second <= yc && a.second > yc)) {
          const double x = a.first + (yc - a.second) * (b.first - a.first) / (b.second - a.second);
          xl = std::min(xl, x);
          xr = std::max(xr, x);
        }
      }
      if (xl <= xr) Ink(int(std::lround(xl)), y, int(std::lround(xr)), y + 1);
    }
  }
  // An ellipse inside the box (staff spaces from (x0, y0)); hollow with an
  // elliptic hole of the given size (staff spaces) turned by the angle
  // (radians) when holeW > 0.
  void Oval(int x0, int y0, double x, double y, double w, double h, double holeW = 0, double holeH = 0,
            double angle = 0) {
    const double cx = x0 + (x + w / 2) * d, cy = y0 + (y + h / 2) * d, a = w * d / 2, b = h * d / 2;
    const double ha = holeW * d / 2, hb = holeH * d / 2;
    for (int py = int(cy - b) - 1; py <= int(cy + b) + 1; ++py)
      for (int px = int(cx - a) - 1; px <= int(cx + a) + 1; ++px) {
        const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
        if ((dx * dx) / (a * a) + (dy * dy) / (b * b) > 1) continue;
        if (holeW > 0) {
          const double u = dx * std::cos(angle) + dy * std::sin(angle), v = -dx * std::sin(angle) + dy * std::cos(angle);
          if ((u * u) / (ha * ha) + (v * v) / (hb * hb) <= 1) continue;
        }
        Ink(px, py, px + 1, py + 1);
      }
  }
  // The one-measure repeat sign as a clean engraving has it, from column x0
  // on: a slash 15 columns thick rising a row a column from the fourth line
  // to the second (2.7 spaces wide at d = 20, wider than half a stave; away
  // from the dots each of its columns holds 15 rows), a dot in the upper
  // space left of it and one in the lower space right of it.
  void EngravedRepeatSign(int x0) {
    for (int y = Y(1); y < Y(3); ++y) Ink(x0 + Y(3) - 1 - y, y, x0 + Y(3) - 1 - y + 15, y + 1);
    Oval(x0, Y(1), 0.25, 0.27, 0.46, 0.46);
    Oval(x0, Y(1), 1.8, 1.32, 0.46, 0.46);
  }
  // Ink that belongs to the symbol: it grows the symbol's box.
  void Ink(int x0, int y0, int x1, int y1) {
    if (x1 <= x0 || y1 <= y0) return;
    image.Fill(x0, y0, x1, y1);
    if (box.right <= box.left) box = CRect(x0, y0, x1, y1);
    box.left = std::min<LONG>(box.left, x0), box.top = std::min<LONG>(box.top, y0);
    box.right = std::max<LONG>(box.right, x1), box.bottom = std::max<LONG>(box.bottom, y1);
  }
  // The box of the symbol drawn since the last call, emptied.
  CRect TakeBox() {
    const CRect b = box;
    box = CRect(0, 0, 0, 0);
    return b;
  }
  CRect box{0, 0, 0, 0};
  // Converts the drawing and sets up the stave's parameters.
  void Load() {
    ASSERT_TRUE(image.LoadImageOnly(rr));
    page.SetStaveParams(0, &descr->stave[0], &rr.m_page, d, d, 0);
    for (auto& b : buffers) b.assign(kHeight + kWidth, 0);
    for (int i = 0; i < 11; ++i) table[i] = buffers[i].data();
    params().SetTrBufs(&table, kHeight + kWidth);
  }
  CLocStaveParams& params() { return page.GetLocStave(0)->GetParams(); }
  CLocStave& stave() { return *page.GetLocStave(0); }
};
