// Time of the marks a stem attaches to its notes, on one core, on a drawn
// 300-dpi A4 page of ten staves (line distance 20) with 16 quarter notes
// each: the notes in turn have a sharp, a natural and a flat in front, and
// each a dot after it and a small dot below (too small for a staccato at
// this line thickness, so the articulation tests run their full search and
// find nothing). Per page: the accidental search (with the accidentals found
// of each kind), the one-dot search and the articulation tests with the
// mordent walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/foundation/WinTypes.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"

namespace {

constexpr int kWidth = 2479, kHeight = 3508, kStaves = 10, kNotes = 16, kD = 20;

// One bit per pixel, set for ink. A row takes whole 32-bit words: 2479 pixels need 78 of them, so
// 312 bytes.
struct Bitmap {
  int rowBytes = ((kWidth + 31) >> 5) * 4;
  std::vector<BYTE> bits = std::vector<BYTE>(size_t(rowBytes) * kHeight);
  void Fill(int x0, int y0, int x1, int y1, bool ink = true) {
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
        // The top row is last in memory and the leftmost pixel is the highest bit: x = 10 is bit
        // 0x20 of byte 1.
        BYTE& b = bits[size_t(kHeight - 1 - y) * rowBytes + size_t(x >> 3)];
        b = ink ? BYTE(b | (0x80 >> (x & 7))) : BYTE(b & ~(0x80 >> (x & 7)));
      }
  }
  // Both end columns are drawn, and x1 must be greater than x0, since equal ends would divide by
  // zero.
  void Slant(int x0, int y0, int x1, int y1, int thick) {
    for (int x = x0; x <= x1; ++x) {
      const int y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      Fill(x, y, x + 1, y + thick);
    }
  }
  void Ellipse(int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
        if (dx * dx + dy * dy <= 1.0) Fill(x0 + x, y0 + y, x0 + x + 1, y0 + y + 1);
      }
  }
  void Accidental(int kind, int x, int yc) {
    const int a = 32;
    if (kind == 0) {  // sharp
      Fill(x + 5, yc - a + 4, x + 8, yc + a);
      Fill(x + 14, yc - a, x + 17, yc + a - 4);
      Slant(x, yc - 7, x + 21, yc - 13, 7);
      Slant(x, yc + 7, x + 21, yc + 1, 7);
    } else if (kind == 1) {  // natural
      Fill(x + 3, yc - a, x + 6, yc + 14);
      Fill(x + 16, yc - 14, x + 19, yc + a);
      Slant(x + 3, yc - 8, x + 18, yc - 12, 7);
      Slant(x + 3, yc + 6, x + 18, yc + 2, 7);
    } else {  // flat
      Fill(x, yc - 45, x + 3, yc + 14);
      for (int y = 0; y < 22; ++y) {
        // The bowl's right edge: 10, 12, 14, then 16 up to row 8, then one less per row down to 3
        // in row 21, where the fill is empty.
        const int outer = y < 3 ? 10 + 2 * y : y < 9 ? 16 : std::max(3, 16 - (y - 8));
        Fill(x + 3, yc - 8 + y, x + outer, yc - 8 + y + 1);
        // Hollows the bowl but leaves a right wall 5 pixels thick: row 4 is cleared from x + 4 up
        // to x + 11.
        if (y > 3 && y < 16) Fill(x + 4, yc - 8 + y, std::max(x + 4, x + outer - 5), yc - 8 + y + 1, false);
      }
    }
  }
};

// buffers points into store, and the page model is given pointers to rr and cuts, so a Page must
// stay where it was constructed. The model is declared after them and so is destroyed first.
struct Page {
  Bitmap image;
  CRecogRoutines rr;
  PageDescr* descr = nullptr;
  CStaffCuts cuts{descr};
  StaveDescr staves[kStaves] = {};
  CLocStaveParams params[kStaves];
  std::vector<int16_t> store = std::vector<int16_t>(11 * 4000);
  int16_t* buffers[11];
  std::unique_ptr<CLocPage> page;
  std::vector<CLocStem> stems[kStaves];

  Page() {
    for (int k = 0; k < 11; ++k) buffers[k] = &store[size_t(k) * 4000];
    std::vector<std::vector<std::pair<CRect, int>>> heads(kStaves);
    for (int s = 0; s < kStaves; ++s) {
      const int top = 200 + s * 320;
      StaveDescr& d = staves[s];
      d.w[StaveDescr::kSpacing] = kD;
      d.w[StaveDescr::kLineThickness] = 3;
      d.w[StaveDescr::kLeftX] = 100;
      d.w[StaveDescr::kRightX] = 2380;
      d.w[StaveDescr::kCutCount] = 2;
      for (int c = 0; c < 2; ++c) {
        d.cut[c].x = c ? 2380 : 100;
        d.cut[c].lineCount = 5;
        for (int l = 0; l < 5; ++l) d.cut[c].y[l] = top + kD * l;
      }
      for (int l = 0; l < 5; ++l) image.Fill(100, top + kD * l, 2380, top + kD * l + 3);
      for (int n = 0; n < kNotes; ++n) {
        // Step 128 is the bottom line and each step up is half a line distance, 10 pixels: step
        // 134 gives top + 20, the second line from the top. The 5 modulo 9 takes nine notes in a
        // row through all the steps from 129 to 137.
        const int x = 220 + n * 135, step = 129 + (n * 5) % 9, yc = top + 80 - (step - 128) * 10;
        image.Accidental(n % 3, x - 30, yc);
        image.Ellipse(x, yc - 9, 24, 18);
        image.Fill(x + 21, yc - 70, x + 24, yc);
        // The dot in the space: above the line a note stands on.
        const int dy = step % 2 == 0 ? yc - 10 : yc;
        image.Fill(x + 32, dy - 3, x + 38, dy + 3);
        image.Fill(x + 9, yc + 14, x + 14, yc + 19);
        heads[s].push_back({CRect(x, yc - 9, x + 24, yc + 9), step});
      }
    }
    rr.m_page = {uint16_t(kWidth), uint16_t(kHeight), uint16_t(image.rowBytes), uint32_t(image.bits.size()), 0};
    rr.SetResolution(300);
    // The drawing has to be complete by now: the run-length form is made from the bits here, and
    // the page model is given that form.
    if (!rr.m_rle.RegenerateRLE(&rr.m_page, image.bits.data())) std::abort();
    page = std::make_unique<CLocPage>(&rr.m_rle, &cuts, &rr);
    for (int s = 0; s < kStaves; ++s) {
      params[s].Set(&staves[s], &rr.m_page, 24, 24, 0);
      params[s].SetTrBufs(&buffers, 4000);
      for (const auto& [head, step] : heads[s]) {
        CLocStem stem(page.get(), true);
        // Matches the stem drawn above: the head's top is yc - 9, so the stem runs from yc - 70 to
        // yc, its 3 columns ending at the head's right edge.
        stem.m_rcStem = CRect(head.right - 3, head.top - 61, head.right, head.top + 9);
        CLocNote note;
        note.m_step = step;
        note.m_notehead = head;
        note.m_left = 1;
        note.m_solid = 1;
        stem.InsertNote(note, false);
        stem.SortNotesByPitch();
        stem.m_rcNotes = head;
        stem.m_rcFull = CRect(head.left, stem.m_rcStem.top, head.right, head.bottom);
        // Stored in drawing order, so the index is n and n % 3 still tells the accidental.
        stems[s].push_back(stem);
      }
    }
  }
};

// Built at the first call, which each benchmark makes before its timed loop, and then shared by
// all three.
Page& ThePage() {
  static Page page;
  return page;
}

void BM_Accidentals(benchmark::State& state) {
  Page& p = ThePage();
  int found = 0, kinds[3] = {};
  for (auto _ : state) {
    found = 0;
    kinds[0] = kinds[1] = kinds[2] = 0;
    for (int s = 0; s < kStaves; ++s)
      for (int n = 0; n < kNotes; ++n) {
        // The search leaves its result in the stem's note, so it works on a copy and every run
        // starts from the same stem. The copying is inside the time.
        CLocStem stem = p.stems[s][size_t(n)];
        found += stem.RecognizeNotesAccidentals(p.params[s], 0);
        // The codes in the order of Accidental's kinds. Of 16 notes a stave the kinds get 6, 5 and
        // 5, so a complete result is 60 sharps, 50 naturals and 50 flats.
        const uint32_t want[3] = {0x80, 0x08, 0x20};
        kinds[n % 3] += stem.GetLocNote(0).m_accidentalCode == want[n % 3];
      }
  }
  state.counters["stems"] = kStaves * kNotes;
  state.counters["found"] = found;
  state.counters["sharps"] = kinds[0];
  state.counters["naturals"] = kinds[1];
  state.counters["flats"] = kinds[2];
}
BENCHMARK(BM_Accidentals)->Unit(benchmark::kMillisecond);

void BM_Dots(benchmark::State& state) {
  Page& p = ThePage();
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (int s = 0; s < kStaves; ++s)
      for (CLocStem stem : p.stems[s]) {
        stem.RecognizeNotesDots_new(p.params[s]);
        found += stem.GetLocNote(0).m_dots;
      }
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_Dots)->Unit(benchmark::kMillisecond);

void BM_Articulation(benchmark::State& state) {
  Page& p = ThePage();
  int found = 0;
  for (auto _ : state) {
    // Reset for each run, so the counter is the total of one page and not of all runs.
    found = 0;
    for (int s = 0; s < kStaves; ++s)
      for (CLocStem stem : p.stems[s]) found += stem.RecognizeArticulation(p.params[s]);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_Articulation)->Unit(benchmark::kMillisecond);

}  // namespace
