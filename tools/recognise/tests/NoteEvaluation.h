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

// The symbol error rate of a page: the symbols its ground truth lists,
// kind by kind, and the recognised score's symbols set beside them. A
// symbol is right when the score has it where the truth has it, wrong when
// the score has a symbol of its kind there that differs, missed when the
// score has none there, and extra when the score has one the truth has not.
// The rate is (missed + wrong + extra) / the truth's symbols. What counts,
// kind by kind ("there" is the same staff and bar, onsets in eighths):
// - staves: the page's staves (its ground truth) against the recognised
//   page's (its systems times the score's staves); counted, not placed.
// - barlines: per staff, the source's bars against the score's measures
//   (the barline closing each); counted, not placed.
// - clefs: per staff, the source's clefs in order against the score's
//   (sign, line and octave change); a clef in the score beyond the
//   source's is extra.
// - time signatures: per staff, the source's against the score's (beats
//   and beat type of each <time>).
// - noteheads: right at the onset and pitch with the head's fill (hollow
//   for a half or longer); a head at a source head's onset with another
//   pitch or fill is wrong.
// - stems: per onset, one for each note not a chord's later note and
//   shorter than a whole.
// - flags: on a stem not under a beam and shorter than a quarter; wrong
//   when the stem at that onset has another number of flags.
// - beams: each beam line of a group (its level and the onsets of its
//   first and last note; a hook is a line of its own); wrong when a line
//   of that level begins at that onset but ends elsewhere.
// - accidentals: at the onset and pitch of their note; wrong when the
//   note there has another accidental.
// - dots: at the onset and pitch of their note, one for each dot.
// - rests: at their onset with their length; wrong with another length.
// Key signatures are not counted (held measure by measure elsewhere).
enum SymbolKind {
  kStaves, kBarlines, kClefs, kTimes, kNoteheads, kStems, kFlags, kBeams, kAccidentals, kDots, kRests, kSymbolKinds
};
inline const char* SymbolKindName(int k) {
  static const char* const names[kSymbolKinds] = {"staves", "barlines", "clefs",       "times", "noteheads", "stems",
                                                  "flags",  "beams",    "accidentals", "dots",  "rests"};
  return names[k];
}

struct SymbolTally {
  int truth = 0, right = 0, wrong = 0, missed = 0, extra = 0;
  int Errors() const { return wrong + missed + extra; }
  SymbolTally& operator+=(const SymbolTally& o) {
    truth += o.truth, right += o.right, wrong += o.wrong, missed += o.missed, extra += o.extra;
    return *this;
  }
};
struct SymbolCounts {
  SymbolTally kinds[kSymbolKinds];
  SymbolTally Total() const {
    SymbolTally t;
    for (const SymbolTally& k : kinds) t += k;
    return t;
  }
  SymbolCounts& operator+=(const SymbolCounts& o) {
    for (int k = 0; k < kSymbolKinds; ++k) kinds[k] += o.kinds[k];
    return *this;
  }
};

// A note or rest as the symbol count sees it: onset and length in eighths,
// pitch as for EvalNote, flags its type gives (1 for an eighth), its dots,
// its accidental (+1 sharp, -1 flat, 0 natural, kNoAccidental none) and
// the text of each beam level ("begin", "continue", "end", hooks).
constexpr int kNoAccidental = 99;
struct SymbolNote {
  int onset = 0, pitch = 0, length = 0;
  bool rest = false, chord = false;
  int flags = 0, dots = 0, accidental = kNoAccidental;
  std::vector<std::string> beams;
};
struct SymbolStaff {
  std::vector<std::string> clefs, times;  // e.g. "G2", "G2-1", "F4"; "2/4"
  std::vector<std::vector<SymbolNote>> bars;
};
struct SymbolPage {
  int staves = 0;  // on the page (the caller sets it for a recognised page)
  std::vector<SymbolStaff> staffs;
};

// The symbols of a MusicXML score: every part's staves in order (the
// staves on the page are not in the score: its systems are laid out anew).
inline SymbolPage FoundSymbols(const std::string& xml) {
  SymbolPage page;
  const std::regex element(R"(<(note|backup|forward|clef|time)[ >][\s\S]*?</\1>)");
  const std::regex number(R"(<(divisions|duration|octave|staff|staves|alter|line|clef-octave-change|beats|beat-type)>(-?\d+)</)");
  const std::regex beam(R"re(<beam number="(\d)">([a-z ]+)</beam>)re");
  const std::regex clefNumber(R"re(^<clef number="(\d+)")re");
  static const std::map<std::string, int> accidentals{{"sharp", 1}, {"flat", -1}, {"natural", 0}, {"double-sharp", 2},
                                                      {"flat-flat", -2}};
  static const std::map<std::string, int> flags{{"eighth", 1}, {"16th", 2}, {"32nd", 3}, {"64th", 4}, {"128th", 5}};
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t partEnd = std::min(xml.find("</part>", part), xml.size());
    const size_t first = page.staffs.size();
    int divisions = 1, staves = 1, bar = 0;
    for (size_t m = xml.find("<measure", part); m < partEnd; m = xml.find("<measure", m + 1), ++bar) {
      const size_t end = std::min(xml.find("</measure>", m), partEnd);
      const std::string ms = xml.substr(m, end - m);
      std::smatch f;
      if (std::regex_search(ms, f, std::regex(R"(<divisions>(\d+)</)"))) divisions = std::max(1, std::stoi(f[1]));
      if (std::regex_search(ms, f, std::regex(R"(<staves>(\d+)</)"))) staves = std::clamp(std::stoi(f[1]), 1, 64);
      if (page.staffs.size() < first + size_t(staves)) page.staffs.resize(first + size_t(staves));
      for (size_t k = first; k < page.staffs.size(); ++k) page.staffs[k].bars.resize(size_t(bar) + 1);
      int time = 0, last = 0;
      for (auto it = std::sregex_iterator(ms.begin(), ms.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string e = it->str(), name = (*it)[1];
        std::map<std::string, int> v;
        for (auto n = std::sregex_iterator(e.begin(), e.end(), number); n != std::sregex_iterator(); ++n)
          v[(*n)[1]] = std::stoi((*n)[2]);
        const int duration = v.count("duration") ? v["duration"] : 0;
        const auto staffOf = [&](int number) { return first + size_t(std::clamp(number, 1, staves) - 1); };
        if (name == "backup") time -= duration;
        else if (name == "forward") time += duration;
        else if (name == "time") {
          for (size_t k = first; k < first + size_t(staves); ++k)
            page.staffs[k].times.push_back(std::to_string(v["beats"]) + "/" + std::to_string(v["beat-type"]));
        } else if (name == "clef") {
          std::smatch sign, n;
          std::regex_search(e, sign, std::regex(R"(<sign>([A-Za-z]+)</)"));
          std::string clef = sign.empty() ? "?" : sign[1].str();
          clef += std::to_string(v["line"]);
          if (v["clef-octave-change"] != 0) clef += std::to_string(v["clef-octave-change"]);
          const int at = std::regex_search(e, n, clefNumber) ? std::stoi(n[1]) : 1;
          page.staffs[staffOf(at)].clefs.push_back(clef);
        } else {
          SymbolNote s;
          s.chord = e.find("<chord/>") != std::string::npos;
          s.onset = (s.chord ? last : time) * 2 / divisions;
          if (!s.chord) last = time, time += duration;
          s.length = duration * 2 / divisions;
          s.rest = e.find("<rest") != std::string::npos;
          std::smatch t;
          if (!s.rest && !std::regex_search(e, t, std::regex(R"(<step>([A-G])</)"))) continue;  // unpitched
          if (!s.rest) s.pitch = v["octave"] * 7 + StepOf(t[1].str()[0]);
          if (std::regex_search(e, t, std::regex(R"(<type>([a-z0-9]+)</)")) && flags.count(t[1]))
            s.flags = flags.at(t[1]);
          for (size_t d = e.find("<dot/>"); d != std::string::npos; d = e.find("<dot/>", d + 1)) ++s.dots;
          if (std::regex_search(e, t, std::regex(R"(<accidental[^>]*>([a-z-]+)</)")))
            s.accidental = accidentals.count(t[1]) ? accidentals.at(t[1]) : 3;
          for (auto b = std::sregex_iterator(e.begin(), e.end(), beam); b != std::sregex_iterator(); ++b) {
            const size_t level = size_t(std::stoi((*b)[1]));
            if (s.beams.size() < level) s.beams.resize(level);
            s.beams[level - 1] = (*b)[2];
          }
          page.staffs[staffOf(v.count("staff") ? v["staff"] : 1)].bars[size_t(bar)].push_back(s);
        }
      }
    }
  }
  return page;
}

namespace symbol_detail {

// Pairs a bar's symbols of one kind: first by the full key (right), then
// the rest by the place key (wrong); what stays is missed or extra.
template <class Full, class Place>
void Pair(std::vector<std::pair<Full, Place>> truth, std::vector<std::pair<Full, Place>> found, SymbolTally& t) {
  t.truth += int(truth.size());
  const auto take = [&](auto key) {
    int n = 0;
    for (auto f = found.begin(); f != found.end();) {
      const auto at = std::find_if(truth.begin(), truth.end(), [&](const auto& s) { return key(s) == key(*f); });
      if (at == truth.end()) {
        ++f;
        continue;
      }
      truth.erase(at);
      f = found.erase(f);
      ++n;
    }
    return n;
  };
  t.right += take([](const auto& s) { return s.first; });
  t.wrong += take([](const auto& s) { return s.second; });
  t.missed += int(truth.size());
  t.extra += int(found.size());
}

using Key = std::tuple<int, int, int>;
using Items = std::vector<std::pair<Key, Key>>;

// The beam lines of a bar's notes: level, first and last onset.
inline Items BeamLines(const std::vector<SymbolNote>& notes) {
  Items out;
  std::map<size_t, int> open;  // level -> onset of its first note
  for (const SymbolNote& n : notes) {
    if (n.rest || n.chord) continue;
    for (size_t l = 0; l < n.beams.size(); ++l) {
      const std::string& b = n.beams[l];
      const int level = int(l) + 1;
      if (b == "begin") open[l] = n.onset;
      else if (b == "end" || b == "continue") {
        const int from = open.count(l) ? open[l] : n.onset;
        if (b == "end") out.push_back({{level, from, n.onset}, {level, from, 0}}), open.erase(l);
        else open[l] = from;
      } else if (!b.empty()) out.push_back({{level, n.onset, n.onset}, {level, n.onset, 0}});
    }
  }
  for (const auto& [l, from] : open) out.push_back({{int(l) + 1, from, from}, {int(l) + 1, from, 0}});
  return out;
}

}  // namespace symbol_detail

// The found page's symbols set beside the truth's, staff by staff and bar
// by bar (the symbols of a bar only one side has are missed or extra).
inline SymbolCounts CompareSymbols(const SymbolPage& truth, const SymbolPage& found) {
  using namespace symbol_detail;
  SymbolCounts c;
  const auto count = [](int t, int f, SymbolTally& k) {
    k.truth += t, k.right += std::min(t, f), k.missed += std::max(0, t - f), k.extra += std::max(0, f - t);
  };
  count(truth.staves, found.staves, c.kinds[kStaves]);
  static const SymbolStaff none;
  const size_t staffs = std::max(truth.staffs.size(), found.staffs.size());
  for (size_t k = 0; k < staffs; ++k) {
    const SymbolStaff& ts = k < truth.staffs.size() ? truth.staffs[k] : none;
    const SymbolStaff& fs = k < found.staffs.size() ? found.staffs[k] : none;
    count(int(ts.bars.size()), int(fs.bars.size()), c.kinds[kBarlines]);
    for (auto [kind, list] : {std::pair{kClefs, &SymbolStaff::clefs}, std::pair{kTimes, &SymbolStaff::times}}) {
      const std::vector<std::string>&t = ts.*list, &f = fs.*list;
      SymbolTally& tally = c.kinds[kind];
      tally.truth += int(t.size());
      for (size_t i = 0; i < std::max(t.size(), f.size()); ++i)
        if (i >= f.size()) ++tally.missed;
        else if (i >= t.size()) ++tally.extra;
        else if (t[i] == f[i]) ++tally.right;
        else ++tally.wrong;
    }
    const size_t bars = std::max(ts.bars.size(), fs.bars.size());
    for (size_t b = 0; b < bars; ++b) {
      static const std::vector<SymbolNote> empty;
      Items items[2][kSymbolKinds];
      for (int side = 0; side < 2; ++side) {
        const SymbolStaff& s = side == 0 ? ts : fs;
        const std::vector<SymbolNote>& notes = b < s.bars.size() ? s.bars[b] : empty;
        Items* it = items[side];
        bool beamed = false;  // the stem the chord's notes share is under a beam
        for (const SymbolNote& n : notes) {
          if (n.rest) {
            it[kRests].push_back({{n.onset, n.length, 0}, {n.onset, 0, 0}});
            continue;
          }
          const int hollow = n.length >= 4;
          it[kNoteheads].push_back({{n.onset, n.pitch, hollow}, {n.onset, 0, 0}});
          if (n.accidental != kNoAccidental)
            it[kAccidentals].push_back({{n.onset, n.pitch, n.accidental}, {n.onset, n.pitch, 0}});
          for (int d = 0; d < n.dots; ++d) it[kDots].push_back({{n.onset, n.pitch, 0}, {n.onset, n.pitch, 0}});
          if (n.chord) continue;
          beamed = std::any_of(n.beams.begin(), n.beams.end(), [](const std::string& x) { return !x.empty(); });
          if (n.length < 8) it[kStems].push_back({{n.onset, 0, 0}, {n.onset, 0, 0}});
          if (n.flags > 0 && !beamed) it[kFlags].push_back({{n.onset, n.flags, 0}, {n.onset, 0, 0}});
        }
        it[kBeams] = BeamLines(notes);
      }
      for (int kind : {kNoteheads, kStems, kFlags, kBeams, kAccidentals, kDots, kRests})
        Pair(items[0][kind], items[1][kind], c.kinds[kind]);
    }
  }
  return c;
}

}  // namespace note_evaluation
