// CRecoResults: the recognition scores of a blob, a percentage per class
// name, and the best of them ("~" with score 0 while empty).
#pragma once

#include <istream>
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
  // Reads what WriteToStream writes, up to the end of the stream or an empty
  // line, and replaces the scores by it; the best is the first entry (in
  // name order) of the highest score, "~" with 0 when nothing is read. A
  // line of another form, or a score outside 0..100, sets the stream's fail
  // state and leaves the scores as they were.
  void ReadFromStream(std::istream& in);

 private:
  std::map<std::string, int> m_scores;
  std::string m_bestName;
  int m_bestScore;
};

inline std::ostream& operator<<(std::ostream& out, const CRecoResults& r) {
  r.WriteToStream(out);
  return out;
}

inline std::istream& operator>>(std::istream& in, CRecoResults& r) {
  r.ReadFromStream(in);
  return in;
}
