// A page for the tuplet tests: the arc page (staves of five lines 10 apart,
// half notehead 15, beam thickness 5) with digits drawn as ink blocks that a
// reader stands in for the text recogniser: a rectangle is read as a digit
// when it holds most of one drawn digit and little of any other.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/ITupletNumberReader.h"
#include "recognition/localizers/tests/ArcPage.h"

struct DrawnDigitsReader : ITupletNumberReader {
  struct Glyph {
    CRect box;
    char c;
  };
  static long Area(const CRect& r) { return r.IsRectEmpty() ? 0 : long(r.Width()) * r.Height(); }
  static long Overlap(const CRect& a, const CRect& b) {
    CRect i(0, 0, 0, 0);
    return i.IntersectRect(&a, &b) ? Area(i) : 0;
  }
  void GetPageCharacters(std::vector<TChar>& out) const override { out = pageChars; }
  void GetSingleDigits(std::vector<TDigit>& out) const override { out = digits; }
  void ReadRect(const CRect& r, std::vector<TChar>& out) const override {
    ++reads;
    out.clear();
    const Glyph* hit = nullptr;
    for (const Glyph& g : glyphs) {
      const long share = Overlap(g.box, r) * 100 / std::max(Area(g.box), 1L);
      if (share >= 80) {
        if (hit) return;  // two characters are no one character
        hit = &g;
      } else if (share > 20) {
        return;
      }
    }
    if (hit) out.push_back(TChar{hit->box, std::string(1, hit->c)});
  }

  std::vector<Glyph> glyphs;
  std::vector<TChar> pageChars;
  std::vector<TDigit> digits;
  mutable int reads = 0;
};

struct TupletPage : ArcPage {
  explicit TupletPage(std::initializer_list<int> tops) : ArcPage(tops) {
    page.SetTupletNumberReader(&reader);
    info.hidden517 = 1;
  }
  // A digit 8 wide and 12 high with its top-left corner at (x, y).
  CRect Digit(int x, int y, char c) {
    const CRect box(x, y, x + 8, y + 12);
    Fill(box.left, box.top, box.right, box.bottom);
    reader.glyphs.push_back({box, c});
    return box;
  }
  // A bracket line two rows thick over [x0, x1) from row y, with hooks
  // three columns wide at the ends: hookL (hookR) rows long, downwards when
  // positive, upwards when negative, none when 0.
  void Bracket(int x0, int x1, int y, int hookL, int hookR) {
    Fill(x0, y, x1, y + 2);
    auto hook = [&](int x, int len) {
      if (len > 0) Fill(x, y, x + 3, y + len + 1);
      if (len < 0) Fill(x, y + len, x + 3, y + 2);
    };
    hook(x0, hookL);
    hook(x1 - 3, hookR);
  }
  void LocalizeTuplets(bool on = true) {
    info.hidden517 = on ? 1 : 0;
    arches().Localize(&info, &descr, nullptr);
  }
  // The complete tuplets, in the list's order.
  std::vector<const CTuplet*> Complete() {
    std::vector<const CTuplet*> out;
    for (int i = 0; i < arches().GetTupletCount(); ++i)
      if (arches().GetTupletAt(i).IsComplete()) out.push_back(&arches().GetTupletAt(i));
    return out;
  }

  DrawnDigitsReader reader;
  RECOGNIZED_PAGE_INFO info;
};
