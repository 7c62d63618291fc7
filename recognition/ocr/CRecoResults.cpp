/*
 * Keeps whole percentages per class name with the best one at hand, and moves them to and from
 * text, one line per entry.
 */
#include "recognition/ocr/CRecoResults.h"

#include <string>
#include <utility>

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

void CRecoResults::ReadFromStream(std::istream& in) {
  static const std::string kArrow = " --> ";
  // Entries gather in a local map, so a bad line can return early with the members untouched.
  std::map<std::string, int> scores;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    // The last arrow separates the score, so a name may hold one itself: "a --> b --> 7" reads as
    // name "a --> b", score 7.
    const size_t arrow = line.rfind(kArrow);
    const std::string digits = arrow == std::string::npos ? std::string() : line.substr(arrow + kArrow.size());
    // At most three digits, so that std::stoi cannot overflow.
    const bool number = !digits.empty() && digits.size() <= 3 &&
                        digits.find_first_not_of("0123456789") == std::string::npos;
    if (arrow == 0 || !number || std::stoi(digits) > 100) {
      in.setstate(std::ios::failbit);
      return;
    }
    scores[line.substr(0, arrow)] = std::stoi(digits);
  }
  // A read that stopped at the end of the stream has done its work.
  if (in.eof()) in.clear(std::ios::eofbit);
  m_scores = std::move(scores);
  m_bestName = "~";
  m_bestScore = 0;
  // The strict comparison keeps the first name on a tie and "~" when the scores are all 0.
  for (const auto& [name, score] : m_scores)
    if (score > m_bestScore) {
      m_bestScore = score;
      m_bestName = name;
    }
}
