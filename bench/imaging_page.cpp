// Time to bring a scanned page to recognition: load a 300-dpi A4 page
// (2480 x 3508) from TIFF, threshold it and deskew it. The page is made in
// memory: staves of music-like ink tilted by 0.8 degree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "imaging/ImageLib.h"

namespace {

const int kWidth = 2480, kHeight = 3508, kDpi = 300;
const double kSkewDegrees = 0.8;

// A grey page: 12 staves of five lines, noteheads and stems, with a little
// noise in the paper, tilted by the skew.
void MakeGreyPage(IMGSTRUCT* img) {
  AllocImgstruct(img, kHeight, kWidth, IMG_GRAY);
  SetXres(img, kDpi);
  SetYres(img, kDpi);
  unsigned seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = GetLine(img, y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x] = (BYTE)(235 + ((seed >> 16) % 20));
    }
  }
  double t = std::tan(kSkewDegrees * 3.14159265358979 / 180);
  auto ink = [&](int x, double y) {
    int yy = (int)std::lround(y + (x - kWidth / 2) * t);
    if (x >= 0 && x < kWidth && yy >= 0 && yy < kHeight) GetLine(img, yy)[x] = 20;
  };
  for (int staff = 0; staff < 12; ++staff) {
    double top = 250 + staff * 260;
    for (int line = 0; line < 5; ++line)
      for (int x = 200; x < kWidth - 200; ++x)
        for (int k = 0; k < 4; ++k) ink(x, top + line * 25 + k);
    for (int note = 0; note < 40; ++note) {
      int cx = 300 + note * 48;
      double cy = top + (note * 7 % 9) * 12.5;
      for (int dy = -11; dy <= 11; ++dy)
        for (int dx = -15; dx <= 15; ++dx)
          if (dx * dx * 121 + dy * dy * 225 <= 121 * 225) ink(cx + dx, cy + dy);
      for (int dy = 0; dy < 85; ++dy)
        for (int k = 0; k < 3; ++k) ink(cx + 13 + k, cy - dy);
    }
  }
}

struct Pages {
  BYTE* greyLzw = nullptr;
  uint32_t greyLzwLength = 0;
  BYTE* bilevelG4 = nullptr;
  uint32_t bilevelG4Length = 0;
  std::string g4File;
  Pages() {
    IMGSTRUCT grey{}, bw{};
    MakeGreyPage(&grey);
    GRAYToBINARY(&bw, &grey, (BYTE)OptimalThreshold(&grey));
    greyLzw = WriteTIFFLZW(&greyLzwLength, &grey);
    bilevelG4 = WriteTIFFG4(&bilevelG4Length, &bw);
    g4File = "/tmp/orkenna-bench-page-" + std::to_string(getpid()) + ".tif";
    SaveTIFFG4(g4File.c_str(), &bw);
    FreeImgstruct(&grey);
    FreeImgstruct(&bw);
  }
  ~Pages() {
    FreeTIFFBuffer(greyLzw);
    FreeTIFFBuffer(bilevelG4);
    unlink(g4File.c_str());
  }
};

Pages& TestPages() {
  static Pages pages;
  return pages;
}

void BM_LoadBilevelG4FromMemory(benchmark::State& state) {
  Pages& p = TestPages();
  for (auto _ : state) {
    IMGSTRUCT img{};
    ReadTIFF(p.bilevelG4, p.bilevelG4Length, &img);
    benchmark::DoNotOptimize(img.bits);
    FreeImgstruct(&img);
  }
}
BENCHMARK(BM_LoadBilevelG4FromMemory)->Unit(benchmark::kMillisecond);

void BM_LoadBilevelG4File(benchmark::State& state) {
  Pages& p = TestPages();
  for (auto _ : state) {
    WORD compression = 0;
    SETOFIMGSTRUCT* set = LoadMultipleImgComp(p.g4File.c_str(), &compression);
    benchmark::DoNotOptimize(set);
    FreeSetofimgstruct(set);
  }
}
BENCHMARK(BM_LoadBilevelG4File)->Unit(benchmark::kMillisecond);

void BM_LoadGreyLzwFromMemory(benchmark::State& state) {
  Pages& p = TestPages();
  for (auto _ : state) {
    IMGSTRUCT img{};
    ReadTIFF(p.greyLzw, p.greyLzwLength, &img);
    benchmark::DoNotOptimize(img.bits);
    FreeImgstruct(&img);
  }
}
BENCHMARK(BM_LoadGreyLzwFromMemory)->Unit(benchmark::kMillisecond);

void BM_OptimalThresholdAndBinarize(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  for (auto _ : state) {
    IMGSTRUCT bw{};
    GRAYToBINARY(&bw, &grey, (BYTE)OptimalThreshold(&grey));
    benchmark::DoNotOptimize(bw.bits);
    FreeImgstruct(&bw);
  }
  FreeImgstruct(&grey);
}
BENCHMARK(BM_OptimalThresholdAndBinarize)->Unit(benchmark::kMillisecond);

void BM_DeskewBilevel(benchmark::State& state) {
  IMGSTRUCT bw{};
  ReadTIFF(TestPages().bilevelG4, TestPages().bilevelG4Length, &bw);
  state.counters["skew_deg"] = FindSkewing(&bw);
  for (auto _ : state) {
    IMGSTRUCT out{};
    Deskew(&out, &bw);
    benchmark::DoNotOptimize(out.bits);
    FreeImgstruct(&out);
  }
  FreeImgstruct(&bw);
}
BENCHMARK(BM_DeskewBilevel)->Unit(benchmark::kMillisecond);

void BM_DeskewGrey(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  for (auto _ : state) {
    IMGSTRUCT out{};
    Deskew(&out, &grey);
    benchmark::DoNotOptimize(out.bits);
    FreeImgstruct(&out);
  }
  FreeImgstruct(&grey);
}
BENCHMARK(BM_DeskewGrey)->Unit(benchmark::kMillisecond);

// The whole path of a grey scan: load, threshold, deskew.
void BM_LoadThresholdDeskewGreyPage(benchmark::State& state) {
  Pages& p = TestPages();
  for (auto _ : state) {
    IMGSTRUCT img{};
    ReadTIFF(p.greyLzw, p.greyLzwLength, &img);
    ReduceToBW(&img, OptimalThreshold(&img));
    DeskewImg(&img);
    benchmark::DoNotOptimize(img.bits);
    FreeImgstruct(&img);
  }
}
BENCHMARK(BM_LoadThresholdDeskewGreyPage)->Unit(benchmark::kMillisecond);

}  // namespace
