/*
 * Keeps the running musical time of a staff in exact fractions while stems, events and barlines
 * are fed in. Within an event SetNextStem takes the stems one by one, TupletizedStem may scale the
 * stem just set, and SetNextEvent closes the event by adding its shortest duration to the time in
 * the measure. A stem's duration is folded into the shortest only by the following call, so tuplet
 * scaling has to come before that. SetNextMeas moves the measure's start and lays alternative
 * endings over the same stretch of time.
 */
#include "file-formats/niff/CTimeCalc.h"

#include "score-model/elements/CDurationChunk.h"

namespace {

const CFraction kNone(0xFFFFFFFFu, 1);

CFraction Min(const CFraction& a, const CFraction& b) { return b < a ? b : a; }
CFraction Max(const CFraction& a, const CFraction& b) { return a < b ? b : a; }

}  // namespace

void CTimeCalc::Reset() {
  m_MeasureLength = CFraction(4, 4);
  m_StemDuration = CFraction(0, 1);
  m_PrevDuration = CFraction(0, 1);
  // Zero rather than kNone, so a first SetNextEvent(0) made before any stem adds nothing and then
  // installs kNone.
  m_Shortest = CFraction(0, 1);
  m_TimeInMeasure = CFraction(0, 1);
  m_MeasureStart = CFraction(0, 1);
  m_nLastBar = 1;
  m_EndingStart = CFraction(0, 1);
  m_EndingReach = CFraction(0, 1);
  m_bFirstStem = true;
}

CFraction CTimeCalc::CalcDuration(int code, int dots, bool rest, const CFraction& measure) {
  CFraction value;
  if (code == 1) {
    value = measure * 2u;
  } else if (rest && code == 2) {
    value = measure;
  } else {
    // Codes past 1/2^30 are not durations of this system; they stay there.
    const int shift = code < 2 ? 0 : (code - 2 > 30 ? 30 : code - 2);
    value = CFraction(1, 1u << shift);
  }
  const unsigned int undotted = value.Num();
  // The undotted numerator counts in units of the original denominator, so reducing must wait
  // until after the loop: 1/4 gives 3/8, then 7/16.
  for (int i = 0; i < dots && i < 8; ++i) value = CFraction(2 * value.Num() + undotted, 2 * value.Den());
  value.Simplify();
  return value;
}

CFraction CTimeCalc::CalcStemDuration(const CDurationChunk* stem, const CFraction& measure) {
  if (stem == nullptr) return CFraction(0, 1);
  return CalcDuration(static_cast<int>(stem->GetDuration()), stem->GetNumDots(),
                      stem->GetType() == CDurationChunk::kRestType, measure);
}

void CTimeCalc::SetNextStem(const CDurationChunk* stem) {
  if (m_bFirstStem)
    m_bFirstStem = false;
  else
    m_Shortest = Min(m_Shortest, m_PrevDuration);
  m_StemDuration = CalcStemDuration(stem, m_MeasureLength);
  // A stem met when the measure is already full gets no duration and cannot push the time further.
  if (m_TimeInMeasure == m_MeasureLength) m_StemDuration = CFraction(0, 1);
  m_PrevDuration = m_StemDuration;
}

void CTimeCalc::SetNextEvent(int bar) {
  m_Shortest = Min(m_Shortest, m_PrevDuration);
  if (bar == 0) {
    if (!(m_Shortest == kNone)) m_TimeInMeasure += m_Shortest;
    if (m_MeasureLength < m_TimeInMeasure) m_TimeInMeasure = m_MeasureLength;
  } else {
    m_TimeInMeasure = static_cast<unsigned int>(bar - m_nLastBar) * m_MeasureLength;
  }
  m_TimeInMeasure.Simplify();
  m_StemDuration = m_PrevDuration = CFraction(0, 1);
  m_Shortest = kNone;
  m_bFirstStem = true;
}

void CTimeCalc::SetNextMeas(int bar, unsigned int ending, bool endingEnd) {
  // The bars passed are counted with the length still in force, so a new time signature belongs
  // after this call: two bars of 3/4 move the start by 3/2.
  m_MeasureStart += static_cast<unsigned int>(bar - m_nLastBar) * m_MeasureLength;
  m_MeasureStart.Simplify();
  m_TimeInMeasure = CFraction(0, 1);
  m_nLastBar = bar;
  if (ending != 0 && endingEnd) {
    // One ending stops where the next begins: the farthest end is kept and time returns to the
    // first ending's start. With endings from 4 of one and two whole-note bars, the reach is 5 and
    // the music goes on at 6.
    m_EndingReach = Max(m_EndingReach, m_MeasureStart);
    m_MeasureStart = m_EndingStart;
  } else if (ending != 0) {
    m_EndingStart = m_MeasureStart;
    m_EndingReach = CFraction(0, 1);
  } else if (endingEnd) {
    m_MeasureStart = Max(m_MeasureStart, m_EndingReach);
    m_EndingReach = CFraction(0, 1);
  }
}

void CTimeCalc::SetCurrTimeSgn(int numerator, int denominator) {
  const int n = numerator > 0 ? numerator : 1;
  m_MeasureLength =
      CFraction(static_cast<unsigned int>(n), static_cast<unsigned int>(denominator > 0 ? denominator : n));
}

void CTimeCalc::TupletizedStem(int actual, int normal) {
  if (actual <= 0 || normal <= 0) return;
  m_PrevDuration *= CFraction(static_cast<unsigned int>(normal), static_cast<unsigned int>(actual));
  m_PrevDuration.Simplify();
}
