// CStyleRecognition: the italic unit: a linear unit over the features
// without feature 146, each input shifted and scaled first.
//
// The trained values come from the data file kFileName (table "italic",
// 549 numbers: 183 shifts, 183 scales, 182 weights, the threshold).
// Without an installed table no character is italic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "recognition/ocr/CVector.h"

class CStyleRecognition {
 public:
  static constexpr int kInputs = 183;
  static constexpr int kWeights = 182;
  static constexpr int kCount = kInputs + kInputs + kWeights + 1;
  // The feature left out of the unit's inputs.
  static constexpr int kSkippedFeature = 146;
  static const char kFileName[];
  static const char kTableName[];

  struct Table {
    double italic03Shift[kInputs];
    double italic03Scale[kInputs];
    double italic03Weights[kWeights];
    double italic03Thresholds;
  };

  CStyleRecognition();
  explicit CStyleRecognition(std::shared_ptr<const Table> table);

  static std::shared_ptr<const Table> ReadTable(const char* path, std::string& error);
  static bool LoadTable(const char* path, std::string& error);
  static void InstallTable(std::shared_ptr<const Table> table);

  bool HasTable() const { return m_table != nullptr; }
  // 1 for italic, else 0.
  int RecognizeStyle(CVector& f) const;
  // a[i] = in[i] scale[i] + shift[i]; s = sum of weight[i] a[i] (i < 182)
  // minus the threshold. Mode 0: out[0] = 1.0 when s >= 0, else 0.0; mode
  // 1: out[0] = s; mode 2: out[0 .. 181] = the weights; mode 3: out[0] = 0.
  // Without a table every value written is 0.
  void italic03Run(const double* in, double* out, int mode) const;

 private:
  std::shared_ptr<const Table> m_table;
};
