// A drawn stave (line distance 10, lines 2 thick at rows 100 to 140, from
// column 20 to 380) with sharps, flats and naturals drawn at staff levels,
// the stave's thick sticks found as the page finds them, and a stand-in
// for the library's symbol network that answers one class for every
// rectangle, so that the geometry alone decides what is found.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/TrainedNets.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

// The library with a symbol network that calls everything `answer`.
class StandInLibrary {
 public:
  explicit StandInLibrary(varnok::SymbolType answer) {
    const varnok::Environment* before = varnok::Environment::get();
    m_previous = before ? before->getResourcesDir() : std::string();
    unsigned index = 0;
    while (index + 1 < varnok::MusicalSymbolsNet::N && varnok::MusicalSymbolsNet::s_symbols[index] != int(answer))
      ++index;
    varnok::writeNet(m_folder.path(), "musicalSymbolsNet", varnok::MusicalSymbolsNet::N,
                     varnok::biasNet(varnok::MusicalSymbolsNet::N, index));
    varnok::Environment::init(m_folder.path() + "/");
    auto image = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {});
    m_facade.setSourceImage(image);
    m_facade.loadNets();
  }
  ~StandInLibrary() {
    if (!m_previous.empty()) varnok::Environment::init(m_previous);
  }
  const varnok::Varnok& facade() const { return m_facade; }

 private:
  varnok::ScopedFolder m_folder;
  std::string m_previous;
  varnok::Varnok m_facade;
};

struct KeySignaturePage : DrawnPage {
  KeySignaturePage() {
    for (int k = 0; k < 5; ++k) Fill(20, kTop + kD * k, 380, kTop + kD * k + 2);
  }
  // The row of a staff level (0 the top line, 5 pixels a level).
  static int Row(int level) { return kTop + level * kD / 2; }
  // A band of the thickness rising to the right across [x0, x1).
  void Bar(int x0, int x1, int y, int thickness) {
    for (int x = x0; x < x1; ++x) {
      const int dy = int(std::lround((x - x0) * -0.3));
      Fill(x, y + dy, x + 1, y + dy + thickness);
    }
  }
  // A sharp whose left stick is at column x: the left stick a little lower
  // than the right one, two rising bars across.
  void Sharp(int x, int level) {
    const int y = Row(level);
    Fill(x, y - 14, x + 2, y + 16);
    Fill(x + 5, y - 16, x + 7, y + 14);
    Bar(x - 2, x + 10, y - 4, 3);
    Bar(x - 2, x + 10, y + 4, 3);
  }
  // A flat whose stem is at column x, its bowl sitting on the level; the
  // stem runs from `above` rows above the level's row to `below` rows
  // below it (a flat's own stem: 2.5 line distances).
  void Flat(int x, int level, int above = 20, int below = 5) {
    const int y = Row(level);
    Fill(x, y - above, x + 2, y + below);
    const double cx = x + 2, cy = y + 0.5;
    for (int yy = y - 6; yy <= y + 6; ++yy)
      for (int xx = x + 2; xx <= x + 9; ++xx) {
        const double dx = xx + 0.5 - cx, dy = yy + 0.5 - cy;
        const double outer = dx * dx / 56.25 + dy * dy / 25, inner = dx * dx / 12.25 + dy * dy / 4.84;
        if (outer <= 1 && inner > 1) Fill(xx, yy, xx + 1, yy + 1);
      }
  }
  // A natural whose left stick is at column x: the left stick reaching up,
  // the right one down, two rising bars between them.
  void Natural(int x, int level) {
    const int y = Row(level);
    Fill(x, y - 17, x + 2, y + 6);
    Fill(x + 5, y - 6, x + 7, y + 17);
    Bar(x, x + 7, y - 5, 3);
    Bar(x, x + 7, y + 3, 3);
  }
  // Builds the run-length page and stores the stave's thick sticks as the
  // page's stick search finds them.
  void Finish() {
    Done();
    CLocStick& thick = page.m_stickThick;
    thick.SetNewStave(0);
    thick.FindSticks(CRect(20, 40, 380, 200), params(), 8);
    page.GetLocStave(0)->StoreStems(&table, page.m_stickThin, thick);
  }
};
