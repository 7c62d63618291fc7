// The text recogniser of single rectangles that the localizers read through
// (ending numbers, measure counts, octave marks): a fresh recogniser without
// a score creator per rectangle, on the page's recognition image.
#pragma once

#include "recognition/localizers/IRectTextReader.h"

struct RecogImg;
namespace varnok {
class Varnok;
}

class CRectTextReader : public IRectTextReader {
 public:
  // Both must outlive the reader.
  CRectTextReader(varnok::Varnok& library, RecogImg& image) : m_library(library), m_image(image) {}
  void ReadRect(const CRect& rect, std::vector<TText>& out) const override;

 private:
  varnok::Varnok& m_library;
  RecogImg& m_image;
};
