// The tuplet number reader of a page: the page's own text results, the
// single digits the page keeps, and one-character readings of rectangles of
// the page image with a fresh text recogniser on the page's library facade.
// Installed on the page model of each recogniser.
#pragma once

#include <functional>

#include "recognition/localizers/ITupletNumberReader.h"

class CQZOcr;
struct RecogImg;
namespace varnok {
class Varnok;
}

class TupletNumberReader : public ITupletNumberReader {
 public:
  using DigitsSource = std::function<void(std::vector<TDigit>&)>;

  // Without a facade or an image no rectangle is read.
  TupletNumberReader(varnok::Varnok* library, RecogImg* image) : m_library(library), m_image(image) {}

  // The page's text recogniser (its results read); null for none.
  void SetPageText(const CQZOcr* ocr) { m_pageText = ocr; }
  // Where the page's single digits come from; empty for none.
  void SetSingleDigits(DigitsSource source) { m_digits = std::move(source); }

  void GetPageCharacters(std::vector<TChar>& out) const override;
  void GetSingleDigits(std::vector<TDigit>& out) const override;
  void ReadRect(const CRect& r, std::vector<TChar>& out) const override;
  int ReadDigit(const CRect& r) const override;

 private:
  varnok::Varnok* m_library;
  RecogImg* m_image;
  const CQZOcr* m_pageText = nullptr;
  DigitsSource m_digits;
};
