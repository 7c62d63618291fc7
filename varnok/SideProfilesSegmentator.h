// Finds the last character of a box of text and where to cut it off. The
// box's right profile is compared with the right profile of every character
// of the font prototype, taken from each row offset in the box's upper half;
// the 50 best candidates are then cut out of the image, scaled to the
// prototype character's size and compared on their left, top and bottom
// profiles over a small window of left edges. The result is a list of cut
// lines, best first: vertical lines through the box where the last character
// begins, each with the type of the prototype character that matched there.
#pragma once

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "varnok/FontPrototype.h"
#include "varnok/Line.h"
#include "varnok/RecogTask.h"
#include "varnok/Rect.h"
#include "varnok/SideProfiles.h"
#include "varnok/SymbolType.h"

namespace varnok {
namespace detail {

// One candidate: record `index` of a prototype, placed on the box's rows
// rows.first to rows.second (counted from the box's top; second is always
// the box's last row).
class SideProfilesWrapper {
 public:
  static constexpr int kNotComputed = INT_MAX;

  SideProfilesWrapper(const FontPrototype* prototype, int index, std::pair<int, int> rows)
      : prototype(prototype), index(index), rows(rows), cut(0, 0, 0, 0) {
    for (int& n : norms) n = kNotComputed;
  }

  const SideProfiles& getSideProfiles() const { return prototype->getRecords()[static_cast<size_t>(index)]; }
  int getPrototypeWidth() const { return static_cast<int>(getSideProfiles().profiles[SideProfiles::Up].size()); }
  int getPrototypeHeight() const { return static_cast<int>(getSideProfiles().profiles[SideProfiles::Left].size()); }
  bool hasInvalidNorm() const {
    for (int n : norms)
      if (n == kNotComputed) return true;
    return false;
  }

  struct RightProfilesNormComparator {
    bool operator()(const SideProfilesWrapper& a, const SideProfilesWrapper& b) const {
      return a.norms[SideProfiles::Right] < b.norms[SideProfiles::Right];
    }
  };
  // Valid wrappers first; between two valid ones, the smaller sum of the
  // side norms with the top and bottom ones weighed by the other's width.
  struct OverallNormalizedComparator {
    bool operator()(const SideProfilesWrapper& a, const SideProfilesWrapper& b) const;
  };

  const FontPrototype* prototype;  // not owned
  int index;
  std::pair<int, int> rows;
  int norms[4];
  // While scored: both x hold the candidate's width in the scaled image;
  // afterwards the cut line in page pixels.
  Line cut;
};

}  // namespace detail

class SideProfilesSegmentator : public RecogTask {
 public:
  struct CutLine {
    Line line;
    SymbolType type = NoSymbol;
  };
  using CutLines = std::vector<CutLine>;

  // Reads the prototype file (loadNets); its errors leave the constructor.
  // box may be null until the first run; it is not owned.
  SideProfilesSegmentator(std::shared_ptr<Image> image, Rect* box, ProgressReporter* reporter);
  ~SideProfilesSegmentator() override;

  // The cut lines of the current box; true. A box that is not set, empty or
  // not wholly inside the image throws std::out_of_range.
  bool run() override;
  void clear();
  void loadNets();
  static int getNeighbourhoodRadius(int width) { return width / 10 + 2; }

  void setBox(Rect* box) { m_box = box; }
  const CutLines* getCutLines() const { return m_cutLines.get(); }
  const std::vector<detail::SideProfilesWrapper>& getWrappers() const { return m_wrappers; }
  // Hands the cut lines over; the segmentator holds none until the next run.
  std::unique_ptr<CutLines> releaseCutLines() { return std::move(m_cutLines); }
  // The prototypes compared with; the first is the one loadNets read.
  std::vector<std::unique_ptr<FontPrototype>>& prototypes() { return m_prototypes; }

 private:
  void funkcja();
  void createCutLines();

  Rect* m_box;
  std::vector<std::unique_ptr<FontPrototype>> m_prototypes;
  std::vector<detail::SideProfilesWrapper> m_wrappers;
  std::unique_ptr<CutLines> m_cutLines;
};

}  // namespace varnok
