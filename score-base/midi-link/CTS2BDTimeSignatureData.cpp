/*
 * Looks up beam divisions in a map keyed by denominator and then numerator, with a default at each
 * level, and shares one standard table built through the same setters that callers use.
 */
#include "score-base/midi-link/CTS2BDTimeSignatureData.h"

void CTS2BDTimeSignatureData::init_ts2bd() {
  m_Denominators.clear();
  ts2bd_default(2);
  ts2bd_den_default(2, 1);
  ts2bd_den_default(4, 2);
  for (int n : {2, 3, 4}) ts2bd(n, 4, 1);
  ts2bd(6, 4, 3);
  ts2bd_den_default(8, 3);
  for (int n : {3, 6, 9, 12}) ts2bd(n, 8, 3);
  for (int n : {4, 8}) ts2bd(n, 8, 2);
}

void CTS2BDTimeSignatureData::ts2bd(int numerator, int denominator, int division) {
  auto found = m_Denominators.find(denominator);
  if (found == m_Denominators.end()) {
    found = m_Denominators.emplace(denominator, CTS2BDDenominatorData()).first;
    // Set only when the record is new, so a later entry such as 2/4 leaves the default of 2 for
    // n/4 alone.
    found->second.m_nDefault = division;
  }
  found->second.m_Numerators[numerator] = division;
}

void CTS2BDTimeSignatureData::ts2bd_den_default(int denominator, int division) {
  m_Denominators[denominator].m_nDefault = division;
}

// In the standard table 6/4 finds its entry 3, 5/4 takes the n/4 default 2, and 3/16 has no record
// and takes the overall 2.
int CTS2BDTimeSignatureData::TimeSig2BeamDiv(int numerator, int denominator) const {
  auto record = m_Denominators.find(denominator);
  if (record == m_Denominators.end()) return m_nDefault;
  auto entry = record->second.m_Numerators.find(numerator);
  return entry != record->second.m_Numerators.end() ? entry->second : record->second.m_nDefault;
}

const CTS2BDTimeSignatureData& CTS2BDTimeSignatureData::Standard() {
  static const CTS2BDTimeSignatureData table = [] {
    CTS2BDTimeSignatureData filled;
    filled.init_ts2bd();
    return filled;
  }();
  return table;
}
