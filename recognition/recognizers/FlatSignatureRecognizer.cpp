/*
 * Finds flat key signatures on a stave by testing its thick sticks as possible flat stems and then
 * confirming a box around each stem as a flat symbol. For bass, tenor, alto and soprano clefs the
 * tests come from text tables parsed at construction; the treble clef has its tests in code. A
 * signature starts with two flats found together, and further flats are searched one at a time,
 * each placed by the two before it. The stems found are kept in m_stems, which the treble search
 * reads back, so flats must be found in order.
 */
#include "recognition/recognizers/FlatSignatureRecognizer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "recognition/localizers/CLocStave.h"

// Tests beyond the tenth are dropped without notice, so a longer table line would lose its last
// ones.
void FlatSignatureRecognizer::Section::InsertLevel(int level, unsigned char test, bool expected) {
  if (count >= 10) return;
  levels[count++] = SectionLevel{level, test, expected};
}

void FlatSignatureRecognizer::Section::InsertConditionalLevel(int level, unsigned char test, bool expected) {
  if (conditionalCount >= 11) return;
  conditional[conditionalCount++] = SectionLevel{level, test, expected};
}

namespace {
// The sections of the four clefs, one line per flat: T touches the centre
// of the level, S meets its space, + and - the expected answer; the tests
// in brackets apply only to a stem more than a flat width right of the
// previous flat. The bass clef's seventh flat (F) stands in the space below
// the stave.
const char* const kBass[7] = {"S-1- T1- S3+ S5+ S7+ S9-", "T-2- T3+ [T5- S7-]", "T1- T9-", "S1+ S9- [S7-]",
                              "T1- [S3-]", "T-1- [T7-]", "T3- S9+"};
// The first entry reads: the stick must not touch the centre of level -2, must meet the spaces of
// levels 1 and 3, and must not touch the centre of level 5.
const char* const kTenor[7] = {"T-2- S1+ S3+ T5-",          "S-1+ S1+ T5- [S3-]", "S1+ S3+ S5+ S7- [S-1-]",
                               "S-1+ S1+ S7- [S5-]",        "S3+ S5+ S9- [T1-]",  "S1+ S3+ [S5-]",
                               "S5+ S7+ S9-"};
const char* const kAlto[7] = {"S-1- S3+ S5+ T7-",         "S-1+ S1+ S3+ S7- [S5-]", "S-1- S3+ S5+ S7+ S9- [S1-]",
                              "S-3- S1+ S3+ S7- [T5-]",   "T1- S5+ S7+ T9- [T3-]",  "S1+ S3+ S5+ S9- [S7-]",
                              "S5+ S7+ S9-"};
const char* const kSoprano[7] = {"T-3- S-1+ S1+ S3+ S5-",  "S-1- S3+ S5+ S7+ S9- [T1-]", "T-2- S1+ S3+ T8- [T6-]",
                                 "T1- S5+ S7+ T9-",        "T-1- S3+ S5+",               "S7+ S9+",
                                 "S7+ S9+"};

// Turns one table line into tests; in "T-2-" strtol reads -2 and leaves the last sign as the
// answer. That sign must follow each number, because p steps over it unseen. A closing bracket
// does not end the conditional part, so bracketed tests must stand last.
void Parse(const char* text, FlatSignatureRecognizer::Section& section) {
  bool conditional = false;
  for (const char* p = text; *p;) {
    if (*p == ' ' || *p == ']') {
      ++p;
      continue;
    }
    if (*p == '[') {
      conditional = true;
      ++p;
      continue;
    }
    const unsigned char test = *p == 'T' ? FlatSignatureRecognizer::kTouches : FlatSignatureRecognizer::kSpace;
    char* after = nullptr;
    const int level = int(std::strtol(p + 1, &after, 10));
    const bool expected = *after == '+';
    p = after + 1;
    if (conditional) section.InsertConditionalLevel(level, test, expected);
    else section.InsertLevel(level, test, expected);
  }
}
}  // namespace

FlatSignatureRecognizer::FlatSignatureRecognizer(CLocPage& page, KeySignature::CLEF clef)
    : KeySignatureRecognizer(page), m_clef(clef) {
  FillSections();
  KeySignature::FillPositionLevels(KeySignature::Flats, clef, m_levels);
  for (varnok::Rect& r : m_stems) r = varnok::Rect(0, 0, 0, 0);
}

// Parse appends to the sections, so a second call would double the tests. A clef without a table
// adds none.
void FlatSignatureRecognizer::FillSections() {
  const char* const* table = m_clef == KeySignature::Bass      ? kBass
                             : m_clef == KeySignature::Tenor   ? kTenor
                             : m_clef == KeySignature::Alto    ? kAlto
                             : m_clef == KeySignature::Soprano ? kSoprano
                                                               : nullptr;
  if (!table) return;
  for (int k = 0; k < KeySignature::kMaxRects; ++k) Parse(table[k], m_sections[k]);
}

void FlatSignatureRecognizer::InitKeySignatureStruct(KeySignature& entry) {
  entry.clef = m_clef;
  entry.kind = KeySignature::Flats;
  entry.count = 2;
  entry.reserved = 0;
}

// Callers break at the first stick past their range, which is right only while this list runs from
// left to right.
std::vector<varnok::Rect> FlatSignatureRecognizer::SticksByColumn(const CLocStave& stave) {
  // Stored right to left: the last stored is the leftmost.
  std::vector<varnok::Rect> sticks;
  for (int i = stave.GetThickStickCount() - 1; i >= 0; --i) sticks.push_back(stave.GetThickStick(i));
  return sticks;
}

bool FlatSignatureRecognizer::Passes(const CLocStave& stave, const SectionLevel& test, const varnok::Rect& stick) const {
  const bool answer =
      test.test == kTouches ? TouchesLevelCenter(stave, stick, test.level) : IntersectsSpace(stave, stick, test.level);
  return answer == test.expected;
}

// Returns the leftmost stick strictly between from and end that is tall enough, shares enough rows
// with the given rectangle and passes the section's tests. A null or empty rows switches the
// overlap test off. An empty rectangle means none was found.
varnok::Rect FlatSignatureRecognizer::FindPotencialFlat(const CLocStave& stave, int from, int end,
                                                        const Section& section, const varnok::Rect* previous,
                                                        const varnok::Rect* rows, int shared, int tall) const {
  const int fw = GetFlatWidth(stave);
  for (const varnok::Rect& stick : SticksByColumn(stave)) {
    if (stick.x <= from) continue;
    if (stick.x >= end) break;
    if (stick.height < tall) continue;
    if (rows && rows->height > 0 && rows->width > 0 && stick.verticalIntersection(*rows) < std::max(shared, 1))
      continue;
    bool ok = true;
    // Without a previous flat the conditional tests apply as well. With a flat width of 18 and the
    // previous flat at 100, a stick at 118 is spared them and one at 119 is not.
    if (!previous || stick.x > previous->x + fw)
      for (int e = 0; e < section.conditionalCount && ok; ++e) ok = Passes(stave, section.conditional[e], stick);
    for (int e = 0; e < section.count && ok; ++e) ok = Passes(stave, section.levels[e], stick);
    if (ok) return stick;
  }
  return varnok::Rect(0, 0, 0, 0);
}

// Asks, on even levels only, for ink to the right of the stem just above the level's row, where
// the flat's bowl should be. One strip two columns wide with enough ink will do: for d = 20 it
// needs 14 black pixels over about 13 rows.
bool FlatSignatureRecognizer::RecognizeFlatAdditionalTest(const CLocStave& stave, int level,
                                                          const varnok::Rect& candidate,
                                                          const varnok::Rect& stem) const {
  if (level % 2 != 0) return true;
  const int d = LineDistance(stave);
  const int t = (2 * d + 1) / 3;
  const int y = Row(Cut(stave, (2 * candidate.x + candidate.width - 1) / 2), level);
  const int need = 2 * ((d + 1) / 3);
  for (int x = std::max(stem.x + stem.width + 1, candidate.x + (candidate.width + 1) / 3);
       x <= candidate.x + candidate.width - 2; ++x) {
    const int ink = Ink(stave, x, 2, y - t, y);
    if (ink == 0) continue;
    if (ink >= need) return true;
  }
  return false;
}

// Tries boxes from four levels above the flat's level to just short of two below it, starting at
// the stem or 3 columns left of it. Odd levels also get boxes ending one level below. The first
// box accepted wins, so the order matters.
varnok::Rect FlatSignatureRecognizer::RecognizeFlat(const CLocStave& stave, int level, const varnok::Rect& stem,
                                                    bool first) const {
  const StaveVCut cut = Cut(stave, (2 * stem.x + stem.width - 1) / 2);
  const int top = Row(cut, level - 4), fw = GetFlatWidth(stave);
  varnok::Rect candidates[4];
  int count = 0;
  const int h = Row(cut, level + 2) - top - 4;
  candidates[count++] = varnok::Rect(stem.x, top, fw, h);
  candidates[count++] = varnok::Rect(stem.x - 3, top, fw, h);
  if (level % 2 != 0) {
    const int h2 = Row(cut, level + 1) - top + 1;
    candidates[count++] = varnok::Rect(stem.x, top, fw, h2);
    candidates[count++] = varnok::Rect(stem.x - 3, top, fw, h2);
  }
  // With first set, a later stick that crosses the box and reaches below it rejects the box. This
  // suits a flat whose successor stands higher, as after levels 4, 5 and 6 in the treble clef;
  // where the next flat stands lower, its stem may rightly reach further down.
  const std::vector<varnok::Rect> sticks = first ? SticksByColumn(stave) : std::vector<varnok::Rect>();
  for (int i = 0; i < count; ++i) {
    const varnok::Rect& c = candidates[i];
    if (c.height <= 0 || !RecognizeFlatAdditionalTest(stave, level, c, stem) || !IsSymbol(c, varnok::AccFlat))
      continue;
    bool accepted = true;
    for (const varnok::Rect& stick : sticks) {
      if (stick.x <= stem.x) continue;
      if (!stick.intersects(c)) break;
      if (stick.bottom() > c.bottom()) {
        accepted = false;
        break;
      }
    }
    if (accepted) return c;
  }
  return varnok::Rect(0, 0, 0, 0);
}

// Returns 0 with both flats and their stems stored, or -1 with nothing stored. Each first stem is
// paired with only one second stem; if either flat fails, the search moves on to the next first
// stem.
int FlatSignatureRecognizer::FindFirstTwoAccidentals(CLocStave& stave, int x, KeySignature& entry) {
  const StaveDescr* descr = stave.GetParams().GetStaveDescr();
  const int d = LineDistance(stave);
  const int end = descr->w[StaveDescr::kRightX] - 10;
  // A key's first two flats start it: their stems are a flat's, some two
  // and a half spaces tall (two at the least), and as the second flat of
  // every key stands a fourth above the first or a fifth below it (three or
  // four levels) the two stems stand side by side over half a space of rows
  // or more: the second shares at least a quarter of a space with the
  // first. The pieces of a stroke broken in two (a clef's) meet end to end,
  // and the short curve of a flag is no flat's stem.
  const int tall = 2 * d, shared = (d + 3) / 4;
  for (int from = x; from < end;) {
    const varnok::Rect stem1 = FindPotencialFlat(stave, from, end, m_sections[0], nullptr, nullptr, 1, tall);
    if (stem1.width <= 0) return -1;
    const int from2 = stem1.x + stem1.width + 1;
    const varnok::Rect stem2 =
        FindPotencialFlat(stave, from2, from2 + 2 * d, m_sections[1], &stem1, &stem1, shared, tall);
    if (stem2.width > 0) {
      const varnok::Rect flat1 = RecognizeFlat(stave, m_levels[0], stem1, true);
      const varnok::Rect flat2 =
          flat1.width > 0 ? RecognizeFlat(stave, m_levels[1], stem2, false) : varnok::Rect(0, 0, 0, 0);
      if (flat2.width > 0) {
        entry.rects[0] = flat1;
        entry.rects[1] = flat2;
        entry.count = 2;
        m_stems[0] = stem1;
        m_stems[1] = stem2;
        return 0;
      }
    }
    from = stem1.x + 1;
  }
  return -1;
}

// Needs k of at least 2, as it reads the two flats before: the last one sets the search range of
// two line distances, the one before it the rows the stem must share.
varnok::Rect FlatSignatureRecognizer::FindFlat(const CLocStave& stave, const KeySignature& entry, int k) {
  const int end = entry.rects[k - 1].x + 2 * LineDistance(stave);
  for (int from = entry.rects[k - 1].x; from < end;) {
    const varnok::Rect stem =
        FindPotencialFlat(stave, from, end, m_sections[k], &entry.rects[k - 1], &entry.rects[k - 2]);
    if (stem.width <= 0) break;
    const varnok::Rect flat = RecognizeFlat(stave, m_levels[k], stem, k % 2 == 0);
    if (flat.width > 0) {
      m_stems[k] = stem;
      return flat;
    }
    from = stem.x + 1;
  }
  return varnok::Rect(0, 0, 0, 0);
}

// Expects the first two flats in place with count at 2, so that k and count stay in step. The
// first flat missing ends the key, since a signature has no gaps.
void FlatSignatureRecognizer::FindRemainingAccidentals(CLocStave& stave, KeySignature& entry) {
  for (int k = 2; k < KeySignature::kMaxRects; ++k) {
    const varnok::Rect flat = FindFlat(stave, entry, k);
    if (flat.width <= 0) return;
    entry.rects[entry.count++] = flat;
  }
}

// Treble clef.

int TrebleFlatSignatureRecognizer::FindInStave(CLocStave& stave, KeySignature* table, int n) {
  // Tries each stick as the stem of the first flat and appends signatures after the n already in
  // the table, up to m_capacity. A lone flat is not recorded, because an entry needs a second one.
  const int d = LineDistance(stave), fw = GetFlatWidth(stave);
  const std::vector<varnok::Rect> sticks = SticksByColumn(stave);
  for (size_t i = 0; i < sticks.size() && n < m_capacity; ++i) {
    const varnok::Rect& s1 = sticks[i];
    if (IntersectsSpace(stave, s1, -1) || !IntersectsSpace(stave, s1, 1) || !IntersectsSpace(stave, s1, 3) ||
        !IntersectsSpace(stave, s1, 5) || IntersectsSpace(stave, s1, 7))
      continue;
    KeySignature entry(stave.GetIndex(), KeySignature::Treble, KeySignature::Flats, 0);
    int second = -1;
    for (size_t j = i + 1; j < sticks.size() && second < 0; ++j) {
      const varnok::Rect& st = sticks[j];
      if (st.x >= s1.x + 2 * d || st.right() <= s1.x) break;
      const bool skipped = st.x > s1.x + fw && (TouchesLevelCenter(stave, st, 3) || IntersectsSpace(stave, st, 5));
      if (!skipped && IntersectsSpace(stave, st, -1) && IntersectsSpace(stave, st, 1) &&
          !IntersectsSpace(stave, st, 7)) {
        const varnok::Rect f1 = RecognizeFlat(stave, 4, s1, true);
        const varnok::Rect f2 = f1.width > 0 ? RecognizeFlat(stave, 1, st, false) : varnok::Rect(0, 0, 0, 0);
        if (f2.width > 0) {
          entry.rects[0] = f1;
          entry.rects[1] = f2;
          entry.count = 2;
          m_stems[0] = s1;
          m_stems[1] = st;
          second = int(j);
          break;
        }
      }
      // A stick sharing rows with the first stem ends the search even if it failed; only sticks
      // wholly above or below that stem are passed over.
      if (st.verticalIntersection(s1) > 0) break;
    }
    if (second < 0) continue;
    // previous is the index of the last stem in sticks. A -1 stops the chain, but the flats found
    // so far are still stored.
    int previous = FindFlat3(stave, sticks, second, entry);
    if (previous >= 0) previous = FindFlat4(stave, sticks, previous, entry);
    if (previous >= 0) previous = FindFlat5(stave, sticks, previous, entry);
    if (previous >= 0) previous = FindFlat6(stave, sticks, previous, entry);
    if (previous >= 0) FindFlat7(stave, sticks, previous, entry);
    table[n++] = entry;
  }
  return n;
}

// Flats are counted from one in these names and from zero in FindTrebleFlat, so the third flat is
// k = 2.
int TrebleFlatSignatureRecognizer::FindFlat3(const CLocStave& stave, const Sticks& sticks, int previous,
                                             KeySignature& entry) {
  return FindTrebleFlat(stave, sticks, previous, 2, entry);
}

int TrebleFlatSignatureRecognizer::FindFlat4(const CLocStave& stave, const Sticks& sticks, int previous,
                                             KeySignature& entry) {
  return FindTrebleFlat(stave, sticks, previous, 3, entry);
}

int TrebleFlatSignatureRecognizer::FindFlat5(const CLocStave& stave, const Sticks& sticks, int previous,
                                             KeySignature& entry) {
  return FindTrebleFlat(stave, sticks, previous, 4, entry);
}

int TrebleFlatSignatureRecognizer::FindFlat6(const CLocStave& stave, const Sticks& sticks, int previous,
                                             KeySignature& entry) {
  return FindTrebleFlat(stave, sticks, previous, 5, entry);
}

int TrebleFlatSignatureRecognizer::FindFlat7(const CLocStave& stave, const Sticks& sticks, int previous,
                                             KeySignature& entry) {
  return FindTrebleFlat(stave, sticks, previous, 6, entry);
}

int TrebleFlatSignatureRecognizer::FindTrebleFlat(const CLocStave& stave, const Sticks& sticks, int previous, int k,
                                                  KeySignature& entry) {
  // Levels grow downwards, so the flats go up three levels and down four in turn: 4, 1, 5, 2. Each
  // flat is thus one level below the one two before it, which is why their stems must share rows.
  static const int kLevels[KeySignature::kMaxRects] = {4, 1, 5, 2, 6, 3, 7};
  const int d = LineDistance(stave), fw = GetFlatWidth(stave);
  const varnok::Rect& last = m_stems[k - 1];
  for (size_t j = size_t(previous) + 1; j < sticks.size(); ++j) {
    const varnok::Rect& st = sticks[j];
    if (st.x >= last.x + 2 * d || st.right() <= last.x) return -1;
    if (st.verticalIntersection(m_stems[k - 2]) <= 0) continue;
    const bool far = st.x > last.x + fw;
    bool skip = false, required = false;
    // skip holds tests for a stem more than a flat width from the last one, required those for any
    // stem. For k = 3 the stick must meet the space of level -1 and miss that of 7, and if far
    // also miss that of 5. The default case serves k = 6.
    switch (k) {
      case 2:
        required = !TouchesLevelCenter(stave, st, -1) && !TouchesLevelCenter(stave, st, 7);
        break;
      case 3:
        skip = far && IntersectsSpace(stave, st, 5);
        required = IntersectsSpace(stave, st, -1) && !IntersectsSpace(stave, st, 7);
        break;
      case 4:
        skip = far && IntersectsSpace(stave, st, 1);
        required = !TouchesLevelCenter(stave, st, -1) && !TouchesLevelCenter(stave, st, 9);
        break;
      case 5:
        skip = far && TouchesLevelCenter(stave, st, 5);
        required = !TouchesLevelCenter(stave, st, 9);
        break;
      default:
        required = !IntersectsSpace(stave, st, 1) && !TouchesLevelCenter(stave, st, 9);
        break;
    }
    if (skip || !required) continue;
    const varnok::Rect flat = RecognizeFlat(stave, kLevels[k], st, k % 2 == 0);
    if (flat.width <= 0) continue;
    // count equals k here, because the chain stops at the first flat not found.
    entry.rects[entry.count++] = flat;
    m_stems[k] = st;
    return int(j);
  }
  return -1;
}
