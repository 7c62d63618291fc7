/*
 * Converts between note values, time units, logical positions and drawing units, with no state
 * kept between calls. A sounding length is built in a fixed order: GetLogTimeDur gives the dotted
 * written length, ScaleByTuplets applies the tuplets, and GetSoundingTimeDurOfScaled handles
 * tremolo, grace and lent time. Integer steps truncate, so changing their order can change results
 * by a unit. Products are formed at 64-bit width before being narrowed.
 */
#include "score-model/elements/CScoreUnits.h"

#include <climits>
#include <cmath>

namespace {

// The limits are tested before the cast because converting an out-of-range double or a NaN to int
// is undefined.
int ClampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);  // truncates toward zero
}

// Keeps a product of counts read from a file within 32 bits.
long long Saturate(long long value) {
  // Callers saturate after each factor, so both operands of the next product fit in 32 bits and
  // the product fits in 64.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

// base + base/2 + base/4 ... with one halving per dot.
int AddDots(int base, int dots) {
  int length = base;
  int part = base;
  // A quarter with two dots gives 43008 + 21504 + 10752 = 75264. The loop ends once the added part
  // reaches 0, however many dots are asked for.
  for (int i = 0; i < dots && part != 0; ++i) {
    part >>= 1;
    length += part;
  }
  return length;
}

}  // namespace

int CScoreUnits::ScaleByTuplets(int length, const std::vector<CTupletRatio>& tuplets) {
  for (const CTupletRatio& tuplet : tuplets) {
    if (tuplet.actual == 0) continue;
    // An eighth in a 3:2 triplet gives 21504 * 2 / 3 = 14336.
    length = static_cast<int>(static_cast<long long>(length) * tuplet.normal / tuplet.actual);
  }
  return length;
}

int CScoreUnits::GetLogTimeDur(QVF_DURATION code, int dots) {
  int shift = static_cast<int>(code) - 1;
  if (shift < 0 || shift > 31) return 0;
  return AddDots(QVF_TIME_BREVE >> shift, dots);
}

int CScoreUnits::GetSoundingTimeDur(QVF_DURATION code, int dots,
                                    const std::vector<CTupletRatio>& tuplets, bool tremolo,
                                    bool grace, unsigned int lentTime, unsigned int graceOffset,
                                    bool nominal) {
  return GetSoundingTimeDurOfScaled(ScaleByTuplets(GetLogTimeDur(code, dots), tuplets), tremolo, grace, lentTime,
                                    graceOffset, nominal);
}

int CScoreUnits::GetSoundingTimeDurOfScaled(int scaledLength, bool tremolo, bool grace, unsigned int lentTime,
                                            unsigned int graceOffset, bool nominal) {
  int length = scaledLength;
  if (tremolo) length /= 2;
  // Grace notes return here, so lent time and grace offset are not taken from them.
  if (grace) return length / 3;
  if (!nominal) length -= static_cast<int>(lentTime + graceOffset);
  return length;
}

int CScoreUnits::CalculateOptimalDurationDivision(QVF_DURATION code, int dots,
                                                  const std::vector<CTupletRatio>& tuplets) {
  // A dotted sixteenth (code 6) has below 2 and one dot, so 1 << 3 = 8 divisions; inside a 3:2
  // triplet that becomes 24.
  int below = static_cast<int>(code) - 4;
  if (below < 0) below = 0;
  if (dots < 0) dots = 0;
  if (below + dots > 30) return 0;
  long long division = 1LL << (below + dots);
  for (const CTupletRatio& tuplet : tuplets) division = Saturate(division * tuplet.actual);
  return static_cast<int>(division);
}

int CScoreUnits::CalculateMusicXMLDuration(QVF_DURATION code, int dots,
                                           const std::vector<CTupletRatio>& tuplets,
                                           bool tremolo, int divisionsPerQuarter) {
  int d = static_cast<int>(code);
  int base;
  // Values longer than an eighth shift left, shorter ones right: with 480 divisions a half gives
  // 960, an eighth 240. Right shifts drop remainders, so too few divisions per quarter can turn a
  // short note into 0.
  if (d < 5)
    base = 4 - d > 30 ? 0 : divisionsPerQuarter << (4 - d);
  else
    base = d - 4 > 31 ? 0 : divisionsPerQuarter >> (d - 4);
  int duration = ScaleByTuplets(AddDots(base, dots), tuplets);
  if (tremolo) duration /= 2;
  return duration;
}

bool CScoreUnits::GetTimeModification(const std::vector<CTupletRatio>& tuplets, bool tremolo,
                                      int& actual, int& normal, QVF_DURATION& normalType) {
  // The output parameters are left untouched when this returns false.
  if (tuplets.empty() && !tremolo) return false;
  long long a = 1;
  long long n = 1;
  // Nested 3:2 and 5:4 tuplets give 15:8, and 30:8 in a tremolo; the ratio is not reduced.
  for (const CTupletRatio& tuplet : tuplets) {
    a = Saturate(a * tuplet.actual);
    n = Saturate(n * tuplet.normal);
  }
  if (tremolo) a = Saturate(a * 2);
  actual = static_cast<int>(a);
  normal = static_cast<int>(n);
  normalType = QVF_WHOLE;
  return true;
}

unsigned int CScoreUnits::GetTimePosFromPosition(int position, int l0, unsigned int t0, int l1,
                                                 unsigned int t1) {
  if (l1 - l0 < 1) return 0;
  if (position < 0) position = 0;
  // Late in a bar the product exceeds 32 bits (32768 x 172032 for a 4/4 bar):
  // it is formed at 64-bit width.
  unsigned long long span = static_cast<unsigned int>(t1 - t0);
  // The offset is unsigned, so position must not lie before l0.
  unsigned long long offset = static_cast<unsigned int>(position - l0);
  return static_cast<unsigned int>(span * offset / static_cast<unsigned int>(l1 - l0)) + t0;
}

int CScoreUnits::GetTimePosForLogPosDirect(int position, int timeWidth) {
  return static_cast<int>(static_cast<long long>(timeWidth) * position / QVF_LOGICAL_WIDTH);
}

int CScoreUnits::GetLogPosForTimePosDirect(int time, int timeWidth) {
  if (timeWidth < 1) return 0;
  return static_cast<int>(static_cast<long long>(time) * QVF_LOGICAL_WIDTH / timeWidth);
}

int CScoreUnits::LogicalToScreen(int position, int insideWidth, int beginZoneWidth) {
  // Position 16384 with inside width 200 and begin zone 30 gives 130, and ScreenToLogical(130)
  // gives 16384 again. Truncation makes other round trips inexact: position 1 lands on 30 and
  // comes back as 0.
  return ClampToInt(position * (1.0 / QVF_LOGICAL_WIDTH) * insideWidth +
                    static_cast<double>(beginZoneWidth));
}

int CScoreUnits::ScreenToLogical(int x, int insideWidth, int beginZoneWidth) {
  if (insideWidth == 0) return 0;
  return ClampToInt((static_cast<double>(x) - beginZoneWidth) / insideWidth * 32768.0);
}
