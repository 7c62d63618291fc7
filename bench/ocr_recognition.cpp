// Characters per second of the own text engine with the committed trained
// tables: each held-out character of the tests (two of each kind the tree
// knows, clean and scan-like) recognised as one blob (picture, features,
// classifier tree, box test), and the rendered text lines of the tests read
// whole (blobs, recognition, lines and words), once with the tests' own
// joining of blobs and once as the page's text stage reads a page: the
// document area's blobs, dots and lines, then the engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/ocr/CBlobifier.h"
#include "recognition/ocr/CDocArea.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/ZV_LoadImage.h"

namespace {

std::unique_ptr<CImage> ReadPbm(const std::string& path) { return std::unique_ptr<CImage>(ZV_LoadPbm(path.c_str())); }

bool LoadTables(benchmark::State& state) {
  std::string dir = OCR_TABLES_DIR;
  std::string error;
  if (CSVMClassifier::LoadTable((dir + "/" + CSVMClassifier::kFileName).c_str(),
                                (dir + "/" + CSVMClassifier::kLimitsFileName).c_str(), error))
    return true;
  state.SkipWithError(error.c_str());
  return false;
}

struct Blob {
  std::unique_ptr<CImage> image;
  CRect box;
  int ink;
};

std::vector<Blob> Cut(const CImage& page, const std::vector<CRect>& boxes) {
  std::vector<Blob> blobs;
  for (const CRect& r : boxes) {
    Blob b{std::make_unique<CImage>(r.Width(), r.Height()), r, 0};
    b.image->Erase(0);
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x) {
        int v = page.GetAtXY(r.left + x, r.top + y);
        b.image->SetAtXY(x, y, v);
        b.ink += v;
      }
    blobs.push_back(std::move(b));
  }
  return blobs;
}

void BM_RecognizeCharacters(benchmark::State& state) {
  if (!LoadTables(state)) return;
  std::string data = OCR_TEST_DATA;
  auto page = ReadPbm(data + "/heldout-chars.pbm");
  std::ifstream in(data + "/heldout-chars.txt");
  std::vector<CRect> boxes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int l, t, r, b;
    if (f >> l >> t >> r >> b) boxes.push_back(CRect(l, t, r, b));
  }
  if (!page || boxes.empty()) {
    state.SkipWithError("the held-out characters are missing");
    return;
  }
  auto blobs = Cut(*page, boxes);
  COCR engine;
  for (auto _ : state) {
    for (const Blob& b : blobs) {
      COCRInfo info;
      info.countBlack = b.ink;
      engine.Recognize(b.image.get(), b.box, info, true);
    }
    benchmark::DoNotOptimize(engine.Characters().size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blobs.size()));
}
BENCHMARK(BM_RecognizeCharacters)->Unit(benchmark::kMillisecond);

void BM_ReadTextLines(benchmark::State& state) {
  if (!LoadTables(state)) return;
  std::string data = OCR_TEST_DATA;
  auto page = ReadPbm(data + "/text-lines.pbm");
  if (!page) {
    state.SkipWithError("the rendered text lines are missing");
    return;
  }
  // The characters: blobs overlapping in x joined, as the tests read them.
  CImage scratch(page->GetImage());
  std::unique_ptr<std::vector<CBlob>> found(CBlobifier().Blobify(&scratch));
  std::vector<CRect> boxes;
  for (const CBlob& b : *found)
    boxes.push_back(CRect(b.position.x, b.position.y, b.position.x + b.width, b.position.y + b.height));
  std::sort(boxes.begin(), boxes.end(), [](const CRect& a, const CRect& b) {
    return a.top / 100 != b.top / 100 ? a.top / 100 < b.top / 100 : a.left < b.left;
  });
  std::vector<CRect> chars;
  for (const CRect& r : boxes) {
    if (!chars.empty() && chars.back().top / 100 == r.top / 100 && r.left < chars.back().right)
      chars.back() |= r;
    else
      chars.push_back(r);
  }
  auto blobs = Cut(*page, chars);
  for (auto _ : state) {
    COCR engine;
    engine.SetImage(page.get(), 0, 0);
    for (const Blob& b : blobs) {
      COCRInfo info;
      info.countBlack = b.ink;
      engine.Recognize(b.image.get(), b.box, info, true);
    }
    engine.PostRecognition();
    benchmark::DoNotOptimize(engine.LineResults().size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blobs.size()));
}
BENCHMARK(BM_ReadTextLines)->Unit(benchmark::kMillisecond);

void BM_ReadTextPage(benchmark::State& state) {
  if (!LoadTables(state)) return;
  std::string data = OCR_TEST_DATA;
  auto page = ReadPbm(data + "/text-lines.pbm");
  if (!page) {
    state.SkipWithError("the rendered text lines are missing");
    return;
  }
  const int w = page->GetWidth(), h = page->GetHeight();
  int64_t characters = 0;
  for (auto _ : state) {
    CDocArea area;
    area.SetRectangles({CRect(0, 0, w, h)});
    area.SetImage(new CImage(page->GetImage()));
    area.OCR();
    CImage engineImage(page->GetImage());
    COCR engine;
    engine.SetImage(&engineImage, 0, 0);
    engine.RecognizeAreaBlobs(area);
    engine.PostAreaRecognition(CRect(0, 0, w, h));
    characters += static_cast<int64_t>(engine.Characters().size());
    engine.PostRecognition();
    benchmark::DoNotOptimize(engine.LineResults().size());
  }
  state.SetItemsProcessed(characters);
}
BENCHMARK(BM_ReadTextPage)->Unit(benchmark::kMillisecond);

}  // namespace
