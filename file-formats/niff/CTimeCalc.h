// CTimeCalc: the time of one staff of a part during the export, in exact
// fractions of a whole note: the length of the measure, the duration of the
// stem being converted and of the one before it, the shortest duration of
// the current event's stems, the time inside the measure, the absolute time
// of the measure's start and the bookkeeping of alternative endings.
#pragma once

#include "file-formats/niff/CFraction.h"

class CBarlineChunk;
class CDurationChunk;

class CTimeCalc {
 public:
  CTimeCalc() { Reset(); }
  void Reset();

  // The nominal duration of a stem or rest, dots included, reduced: a
  // breve is twice the measure, a whole rest the whole measure.
  static CFraction CalcStemDuration(const CDurationChunk* stem, const CFraction& measure);
  static CFraction CalcDuration(int code, int dots, bool rest, const CFraction& measure);

  void SetNextStem(const CDurationChunk* stem);
  // bar 0: the next event of the measure; else the time of that barline.
  void SetNextEvent(int bar);
  void SetNextMeas(int bar, unsigned int ending, bool endingEnd);
  void SetCurrTimeSgn(int numerator, int denominator);
  // The previous duration times normal/actual, reduced.
  void TupletizedStem(int actual, int normal);

  CFraction m_MeasureLength;
  CFraction m_StemDuration;
  CFraction m_PrevDuration;
  CFraction m_Shortest;  // "none" is -1/1, above every duration
  CFraction m_TimeInMeasure;
  CFraction m_MeasureStart;
  int m_nLastBar = 1;
  CFraction m_EndingStart;
  CFraction m_EndingReach;
  bool m_bFirstStem = true;
};
