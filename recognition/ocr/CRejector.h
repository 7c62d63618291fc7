// CRejector: the rejector limits of the linear classification: for each
// of the 53 classes of the base alphabet, 183 lower limits followed by 183
// upper limits, one pair per feature.
//
// The trained limits come from the data file kFileName (COCRTableFile, table
// "rejector", integers). Without an installed table every limit is 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CRejector {
 public:
  static constexpr int kClasses = 53;
  static constexpr int kFeatures = 183;
  static constexpr int kCount = kClasses * 2 * kFeatures;  // 19,398
  // The base alphabet, one class per character, in class order.
  static const char kAlphabet[];
  static const char kFileName[];
  static const char kTableName[];

  using Table = std::vector<int>;

  // The installed table (none when nothing was installed).
  CRejector();
  explicit CRejector(std::shared_ptr<const Table> limits);

  // The limits from a data file; null with a message when it is damaged.
  static std::shared_ptr<const Table> ReadTable(const char* path, std::string& error);
  // Reads path and installs its table for every CRejector made afterwards;
  // false (and the installed table kept) when the file is damaged.
  static bool LoadTable(const char* path, std::string& error);
  static void InstallTable(std::shared_ptr<const Table> limits);

  bool HasTable() const { return m_limits != nullptr; }
  // Copies the 19,398 limits into out (zeros without a table).
  void GetLims(int* out) const;

 private:
  std::shared_ptr<const Table> m_limits;
};
