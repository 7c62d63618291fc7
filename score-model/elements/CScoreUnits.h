// The number spaces of the score model and the conversions between them:
// note values (QVF_DURATION codes with dots), musical time in time units,
// logical horizontal positions inside a measure, and pitchEx vertical
// positions on a staff. The classes that store these values (duration chunks,
// measures, measure chunks) compute with the functions here.
#pragma once

#include <vector>

// Note values: each code halves the previous one.
enum QVF_DURATION {
  QVF_BREVE = 1,
  QVF_WHOLE = 2,
  QVF_HALF = 3,
  QVF_QUARTER = 4,
  QVF_EIGHTH = 5,
  QVF_SIXTEENTH = 6,
  QVF_THIRTY_SECOND = 7,
  QVF_SIXTY_FOURTH = 8,
  QVF_HUNDRED_TWENTY_EIGHTH = 9,
};

// Time units: a whole note is 2^13 x 21, so that triplet and septuplet
// divisions of every value down to code 9 come out exact.
const int QVF_TIME_BREVE = 344064;
const int QVF_TIME_WHOLE = 172032;
const int QVF_TIME_QUARTER = 43008;

// Logical positions run from 0 at the start of a measure's inside area to
// 32768 at its end, whatever its printed width.
const int QVF_LOGICAL_WIDTH = 32768;

// pitchEx: bits 0-7 a fraction of a staff step upward, bits 8-23 the staff
// step (0x8000 the bottom line of a five-line staff, one step per line and
// per space), bits 24-29 the staff the position refers to.
const int PITCHEX_FRACTION_MASK = 0x000000FF;
const int PITCHEX_STEP_MASK = 0x00FFFF00;
const int PITCHEX_REFERENCE_MASK = 0x2F000000;
const int PITCHEX_OWN_STAFF = 0x08000000;
const int PITCHEX_STAFF_BELOW = 0x01000000;
const int PITCHEX_STAFF_ABOVE = 0x20000000;
const int PITCHEX_UNITS_PER_STEP = 256;
const int PITCHEX_BOTTOM_LINE_STEP = 0x8000;
const int PITCHEX_MIDDLE_LINE_STEP = 0x8004;
const int PITCHEX_TOP_LINE_STEP = 0x8008;
// Own staff, four steps above the top line: where a new free-standing symbol
// (dynamic mark, expression, fingering, breath mark, tempo, chord symbol) goes.
const int PITCHEX_FREE_SYMBOL_DEFAULT = 0x08800C00;

// One tuplet a duration belongs to: `actual` notes in the time of `normal`.
struct CTupletRatio {
  int actual;
  int normal;
};

class CScoreUnits {
 public:
  // Durations.

  // The length of a note value with its dots: 344064 >> (code - 1), each dot
  // adding half of the previous addition. Codes outside 1..32 have no length.
  static int GetLogTimeDur(QVF_DURATION code, int dots);
  // The sounding length of a duration chunk: the note value scaled by every
  // tuplet in order (integer division after each), halved in a two-note
  // tremolo; a grace note lasts a third of that. Unless `nominal`, a non-grace
  // chunk loses the time lent to following grace notes and its vertical
  // event's grace offset. A tuplet with no actual count scales nothing.
  static int GetSoundingTimeDur(QVF_DURATION code, int dots,
                                const std::vector<CTupletRatio>& tuplets, bool tremolo,
                                bool grace, unsigned int lentTime, unsigned int graceOffset,
                                bool nominal);
  // The two steps of GetSoundingTimeDur: a length scaled by every tuplet in
  // order, and the sounding length from the note value's length once scaled
  // (a chunk in no tuplet passes its written length and builds no list).
  static int ScaleByTuplets(int length, const std::vector<CTupletRatio>& tuplets);
  static int GetSoundingTimeDurOfScaled(int scaledLength, bool tremolo, bool grace, unsigned int lentTime,
                                        unsigned int graceOffset, bool nominal);

  // Divisions per quarter that a duration needs to be exact in an exchange
  // file: 1 down to the quarter, 2^(code-4) below, doubled per dot, times
  // every tuplet's actual count.
  static int CalculateOptimalDurationDivision(QVF_DURATION code, int dots,
                                              const std::vector<CTupletRatio>& tuplets);
  // A duration in `divisionsPerQuarter` units: shifted from the quarter,
  // dots adding halves, every tuplet scaling, halved in a two-note tremolo.
  static int CalculateMusicXMLDuration(QVF_DURATION code, int dots,
                                       const std::vector<CTupletRatio>& tuplets, bool tremolo,
                                       int divisionsPerQuarter);
  // False without tuplet and tremolo; otherwise the product of the tuplets'
  // actual and normal counts (actual doubled in a tremolo) and a normal
  // type of 2.
  static bool GetTimeModification(const std::vector<CTupletRatio>& tuplets, bool tremolo,
                                  int& actual, int& normal, QVF_DURATION& normalType);

  // Time and logical positions inside a measure.

  // The time of a logical position interpolated between the vertical events
  // around it, at (l0, t0) before and (l1, t1) after (no event before: 0, 0;
  // no event after: 32768 and the measure's nominal length). Unsigned; the
  // product is formed at 64-bit width. 0 when l1 - l0 is below 1.
  static unsigned int GetTimePosFromPosition(int position, int l0, unsigned int t0, int l1,
                                             unsigned int t1);
  // Proportional conversions over a measure of `timeWidth` time units,
  // products at 64-bit width; a width below 1 gives position 0.
  static int GetTimePosForLogPosDirect(int position, int timeWidth);
  static int GetLogPosForTimePosDirect(int time, int timeWidth);
  // Logical position to the measure's drawing units and back (truncated
  // toward zero); an inside width of 0 gives 0.
  static int LogicalToScreen(int position, int insideWidth, int beginZoneWidth);
  static int ScreenToLogical(int x, int insideWidth, int beginZoneWidth);

  // pitchEx fields.

  static int GetPitchExStep(int pitchEx) { return (pitchEx & PITCHEX_STEP_MASK) >> 8; }
  static int GetPitchExFraction(int pitchEx) { return pitchEx & PITCHEX_FRACTION_MASK; }
  static int GetPitchExReference(int pitchEx) { return pitchEx & PITCHEX_REFERENCE_MASK; }
  static int MakePitchEx(int step, int fraction, int reference) {
    return (reference & PITCHEX_REFERENCE_MASK) | ((step << 8) & PITCHEX_STEP_MASK) |
           (fraction & PITCHEX_FRACTION_MASK);
  }
  // A position whose reference bits are all clear refers to the own staff.
  static int NormalizePitchExReference(int pitchEx) {
    return GetPitchExReference(pitchEx) == 0 ? pitchEx | PITCHEX_OWN_STAFF : pitchEx;
  }
};
