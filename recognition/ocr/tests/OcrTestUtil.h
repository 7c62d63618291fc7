// Helpers of the OCR tests: one-bit images from rows of text ('#' ink) and
// from the PBM fixtures the generators beside the tests write.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/ocr/CImage.h"

namespace ocrtest {

inline std::string DataPath(const std::string& name) { return std::string(ORKENNA_TEST_DATA) + "/" + name; }

// An image of the rows, '#' set (ink), anything else clear.
inline std::unique_ptr<CImage> FromRows(const std::vector<std::string>& rows) {
  int h = static_cast<int>(rows.size()), w = h ? static_cast<int>(rows[0].size()) : 0;
  auto img = std::make_unique<CImage>(w, h);
  img->Erase(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->SetAtXY(x, y, rows[y][x] == '#');
  return img;
}

// A blank w x h image.
inline std::unique_ptr<CImage> Blank(int w, int h) {
  auto img = std::make_unique<CImage>(w, h);
  img->Erase(0);
  return img;
}

// A plain PBM file (P4, no comments) as an image; null when unreadable.
inline std::unique_ptr<CImage> ReadPbm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  if (magic != "P4" || w <= 0 || h <= 0) return nullptr;
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int row = (w + 7) / 8;
  if (static_cast<int>(data.size()) < row * h) return nullptr;
  auto img = Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->SetAtXY(x, y, (data[y * row + x / 8] >> (7 - x % 8)) & 1);
  return img;
}

// Lines of numbers of a fixture, comment lines ("#") left out.
inline std::vector<std::vector<double>> ReadNumbers(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<double> values;
    double v;
    while (fields >> v) values.push_back(v);
    lines.push_back(values);
  }
  return lines;
}

}  // namespace ocrtest
