// Time to bring a scanned page to recognition: load a 300-dpi A4 page
// (2480 x 3508) from TIFF, threshold it and deskew it. The page is made in
// memory: staves of music-like ink and lines of text-like words, tilted by
// 1.3 degree.
//
// The main steps are timed beside contenders on the same pages: Leptonica,
// the image library that OCR engines build on, and for loading a plain
// libtiff read loop (strips read into one buffer: what libtiff itself does at
// best) and for thresholding a memcpy of the grey page (the memory's speed).
// Within each iteration the contenders take turns, so that both see the same
// machine load; the reported time is the image library's, and the counters
// `x_<contender>` are its time divided by the contender's (below 1: faster).
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tiffio.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imaging/ImageLib.h"

namespace {

const int kWidth = 2480, kHeight = 3508, kDpi = 300;
const double kSkewDegrees = 1.3;

// A grey page: 12 staves of five lines, noteheads and stems, a title and
// lines of text-like words between the staves, with a little noise in the
// paper, tilted by the skew.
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
  // A line of words: letters are blocks of x-height with ascenders now and
  // then, words are separated by gaps.
  auto text = [&](int left, int right, double baseline, int xHeight) {
    unsigned s = (unsigned)baseline * 2654435761u;
    int x = left;
    while (x < right) {
      s = s * 1103515245u + 12345u;
      int letters = 2 + (int)((s >> 16) % 8);
      for (int l = 0; l < letters && x < right; ++l) {
        s = s * 1103515245u + 12345u;
        int width = xHeight * 2 / 3, tall = ((s >> 16) % 4 == 0) ? xHeight * 3 / 2 : xHeight;
        for (int dx = 0; dx < width; ++dx)
          for (int dy = 0; dy < tall; ++dy)
            if (dx < 3 || dx >= width - 3 || dy < 3 || dy >= tall - 3) ink(x + dx, baseline - dy);
        x += width + 3;
      }
      x += xHeight;
    }
  };
  text(700, kWidth - 700, 140, 40);  // the title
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
    text(200, kWidth - 200, top + 200, 18);  // the lyrics below the staff
  }
}

struct Pages {
  BYTE* greyLzw = nullptr;
  uint32_t greyLzwLength = 0;
  BYTE* greyNone = nullptr;
  uint32_t greyNoneLength = 0;
  BYTE* bilevelG4 = nullptr;
  uint32_t bilevelG4Length = 0;
  std::string g4File, greyFile;
  Pages() {
    IMGSTRUCT grey{}, bw{};
    MakeGreyPage(&grey);
    GRAYToBINARY(&bw, &grey, (BYTE)OptimalThreshold(&grey));
    greyLzw = WriteTIFFLZW(&greyLzwLength, &grey);
    greyNone = WriteTIFFNONE(&greyNoneLength, &grey);
    bilevelG4 = WriteTIFFG4(&bilevelG4Length, &bw);
    std::string stem = "/tmp/orkenna-bench-page-" + std::to_string(getpid());
    g4File = stem + ".tif";
    greyFile = stem + "-grey.tif";
    SaveTIFFG4(g4File.c_str(), &bw);
    SaveTIFFNONE(greyFile.c_str(), &grey);
    FreeImgstruct(&grey);
    FreeImgstruct(&bw);
    setMsgSeverity(L_SEVERITY_ERROR);
  }
  ~Pages() {
    FreeTIFFBuffer(greyLzw);
    FreeTIFFBuffer(greyNone);
    FreeTIFFBuffer(bilevelG4);
    unlink(g4File.c_str());
    unlink(greyFile.c_str());
  }
};

Pages& TestPages() {
  static Pages pages;
  return pages;
}

// Leptonica's pages, read from the same TIFF bytes.
PIX* LeptGrey() { return pixReadMemTiff(TestPages().greyLzw, TestPages().greyLzwLength, 0); }
PIX* LeptBilevel() { return pixReadMemTiff(TestPages().bilevelG4, TestPages().bilevelG4Length, 0); }

// One contender: its name in the counters and one run of the operation.
struct Contender {
  std::string name;
  std::function<void()> run;
};

double Seconds(const std::function<void()>& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The image library (`ours`) and the contenders take turns, the order
// alternating from one iteration to the next.
void TakeTurns(benchmark::State& state, const std::function<void()>& ours, const std::vector<Contender>& others) {
  double oursTotal = 0;
  std::vector<double> totals(others.size(), 0.0);
  bool oursFirst = true;
  for (auto _ : state) {
    double mine = 0;
    if (oursFirst) mine = Seconds(ours);
    for (size_t i = 0; i < others.size(); ++i) totals[i] += Seconds(others[i].run);
    if (!oursFirst) mine = Seconds(ours);
    oursFirst = !oursFirst;
    oursTotal += mine;
    state.SetIterationTime(mine);
  }
  double n = (double)state.iterations();
  for (size_t i = 0; i < others.size(); ++i) {
    state.counters[others[i].name + "_ms"] = totals[i] / n * 1000;
    state.counters["x_" + others[i].name] = totals[i] > 0 ? oursTotal / totals[i] : 0;
  }
}

// A plain libtiff read loop: the file opened without mapping, every strip
// decoded into one buffer.
void LibtiffReadLoop(const char* path) {
  TIFF* tif = TIFFOpen(path, "rm");
  if (!tif) return;
  tmsize_t strip = TIFFStripSize(tif);
  uint32_t strips = TIFFNumberOfStrips(tif);
  BYTE* buffer = (BYTE*)_TIFFmalloc(strip * strips);
  for (uint32_t s = 0; s < strips; ++s) TIFFReadEncodedStrip(tif, s, buffer + s * strip, strip);
  benchmark::DoNotOptimize(buffer);
  _TIFFfree(buffer);
  TIFFClose(tif);
}

void BM_LoadGreyUncompressedFile(benchmark::State& state) {
  const char* path = TestPages().greyFile.c_str();
  {
    // A load that fails would be timed as a fast one.
    IMGSTRUCT img{};
    bool loaded = LoadTIFF(path, &img) == IMG_OK && GetWidth(&img) == kWidth && GetHeight(&img) == kHeight;
    FreeImgstruct(&img);
    if (!loaded) {
      state.SkipWithError("the grey page does not load");
      return;
    }
  }
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT img{};
        LoadTIFF(path, &img);
        benchmark::DoNotOptimize(img.bits);
        FreeImgstruct(&img);
      },
      {{"libtiff", [&] { LibtiffReadLoop(path); }},
       {"lept", [&] {
          PIX* pix = pixRead(path);
          benchmark::DoNotOptimize(pix);
          pixDestroy(&pix);
        }}});
  // The most the load may take beside the libtiff read loop.
  state.counters["target_x_libtiff"] = 1.2;
}
BENCHMARK(BM_LoadGreyUncompressedFile)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same uncompressed page read from bytes in memory (as a page image kept
// in a score file is), beside Leptonica reading the same bytes.
void BM_LoadGreyUncompressedFromMemory(benchmark::State& state) {
  const Pages& pages = TestPages();
  {
    IMGSTRUCT img{};
    bool loaded = ReadTIFF(pages.greyNone, pages.greyNoneLength, &img) == IMG_OK && GetHeight(&img) == kHeight;
    FreeImgstruct(&img);
    if (!loaded) {
      state.SkipWithError("the grey page does not load");
      return;
    }
  }
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT img{};
        ReadTIFF(pages.greyNone, pages.greyNoneLength, &img);
        benchmark::DoNotOptimize(img.bits);
        FreeImgstruct(&img);
      },
      {{"lept", [&] {
          PIX* pix = pixReadMemTiff(pages.greyNone, pages.greyNoneLength, 0);
          benchmark::DoNotOptimize(pix);
          pixDestroy(&pix);
        }}});
}
BENCHMARK(BM_LoadGreyUncompressedFromMemory)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadBilevelG4FromMemory(benchmark::State& state) {
  Pages& p = TestPages();
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT img{};
        ReadTIFF(p.bilevelG4, p.bilevelG4Length, &img);
        benchmark::DoNotOptimize(img.bits);
        FreeImgstruct(&img);
      },
      {{"lept", [&] {
         PIX* pix = pixReadMemTiff(p.bilevelG4, p.bilevelG4Length, 0);
         benchmark::DoNotOptimize(pix);
         pixDestroy(&pix);
       }}});
}
BENCHMARK(BM_LoadBilevelG4FromMemory)->UseManualTime()->Unit(benchmark::kMillisecond);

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
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT img{};
        ReadTIFF(p.greyLzw, p.greyLzwLength, &img);
        benchmark::DoNotOptimize(img.bits);
        FreeImgstruct(&img);
      },
      {{"lept", [&] {
         PIX* pix = pixReadMemTiff(p.greyLzw, p.greyLzwLength, 0);
         benchmark::DoNotOptimize(pix);
         pixDestroy(&pix);
       }}});
}
BENCHMARK(BM_LoadGreyLzwFromMemory)->UseManualTime()->Unit(benchmark::kMillisecond);

// The optimal threshold and the bilevel page, beside Leptonica's binarisation
// at a fixed threshold and a copy of the grey page.
void BM_OptimalThresholdAndBinarize(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  PIX* pix = LeptGrey();
  size_t bytes = (size_t)grey.rowSize * GetHeight(&grey);
  std::vector<BYTE> copy(bytes);
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT bw{};
        GRAYToBINARY(&bw, &grey, (BYTE)OptimalThreshold(&grey));
        benchmark::DoNotOptimize(bw.bits);
        FreeImgstruct(&bw);
      },
      {{"lept", [&] {
         PIX* bw = pixThresholdToBinary(pix, 128);
         benchmark::DoNotOptimize(bw);
         pixDestroy(&bw);
       }},
       {"memcpy", [&] {
          std::memcpy(copy.data(), grey.bits, bytes);
          benchmark::ClobberMemory();
        }}});
  pixDestroy(&pix);
  FreeImgstruct(&grey);
}
BENCHMARK(BM_OptimalThresholdAndBinarize)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two halves of the binarisation: the histogram's threshold and the
// packing of the bilevel page.
void BM_OptimalThreshold(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  for (auto _ : state) benchmark::DoNotOptimize(OptimalThreshold(&grey));
  FreeImgstruct(&grey);
}
BENCHMARK(BM_OptimalThreshold)->Unit(benchmark::kMillisecond);

void BM_Binarize(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  for (auto _ : state) {
    IMGSTRUCT bw{};
    GRAYToBINARY(&bw, &grey, 128);
    benchmark::DoNotOptimize(bw.bits);
    FreeImgstruct(&bw);
  }
  FreeImgstruct(&grey);
}
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond);

void BM_DeskewBilevel(benchmark::State& state) {
  IMGSTRUCT bw{};
  ReadTIFF(TestPages().bilevelG4, TestPages().bilevelG4Length, &bw);
  PIX* pix = LeptBilevel();
  state.counters["skew_deg"] = FindSkewing(&bw);
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT out{};
        Deskew(&out, &bw);
        benchmark::DoNotOptimize(out.bits);
        FreeImgstruct(&out);
      },
      {{"lept", [&] {
         PIX* out = pixDeskew(pix, 0);
         benchmark::DoNotOptimize(out);
         pixDestroy(&out);
       }}});
  pixDestroy(&pix);
  FreeImgstruct(&bw);
}
BENCHMARK(BM_DeskewBilevel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The two halves of the bilevel deskew: the skew search and the rotation.
void BM_FindSkewBilevel(benchmark::State& state) {
  IMGSTRUCT bw{};
  ReadTIFF(TestPages().bilevelG4, TestPages().bilevelG4Length, &bw);
  for (auto _ : state) benchmark::DoNotOptimize(FindSkewing(&bw));
  FreeImgstruct(&bw);
}
BENCHMARK(BM_FindSkewBilevel)->Unit(benchmark::kMillisecond);

void BM_RotateBilevel(benchmark::State& state) {
  IMGSTRUCT bw{};
  ReadTIFF(TestPages().bilevelG4, TestPages().bilevelG4Length, &bw);
  for (auto _ : state) {
    IMGSTRUCT out{};
    Rotate(&out, &bw, kSkewDegrees, 1);
    benchmark::DoNotOptimize(out.bits);
    FreeImgstruct(&out);
  }
  FreeImgstruct(&bw);
}
BENCHMARK(BM_RotateBilevel)->Unit(benchmark::kMillisecond);

void BM_DeskewGrey(benchmark::State& state) {
  IMGSTRUCT grey{};
  ReadTIFF(TestPages().greyLzw, TestPages().greyLzwLength, &grey);
  PIX* pix = LeptGrey();
  TakeTurns(
      state,
      [&] {
        IMGSTRUCT out{};
        Deskew(&out, &grey);
        benchmark::DoNotOptimize(out.bits);
        FreeImgstruct(&out);
      },
      {{"lept", [&] {
         PIX* out = pixDeskew(pix, 0);
         benchmark::DoNotOptimize(out);
         pixDestroy(&out);
       }}});
  pixDestroy(&pix);
  FreeImgstruct(&grey);
}
BENCHMARK(BM_DeskewGrey)->UseManualTime()->Unit(benchmark::kMillisecond);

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
