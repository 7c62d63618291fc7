// CRecoResults: the recognition scores of a blob, a percentage per class
// name, and the best of them ("~" with score 0 while empty).
#pragma once

#include <map>
#include <ostream>
#include <string>

class CRecoResults {
 public:
  CRecoResults();

  // Stores 0 for p < 0, 100 for p > 1, else trunc(100 p) under name
  // (replacing an older score); name becomes the best when its score is
  // greater than the best score.
  void SetResult(const std::string& name, double p);
  // The stored score, 0 for an unknown name.
  int GetResult(const std::string& name) const;
  const std::string& GetBestName() const { return m_bestName; }
  int GetBestScore() const { return m_bestScore; }

  // One line per entry in name order: name, " --> ", score.
  void WriteToStream(std::ostream& out) const;

 private:
  std::map<std::string, int> m_scores;
  std::string m_bestName;
  int m_bestScore;
};

inline std::ostream& operator<<(std::ostream& out, const CRecoResults& r) {
  r.WriteToStream(out);
  return out;
}
