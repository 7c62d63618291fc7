// CTS2BDTimeSignatureData: how many beats one automatic beam group spans for
// a time signature. Entries are kept per denominator: each denominator's
// record holds its own default and the entries of single numerators; a
// denominator without a record takes the overall default.
//
// The table sits below the score model so that a measure's automatic
// beaming and the MIDI conversion (which forwards its TimeSig2BeamDiv to
// the standard table) read one and the same data.
#pragma once

#include <map>

// One denominator's record: its default and the entries of single numerators.
struct CTS2BDDenominatorData {
  int m_nDefault = 0;
  std::map<int, int> m_Numerators;
};

class CTS2BDTimeSignatureData {
 public:
  // Empty: no denominator records, overall default 0.
  CTS2BDTimeSignatureData() = default;

  // Fills the standard table: overall default 2; n/2 1; n/4 2 with 2/4,
  // 3/4, 4/4 at 1 and 6/4 at 3; n/8 3 with 4/8 and 8/8 at 2.
  void init_ts2bd();
  // One entry; a denominator met for the first time gets a record whose
  // default is this division too.
  void ts2bd(int numerator, int denominator, int division);
  // A denominator's default, its record created when absent.
  void ts2bd_den_default(int denominator, int division);
  void ts2bd_default(int division) { m_nDefault = division; }
  // The entry for (numerator, denominator); else the denominator's default;
  // else the overall default.
  int TimeSig2BeamDiv(int numerator, int denominator) const;

  // The standard table, filled on first use.
  static const CTS2BDTimeSignatureData& Standard();

 private:
  std::map<int, CTS2BDDenominatorData> m_Denominators;
  int m_nDefault = 0;
};
