// Time the own OCR engine spends on a text area before classification: cut
// a 300-dpi text strip (2480 x 400, about 1500 character-sized shapes) into
// blobs, then normalise every blob and compute its 183 features.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "imaging/ImgEdit.h"
#include "recognition/ocr/CBlobifier.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"

namespace {

const int kWidth = 2480, kHeight = 400;

// Rows of letter-sized shapes: rings, bars and crossed strokes, 30 x 40.
std::unique_ptr<CImage> MakeStrip() {
  auto img = std::make_unique<CImage>(kWidth, kHeight);
  img->Erase(0);
  int k = 0;
  for (int y0 = 10; y0 + 45 < kHeight; y0 += 50)
    for (int x0 = 5; x0 + 34 < kWidth; x0 += 34, ++k) {
      IMGSTRUCT* r = img->GetImage();
      switch (k % 3) {
        case 0:
          EraseRectWith(r, x0, y0, 28, 40, 1);
          EraseRectWith(r, x0 + 5, y0 + 5, 18, 30, 0);
          break;
        case 1:
          EraseRectWith(r, x0 + 10, y0, 6, 40, 1);
          EraseRectWith(r, x0, y0 + 34, 26, 6, 1);
          break;
        default:
          for (int t = 0; t < 40; ++t) {
            img->SetAtXY(x0 + t * 28 / 40, y0 + t, 1);
            img->SetAtXY(x0 + 1 + t * 28 / 40, y0 + t, 1);
            img->SetAtXY(x0 + 27 - t * 28 / 40, y0 + t, 1);
          }
      }
    }
  return img;
}

void BM_BlobifyAndFeatures(benchmark::State& state) {
  auto strip = MakeStrip();
  CNormalizedPictureInterface pic;
  CFeatures features;
  features.SetPictureInterface(&pic);
  CVector v(183);
  size_t blobs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CImage area(strip->GetImage());
    CImage source(strip->GetImage());
    state.ResumeTiming();
    std::unique_ptr<std::vector<CBlob>> found(CBlobifier().Blobify(&area));
    for (const CBlob& b : *found) {
      CRect r(0, 0, b.width, b.height);
      pic.SetImage(&source, r, b.position.x, b.position.y);
      features.CalculateFeatures();
      int w, h;
      features.CreateFeaturesVector(183, v, w, h);
    }
    blobs = found->size();
  }
  state.counters["blobs"] = static_cast<double>(blobs);
}
BENCHMARK(BM_BlobifyAndFeatures)->Unit(benchmark::kMillisecond);

}  // namespace
