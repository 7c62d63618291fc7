// The evaluation of recognised scores against the notes of their pieces:
// the notes of a MusicXML score bar by bar and staff by staff, each set
// beside the source's notes of the same staff and bar, and the key of each
// measure beside the source's key. Shared by the corpus measurements.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace note_evaluation {

// A note as the evaluation compares it: onset in eighths from the bar's
// start, pitch as a diatonic step number (octave * 7 + step, C4 = 28) and
// length in eighths.
struct EvalNote {
  int onset, pitch, length;
  bool operator<(const EvalNote& o) const {
    return std::tie(onset, pitch, length) < std::tie(o.onset, o.pitch, o.length);
  }
};
// Staff by staff (in score order), bar by bar, the notes of each bar.
using EvalScore = std::vector<std::vector<std::vector<EvalNote>>>;

inline int StepOf(char c) { return int(std::string("cdefgab").find(char(std::tolower(c)))); }

// The recognised notes of a MusicXML score: every part's staves in order,
// onsets from the measure's running time (backup and forward included,
// chord notes at their chord's onset).
inline EvalScore FoundNotes(const std::string& xml) {
  EvalScore score;
  const std::regex element(R"(<(note|backup|forward)[ >][\s\S]*?</\1>)");
  const std::regex number(R"(<(divisions|duration|octave|staff|staves)>(-?\d+)</)");
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t partEnd = std::min(xml.find("</part>", part), xml.size());
    const size_t first = score.size();
    int divisions = 1, staves = 1, bar = 0;
    for (size_t m = xml.find("<measure", part); m < partEnd; m = xml.find("<measure", m + 1), ++bar) {
      const size_t end = std::min(xml.find("</measure>", m), partEnd);
      const std::string ms = xml.substr(m, end - m);
      std::smatch f;
      if (std::regex_search(ms, f, std::regex(R"(<divisions>(\d+)</)"))) divisions = std::max(1, std::stoi(f[1]));
      if (std::regex_search(ms, f, std::regex(R"(<staves>(\d+)</)"))) staves = std::max(1, std::stoi(f[1]));
      if (score.size() < first + size_t(staves)) score.resize(first + size_t(staves));
      for (size_t k = first; k < score.size(); ++k) score[k].resize(size_t(bar) + 1);
      int time = 0, last = 0;
      for (auto it = std::sregex_iterator(ms.begin(), ms.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string e = it->str();
        std::map<std::string, int> v;
        for (auto n = std::sregex_iterator(e.begin(), e.end(), number); n != std::sregex_iterator(); ++n)
          v[(*n)[1]] = std::stoi((*n)[2]);
        const int duration = v.count("duration") ? v["duration"] : 0;
        if ((*it)[1] == "backup") {
          time -= duration;
          continue;
        }
        if ((*it)[1] == "forward") {
          time += duration;
          continue;
        }
        const bool chord = e.find("<chord/>") != std::string::npos;
        const int onset = chord ? last : time;
        if (!chord) last = time, time += duration;
        std::smatch step;
        if (e.find("<rest") != std::string::npos || !std::regex_search(e, step, std::regex(R"(<step>([A-G])</)")))
          continue;
        const size_t staff = first + size_t(std::clamp(v.count("staff") ? v["staff"] : 1, 1, staves) - 1);
        score[staff][size_t(bar)].push_back(
            {onset * 2 / divisions, v["octave"] * 7 + StepOf(step[1].str()[0]), duration * 2 / divisions});
      }
    }
  }
  return score;
}

// Per page: the source's notes in the bars the score has, the recognised
// notes right in onset, pitch and length, right in onset and pitch only,
// and the recognised notes matching no source note in onset and pitch.
struct NoteCounts {
  int source = 0, right = 0, pitchOnset = 0, extra = 0;
};

inline NoteCounts CompareNotes(const EvalScore& source, const EvalScore& found) {
  NoteCounts c;
  for (size_t k = 0; k < source.size() && k < found.size(); ++k)
    for (size_t b = 0; b < source[k].size() && b < found[k].size(); ++b) {
      std::multiset<EvalNote> want(source[k][b].begin(), source[k][b].end());
      std::multiset<std::pair<int, int>> place;
      for (const EvalNote& n : source[k][b]) place.insert({n.onset, n.pitch});
      c.source += int(source[k][b].size());
      for (const EvalNote& n : found[k][b]) {
        if (auto at = want.find(n); at != want.end()) ++c.right, want.erase(at);
        if (auto at = place.find({n.onset, n.pitch}); at != place.end()) ++c.pitchOnset, place.erase(at);
        else ++c.extra;
      }
    }
  return c;
}

// Measures of the score in the source's key, in another key, and without a
// key where the source has one. Each part starts without a key; a <key>
// holds until the next.
struct KeyCounts {
  int right = 0, wrong = 0, missing = 0;
};

inline KeyCounts ScoreKeys(const std::string& xml, int sourceFifths) {
  KeyCounts c;
  const std::regex fifths(R"(<fifths>(-?\d+)</fifths>)");
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t partEnd = std::min(xml.find("</part>", part), xml.size());
    bool keyed = false;
    int now = 0;
    for (size_t m = xml.find("<measure", part); m < partEnd; m = xml.find("<measure", m + 1)) {
      const size_t end = std::min(xml.find("</measure>", m), partEnd);
      const std::string ms = xml.substr(m, end - m);
      std::smatch f;
      if (std::regex_search(ms, f, fifths)) keyed = true, now = std::stoi(f[1]);
      if (now == sourceFifths) ++c.right;
      else if (!keyed || now == 0) ++c.missing;
      else ++c.wrong;
    }
  }
  return c;
}

}  // namespace note_evaluation
