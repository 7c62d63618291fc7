// CSpecialChars: the special-character limits of the linear classification:
// for each of the 13 slots of the special-character alphabet ssymbol
// ("()?!/=:;#$&" and two empty slots holding the character 0), 183 lower
// limits followed by 183 upper limits.
//
// The trained limits come from the data file kFileName (table "special",
// integers). Without an installed table no character passes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "recognition/ocr/CVector.h"

class CSpecialChars {
 public:
  static constexpr int kSlots = 13;
  static constexpr int kFeatures = 183;
  static constexpr int kCount = kSlots * 2 * kFeatures;
  // The class number of slot 0: the classes after the base alphabet's 53.
  static constexpr int kFirstClass = 53;
  static const char ssymbol[kSlots];
  static const char kFileName[];
  static const char kTableName[];

  using Table = std::vector<int>;

  CSpecialChars();
  explicit CSpecialChars(std::shared_ptr<const Table> limits);

  static std::shared_ptr<const Table> ReadTable(const char* path, std::string& error);
  static bool LoadTable(const char* path, std::string& error);
  static void InstallTable(std::shared_ptr<const Table> limits);

  bool HasTable() const { return m_limits != nullptr; }
  // slot + 53 for the first slot holding c when every feature of f lies
  // within that slot's limits; -1 otherwise, and -1 at once for a
  // character outside the alphabet. The first argument is not used.
  int CheckSC(int unused, CVector& f, char c) const;

 private:
  std::shared_ptr<const Table> m_limits;
};
