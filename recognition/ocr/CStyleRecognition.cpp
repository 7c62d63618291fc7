/*
 * Decides whether one character is italic from the sign of a single weighted sum over its
 * features. A trained table is read from a flat list of numbers and installed for the process; an
 * object made without a table of its own takes the installed one at construction. RecognizeStyle
 * packs the features and leaves the sum to italic03Run.
 */
#include "recognition/ocr/CStyleRecognition.h"

#include <algorithm>

#include "recognition/ocr/COCRTableFile.h"

const char CStyleRecognition::kFileName[] = "ocr-italic.tab";
const char CStyleRecognition::kTableName[] = "italic";

namespace {

COCRInstalledTable<CStyleRecognition::Table>& Installed() {
  static COCRInstalledTable<CStyleRecognition::Table> table;
  return table;
}

}  // namespace

CStyleRecognition::CStyleRecognition() : m_table(Installed().Get()) {}

CStyleRecognition::CStyleRecognition(std::shared_ptr<const Table> table) : m_table(std::move(table)) {}

std::shared_ptr<const CStyleRecognition::Table> CStyleRecognition::ReadTable(const char* path, std::string& error) {
  std::vector<double> v;
  if (!COCRTableFile::Read(path, kTableName, kCount, false, v, error)) return nullptr;
  auto t = std::make_shared<Table>();
  auto at = v.begin();
  // The list holds the shifts from 0, the scales from 183, the weights from 366 and the threshold
  // at 548.
  std::copy(at, at + kInputs, t->italic03Shift);
  at += kInputs;
  std::copy(at, at + kInputs, t->italic03Scale);
  at += kInputs;
  std::copy(at, at + kWeights, t->italic03Weights);
  at += kWeights;
  t->italic03Thresholds = *at;
  return t;
}

bool CStyleRecognition::LoadTable(const char* path, std::string& error) {
  auto table = ReadTable(path, error);
  if (!table) return false;
  InstallTable(table);
  return true;
}

void CStyleRecognition::InstallTable(std::shared_ptr<const Table> table) { Installed().Set(std::move(table)); }

void CStyleRecognition::italic03Run(const double* in, double* out, int mode) const {
  if (!out) return;
  // Answered before in is looked at, so in may be null here; out needs room for 182 values, while
  // the other modes write at most one.
  if (mode == 2) {
    for (int i = 0; i < kWeights; ++i) out[i] = m_table ? m_table->italic03Weights[i] : 0.0;
    return;
  }
  if (mode == 3 || !m_table || !in) {
    out[0] = 0.0;
    return;
  }
  double s = 0.0;
  for (int i = 0; i < kWeights; ++i) {
    double a = in[i] * m_table->italic03Scale[i] + m_table->italic03Shift[i];
    s += m_table->italic03Weights[i] * a;
  }
  s -= m_table->italic03Thresholds;
  // A sum of exactly 0 counts as italic. A mode outside 0 to 3 leaves out unwritten.
  if (mode == 0)
    out[0] = s >= 0 ? 1.0 : 0.0;
  else if (mode == 1)
    out[0] = s;
}

int CStyleRecognition::RecognizeStyle(CVector& f) const {
  if (!m_table) return 0;
  double in[kInputs] = {};
  // Closes the gap of the skipped feature: in[145] is feature 145, in[146] is feature 147 and
  // in[181] is feature 182. in[182] stays 0 and does not enter the sum.
  for (int k = 0; k < kWeights; ++k) in[k] = f.GetA(k < kSkippedFeature ? k : k + 1);
  double out = 0.0;
  italic03Run(in, &out, 0);
  return out == 1.0 ? 1 : 0;
}
