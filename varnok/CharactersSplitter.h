// The typical heights of five kinds of character in a text line, and the
// task meant to split a box of touching characters guided by them. The
// splitter only measures how far the box's height lies from each of the five
// heights; it produces no characters.
#pragma once

#include <memory>
#include <vector>

#include "varnok/RecogTask.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

namespace varnok {

struct CharactersDimensions {
  enum Kind { PlainLowercase = 0, Ascender = 1, Descender = 2, Capital = 3, Digit = 4 };
  // 0 where no sample was seen.
  int heights[5] = {0, 0, 0, 0, 0};

  // The height of kind 0 to 4; -1 for any other kind.
  int getHeight(int kind) const { return kind >= 0 && kind < 5 ? heights[kind] : -1; }
};

class CharactersSplitter : public RecogTask {
 public:
  // box is the caller's and must outlive the splitter.
  CharactersSplitter(std::shared_ptr<Image> image, Rect& box, ProgressReporter* reporter)
      : RecogTask(std::move(image), reporter), m_box(box) {}

  // False without dimensions; otherwise computes the differences and true.
  bool run() override;
  // heights[k]: the k-th height (0 counting as the largest int);
  // differences[k]: |box height - heights[k]|.
  void computeDifferences(int heights[5], int differences[5]) const;

  void setDimensions(const CharactersDimensions* dimensions) { m_dimensions = dimensions; }
  const std::vector<std::shared_ptr<SymbolData>>& getSymbols() const { return m_symbols; }

 private:
  Rect& m_box;
  const CharactersDimensions* m_dimensions = nullptr;  // not owned
  std::vector<std::shared_ptr<SymbolData>> m_symbols;
};

}  // namespace varnok
