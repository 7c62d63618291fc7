#include "recognition/ocr/CRecoResults.h"

CRecoResults::CRecoResults() : m_bestName("~"), m_bestScore(0) {}

void CRecoResults::SetResult(const std::string& name, double p) {
  int s;
  if (p < 0)
    s = 0;
  else if (p > 1.0)
    s = 100;
  else
    s = static_cast<int>(100 * p);
  m_scores[name] = s;
  if (s > m_bestScore) {
    m_bestScore = s;
    m_bestName = name;
  }
}

int CRecoResults::GetResult(const std::string& name) const {
  auto it = m_scores.find(name);
  return it == m_scores.end() ? 0 : it->second;
}

void CRecoResults::WriteToStream(std::ostream& out) const {
  for (const auto& [name, score] : m_scores) out << name << " --> " << score << '\n';
}
