// The key-signature searches on a drawn stave: each pattern found at its
// clef's positions, the rules that refuse a run, the library's word, the
// capacity of the candidate tables and the resolution of naturals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "recognition/recognizers/FlatSignatureRecognizer.h"
#include "recognition/recognizers/NaturalSignatureRecognizer.h"
#include "recognition/recognizers/SharpSignatureRecognizer.h"
#include "recognition/recognizers/tests/KeySignaturePage.h"

namespace {

enum SearchKind { TrebleSharps, BassSharps, CClefSharps, TrebleFlats, BassFlats, TenorFlats, AltoFlats, SopranoFlats, Naturals };

std::unique_ptr<KeySignatureRecognizer> Make(SearchKind s, CLocPage& page) {
  switch (s) {
    case TrebleSharps: return std::make_unique<TrebleSharpSignatureRecognizer>(page);
    case BassSharps: return std::make_unique<BassSharpSignatureRecognizer>(page);
    case CClefSharps: return std::make_unique<CClefSharpSignatureRecognizer>(page);
    case TrebleFlats: return std::make_unique<TrebleFlatSignatureRecognizer>(page);
    case BassFlats: return std::make_unique<FlatSignatureRecognizer>(page, KeySignature::Bass);
    case TenorFlats: return std::make_unique<FlatSignatureRecognizer>(page, KeySignature::Tenor);
    case AltoFlats: return std::make_unique<FlatSignatureRecognizer>(page, KeySignature::Alto);
    case SopranoFlats: return std::make_unique<FlatSignatureRecognizer>(page, KeySignature::Soprano);
    case Naturals: return std::make_unique<NaturalSignatureRecognizer>(page);
  }
  return nullptr;
}

varnok::SymbolType AnswerFor(SearchKind s) {
  return s == TrebleFlats || s == BassFlats || s == TenorFlats || s == AltoFlats || s == SopranoFlats ? varnok::AccFlat
         : s == Naturals                                                                         ? varnok::AccNatural
                                                                                                 : varnok::AccSharp;
}

struct Drawn {
  char kind;  // 's' sharp, 'f' flat, 'n' natural, 't' a lone stroke
  int x, level;
  int above = 20, below = 5;  // a flat's stem or the stroke about the level's row
};

void Draw(KeySignaturePage& p, const std::vector<Drawn>& symbols) {
  for (const Drawn& s : symbols) {
    if (s.kind == 's') p.Sharp(s.x, s.level);
    else if (s.kind == 'f') p.Flat(s.x, s.level, s.above, s.below);
    else if (s.kind == 't') p.Fill(s.x, p.Row(s.level) - s.above, s.x + 2, p.Row(s.level) + s.below);
    else p.Natural(s.x, s.level);
  }
  p.Finish();
}

// The candidates of one search over the drawn page, with the stand-in
// library answering the search's own symbol.
std::vector<KeySignature> Find(SearchKind s, const std::vector<Drawn>& symbols) {
  KeySignaturePage p;
  Draw(p, symbols);
  StandInLibrary library(AnswerFor(s));
  p.page.SetVarnok(&library.facade());
  std::vector<KeySignature> table(KeySignatureRecognizer::kMaxCandidates);
  const int n = Make(s, p.page)->Recognize(table.data());
  table.resize(size_t(n));
  return table;
}

// n sharps, flats or naturals at the levels, 12 columns apart from x = 60.
std::vector<Drawn> Key(char kind, std::initializer_list<int> levels, int spacing = 12, int x = 60) {
  std::vector<Drawn> out;
  for (int l : levels) {
    out.push_back({kind, x, l});
    x += spacing;
  }
  return out;
}

std::string Describe(const std::vector<KeySignature>& found) {
  std::string s;
  for (const KeySignature& k : found) {
    s += "[clef " + std::to_string(k.clef) + " kind " + std::to_string(k.kind) + ":";
    for (int i = 0; i < k.count; ++i) s += " " + k.rects[i].toString();
    s += "] ";
  }
  return s;
}

TEST(KeySignatureSearch, EachPatternAtItsClefsPositions) {
  struct Case {
    const char* what;
    SearchKind search;
    std::vector<Drawn> drawn;
    int count;  // accidentals of the one candidate expected
    KeySignature::CLEF clef;
    KeySignature::KIND kind;
  };
  const Case cases[] = {
      {"treble clef, three sharps", TrebleSharps, Key('s', {0, 3, -1}), 3, KeySignature::Treble, KeySignature::Sharps},
      {"treble clef, seven sharps", TrebleSharps, Key('s', {0, 3, -1, 2, 5, 1, 4}), 7, KeySignature::Treble,
       KeySignature::Sharps},
      {"bass clef, four sharps", BassSharps, Key('s', {2, 5, 1, 4}), 4, KeySignature::Bass, KeySignature::Sharps},
      {"bass clef, seven sharps", BassSharps, Key('s', {2, 5, 1, 4, 7, 3, 6}), 7, KeySignature::Bass,
       KeySignature::Sharps},
      {"alto clef, three sharps", CClefSharps, Key('s', {1, 4, 0}), 3, KeySignature::Tenor, KeySignature::Sharps},
      {"tenor clef, five sharps", CClefSharps, Key('s', {6, 2, 5, 1, 4}), 5, KeySignature::Tenor,
       KeySignature::Sharps},
      {"treble clef, four flats", TrebleFlats, Key('f', {4, 1, 5, 2}), 4, KeySignature::Treble, KeySignature::Flats},
      {"bass clef, three flats", BassFlats, Key('f', {6, 3, 7}), 3, KeySignature::Bass, KeySignature::Flats},
      {"bass clef, seven flats", BassFlats, Key('f', {6, 3, 7, 4, 8, 5, 9}), 7, KeySignature::Bass,
       KeySignature::Flats},
      {"alto clef, two flats", AltoFlats, Key('f', {5, 2}), 2, KeySignature::Alto, KeySignature::Flats},
      // The second flat a fifth below the first: the stems share half a
      // line distance of rows, the least of any key.
      {"soprano clef, two flats", SopranoFlats, Key('f', {2, 6}), 2, KeySignature::Soprano, KeySignature::Flats},
      {"tenor clef, four flats", TenorFlats, Key('f', {3, 0, 4, 1}), 4, KeySignature::Tenor, KeySignature::Flats},
      {"naturals of three treble sharps", Naturals, Key('n', {0, 3, -1}), 3, KeySignature::Treble,
       KeySignature::Naturals},
      {"naturals of three bass flats", Naturals, Key('n', {6, 3, 7}), 3, KeySignature::Treble,
       KeySignature::Naturals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<KeySignature> found = Find(c.search, c.drawn);
    ASSERT_FALSE(found.empty());
    // The whole key is one candidate; a C-clef pattern may also find a run
    // of its tail, which lies inside it (the manager drops such runs).
    size_t best = 0;
    for (size_t i = 0; i < found.size(); ++i)
      if (found[i].count > found[best].count) best = i;
    const KeySignature& k = found[best];
    for (const KeySignature& other : found) {
      const varnok::Rect u = k.getUnionRect(), o = other.getUnionRect();
      EXPECT_TRUE(u.x <= o.x && o.right() <= u.right()) << Describe(found);
    }
    EXPECT_EQ(k.stave, 0);
    EXPECT_EQ(k.clef, c.clef);
    EXPECT_EQ(k.kind, c.kind);
    ASSERT_EQ(k.count, c.count) << Describe(found);
    for (int i = 0; i < k.count; ++i) {
      // Each rectangle holds its symbol's columns, left to right.
      const Drawn& d = c.drawn[size_t(i)];
      EXPECT_LE(k.rects[i].x, d.x) << i;
      EXPECT_GE(k.rects[i].right(), d.x + 6) << i;
      if (i > 0) {
        EXPECT_GT(k.rects[i].x, k.rects[i - 1].x);
      }
    }
  }
}

TEST(KeySignatureSearch, RunsThatAreNoKeyAndKeysInARow) {
  auto join = [](std::vector<Drawn> a, const std::vector<Drawn>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    SearchKind search;
    std::vector<Drawn> drawn;
    std::vector<int> counts;  // accidentals of each candidate, left to right
  };
  const Case cases[] = {
      {"one sharp is no key", TrebleSharps, Key('s', {0}), {}},
      {"one flat is no key", BassFlats, Key('f', {6}), {}},
      // The bass clef's first two flats (the line distance is 10 rows): a
      // flat's stem (rows 110 to 141) and a stroke 24 rows tall (92 to
      // 115) where the second flat's stem stands, sharing 6 rows, are a
      // key; the first stem cut short at row 116, the two meet end to end
      // like the pieces of a clef's broken stroke; and a second stroke of
      // 19 rows (97 to 115, a flag's curve) is no flat's stem.
      {"a flat and a stem beside it", BassFlats, {{'f', 60, 6, 20, 10}, {'t', 72, 3, 23, 1}}, {2}},
      {"a stroke broken in two", BassFlats, {{'f', 60, 6, 14, 10}, {'t', 72, 3, 23, 1}}, {}},
      {"a flat and a short stroke", BassFlats, {{'f', 60, 6, 20, 10}, {'t', 72, 3, 18, 1}}, {}},
      {"one natural is no key", Naturals, Key('n', {4}), {}},
      {"second sharp too close (7 columns)", TrebleSharps, Key('s', {0, 3}, 7), {}},
      {"second sharp too far (17 columns)", TrebleSharps, Key('s', {0, 3}, 17), {}},
      {"second sharp at the nearest distance (8 columns)", TrebleSharps, Key('s', {0, 3}, 8), {2}},
      {"second sharp at the farthest distance (15 columns)", TrebleSharps, Key('s', {0, 3}, 15), {2}},
      {"a third sharp far after the second ends the key at two", TrebleSharps,
       join(Key('s', {0, 3}, 12, 60), Key('s', {-1}, 12, 90)), {2}},
      {"a third sharp just short of that distance belongs to the key", TrebleSharps,
       join(Key('s', {0, 3}, 12, 60), Key('s', {-1}, 12, 89)), {3}},
      {"flats at sharps' places", TrebleFlats, Key('f', {0, 3, -1}), {}},
      {"two treble keys on one stave", TrebleSharps, join(Key('s', {0, 3}, 12, 60), Key('s', {0, 3, -1}, 12, 200)),
       {2, 3}},
      {"two bass keys of flats on one stave", BassFlats, join(Key('f', {6, 3}, 12, 60), Key('f', {6, 3, 7}, 12, 200)),
       {2, 3}},
      {"two treble keys of flats on one stave", TrebleFlats,
       join(Key('f', {4, 1}, 12, 60), Key('f', {4, 1, 5}, 12, 200)), {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<KeySignature> found = Find(c.search, c.drawn);
    std::vector<int> counts;
    for (const KeySignature& k : found) counts.push_back(k.count);
    EXPECT_EQ(counts, c.counts) << Describe(found);
  }
}

TEST(KeySignatureSearch, AnEmptyStaveHasNoKeyForAnySearch) {
  for (SearchKind s : {TrebleSharps, BassSharps, CClefSharps, TrebleFlats, BassFlats, TenorFlats, AltoFlats,
                       SopranoFlats, Naturals}) {
    SCOPED_TRACE(int(s));
    EXPECT_TRUE(Find(s, {}).empty());
  }
}

TEST(KeySignatureSearch, TheLibraryConfirmsEveryAccidental) {
  KeySignaturePage p;
  Draw(p, Key('s', {0, 3, -1}));
  std::vector<KeySignature> table(KeySignatureRecognizer::kMaxCandidates);
  EXPECT_EQ(TrebleSharpSignatureRecognizer(p.page).Recognize(table.data()), 0) << "no library";
  {
    StandInLibrary naturals(varnok::AccNatural);
    p.page.SetVarnok(&naturals.facade());
    EXPECT_EQ(TrebleSharpSignatureRecognizer(p.page).Recognize(table.data()), 0) << "the library sees naturals";
  }
  StandInLibrary sharps(varnok::AccSharp);
  p.page.SetVarnok(&sharps.facade());
  EXPECT_EQ(TrebleSharpSignatureRecognizer(p.page).Recognize(table.data()), 1);
  p.page.SetVarnok(nullptr);
}

// Three keys of two accidentals on one stave searched into a table that holds
// two: every search stops when its table is full (the sanitizer sees any
// write past it).
TEST(KeySignatureSearch, EverySearchStopsAtTheTablesCapacity) {
  struct Case {
    const char* what;
    SearchKind search;
    char kind;
    std::initializer_list<int> levels;
  };
  const Case cases[] = {
      {"treble sharps", TrebleSharps, 's', {0, 3}},
      {"C-clef sharps", CClefSharps, 's', {1, 4}},
      {"flats of the alto clef (the base search)", AltoFlats, 'f', {5, 2}},
      {"treble flats", TrebleFlats, 'f', {4, 1}},
      {"naturals", Naturals, 'n', {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeySignaturePage p;
    std::vector<Drawn> drawn;
    for (int x : {60, 160, 260})
      for (const Drawn& d : Key(c.kind, c.levels, 12, x)) drawn.push_back(d);
    Draw(p, drawn);
    StandInLibrary library(AnswerFor(c.search));
    p.page.SetVarnok(&library.facade());
    std::vector<KeySignature> all(KeySignatureRecognizer::kMaxCandidates);
    ASSERT_GE(Make(c.search, p.page)->Recognize(all.data()), 3);
    std::vector<KeySignature> two(2);
    EXPECT_EQ(Make(c.search, p.page)->Recognize(two.data(), 2), 2);
    EXPECT_EQ(two[1].rects[0], all[1].rects[0]);
    p.page.SetVarnok(nullptr);
  }
}

TEST(KeySignatureSearch, OverlappingNaturalsKeepTheLongerRun) {
  auto naturals = [](int x, int count) {
    KeySignature k(0, KeySignature::Treble, KeySignature::Naturals, 0);
    for (int i = 0; i < count; ++i) k.rects[k.count++] = varnok::Rect(x + 12 * i, 90, 10, 30);
    return k;
  };
  struct Case {
    const char* what;
    std::vector<KeySignature> candidates;
    std::vector<int> kept;  // the first rectangle's x of each kept candidate
  };
  const Case cases[] = {
      {"the later one has more", {naturals(60, 2), naturals(60, 3)}, {60}},
      {"the first one has more", {naturals(60, 3), naturals(72, 2)}, {60}},
      {"equal counts: the first found stays", {naturals(72, 2), naturals(60, 2)}, {72}},
      {"a removed first one is replaced and compared again",
       {naturals(60, 2), naturals(60, 4), naturals(84, 3)}, {60}},
      {"side by side", {naturals(60, 2), naturals(84, 2)}, {60, 84}},
      {"touching columns do not overlap", {naturals(60, 2), naturals(82, 2)}, {60, 82}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeySignature> table = c.candidates;
    const int n = NaturalSignatureRecognizer::ResolveConflicts(table.data(), 0, int(table.size()));
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) kept.push_back(table[size_t(i)].rects[0].x);
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(KeySignatureSearch, TheTwoSticksOfASharpInARectangle) {
  KeySignaturePage p;
  Draw(p, {{'s', 60, 4}, {'s', 200, 4}, {'s', 212, 1}});
  TrebleSharpSignatureRecognizer r(p.page);
  const CLocStave& stave = *p.page.GetLocStave(0);
  const int top = KeySignaturePage::Row(4) - 16;
  struct Case {
    const char* what;
    varnok::Rect area;
    bool found;
    int a, b;  // the sticks' columns
  };
  const Case cases[] = {
      {"one sharp", varnok::Rect(55, top, 15, 32), true, 60, 65},
      {"paper and staff lines only", varnok::Rect(120, top, 15, 32), false, 0, 0},
      {"two sharps: four sticks", varnok::Rect(195, top - 15, 30, 47), false, 0, 0},
      {"wider than 1000 columns", varnok::Rect(0, top, 1001, 32), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StickPair sticks;
    ASSERT_EQ(r.FindSharpSticks(c.area, stave, sticks), c.found);
    if (!c.found) continue;
    EXPECT_EQ(sticks.a, varnok::Rect(c.a, c.area.y, 2, c.area.height));
    EXPECT_EQ(sticks.b, varnok::Rect(c.b, c.area.y, 2, c.area.height));
  }
}

}  // namespace
