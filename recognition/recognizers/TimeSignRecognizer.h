// The time-signature manager's own search over the staves of a page: digit
// pairs (two stacked numbers filling the stave's four spaces) read with the
// library's time-signature-number network, and common-time and cut-time
// signs (a C whose stroke fills the two inner spaces) read with its
// semicircle network. Works on the library facade's page image (ink 0) and
// the page model's staves, stems, clefs and key signatures. Holds nothing:
// one object serves every worker.
#pragma once

#include <memory>
#include <vector>

#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocMgrTimeSign.h"
#include "recognition/recognizers/FloodFill.h"
#include "varnok/Image.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
namespace varnok {
class Varnok;
}

class TimeSignRecognizer : public ITimeSignRecognizer {
 public:
  // Nothing without the page's library facade and its page image.
  void RecognizeInStave(const CLocPage& page, int stave, std::vector<Found>& out) const override;
};

// The search over one stave, its steps public for tests.
class TimeSignStaveSearch {
 public:
  static constexpr int kMaxSemicircles = 1000;

  // image: the page in grey (ink 0, paper 255).
  // fill: a flood fill over image to use (the page's); null for one of the
  // search's own.
  TimeSignStaveSearch(const CLocPage& page, int stave, const varnok::Image& image,
                      orkenna::FloodFill* fill = nullptr);
  bool IsValid() const { return m_valid; }

  // The walk over the stave with the networks of the facade (a null facade
  // reads nothing, the geometric steps still run).
  void Run(const varnok::Varnok* facade, std::vector<ITimeSignRecognizer::Found>& out);

  // The y of a staff level at column x (level 0 the top line, 8 the bottom
  // line, odd levels the spaces).
  int LevelY(int x, int level) const;
  // The strip at columns x, x + 1 (x + 2 in semicircle mode) over the space
  // with its two lines holds enough ink for a digit (or a C's stroke).
  bool IsSpaceFilled(int x, int space, bool semicircleMode) const;
  bool IsAtLeastOneSpaceFilled(int x) const;
  // Every one of the four spaces is filled at some column of x - 2 .. x + 2.
  bool IsPotentialTimeSig(int x) const;
  // The columns [left, right) of the run around x in which some space is
  // filled: not left of the stave's left x + 10; the stave's right x - 10
  // as the right end when the run reaches the stave's right end.
  void ExtendHorizontally(int x, int& left, int& right) const;
  // The digit box around x: its columns by the filled spaces (d to 3d wide),
  // the stave's lines grown to digits sticking out, then its ink and the
  // stems beside it tested; empty when a test fails.
  varnok::Rect ExpandAndMakeTests(int x);
  bool EnoughBlacknessTest(const varnok::Rect& box) const;
  bool OutsideStaffSticksTest(const varnok::Rect& box) const;
  // A C's stroke at x and the right edge of its arms; empty for none.
  varnok::Rect FindPotentialSemicircle(int x) const;
  varnok::Rect FindFullSemicircle(int x) const;
  // No stem reaching out of the stave stands in the candidate.
  bool AntiStemTest3(const varnok::Rect& s) const;
  // Of each group of overlapping candidates, the one whose right edge most
  // later candidates share (within 2 columns).
  static std::vector<varnok::Rect> ChooseBestSemicircles(const std::vector<varnok::Rect>& candidates);
  // Of the group candidates[first, end), the one whose right edge most of
  // the group's later candidates share (within 2 columns), the first on ties.
  static varnok::Rect ChooseBestSemicircle(const std::vector<varnok::Rect>& candidates, size_t first, size_t end);
  // Drop the candidates that intersect a clef (a key signature) the page's
  // managers hold.
  void RemoveOnClefs(std::vector<varnok::Rect>& candidates) const;
  void RemoveOnKeySignatures(std::vector<varnok::Rect>& candidates) const;
  // The square around a semicircle candidate the semicircle network reads.
  varnok::Rect SemicircleArea(const varnok::Rect& s) const;

  int LineDistance() const { return m_d; }

 private:
  int Black(int x0, int y0, int x1, int y1) const;  // ink in [x0, x1] x [y0, y1]
  void ExpandTopAndBottomPart(varnok::Rect& box);

  const CLocPage& m_page;
  const CLocStave* m_stave = nullptr;
  const StaveDescr* m_descr = nullptr;
  const varnok::Image& m_image;
  orkenna::FloodFill* m_fill;
  std::unique_ptr<orkenna::FloodFill> m_ownFill;
  int m_index;
  int m_d = 0;
  int m_left = 0, m_right = 0;
  int m_ratio = 0;
  bool m_fiveLines = false;
  bool m_valid = false;
};
