// The symbol count of the corpus measurements on one small score: a bar of
// the truth set beside a recognised MusicXML bar, each case a fault the
// recognition makes and the kind it must be counted in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/recognise/tests/NoteEvaluation.h"

namespace {

using namespace note_evaluation;

// A MusicXML note (divisions 2: an eighth lasts 1); extra is put after the
// type (dots, accidental, beams).
std::string XmlNote(char step, int octave, int duration, const char* type, const std::string& extra = "",
                    bool chord = false) {
  // Starting from a std::string makes each + append: two literals can't be added, and step goes in
  // as its letter. <chord/> stands before <pitch>, as MusicXML orders them.
  return std::string("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" +
         std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) + "</duration><type>" +
         type + "</type>" + extra + "</note>";
}

// clef is the inside of the <clef> element, so a case can pass sign, line and also a
// <clef-octave-change>. The bar names no key.
std::string XmlScore(const std::string& notes, const std::string& clef = "<sign>G</sign><line>2</line>") {
  return "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions><time><beats>2</beats>"
         "<beat-type>4</beat-type></time><clef>" +
         clef + "</clef></attributes>" + notes + "</measure></part>";
}

// Onset and length count eighths, like the durations above: a half is 4, a dotted quarter 3. Pitch
// counts scale steps, 7 to the octave, so C4 is 4 * 7 = 28. A beamed note keeps flags 0 and
// carries one beams entry for its level; dots are set by the caller.
SymbolNote Head(int onset, int pitch, int length, int flags = 0, std::vector<std::string> beams = {}) {
  SymbolNote n;
  n.onset = onset, n.pitch = pitch, n.length = length, n.flags = flags, n.beams = beams;
  return n;
}

// One staff, one bar: a treble clef, 2/4 and the notes given.
SymbolPage Truth(std::vector<SymbolNote> notes, const std::string& clef = "G2") {
  SymbolPage p;
  p.staves = 1;
  // The staff must exist before staffs[0] is filled below.
  p.staffs.resize(1);
  p.staffs[0].clefs = {clef};
  p.staffs[0].times = {"2/4"};
  // The outer braces make all the notes one bar, not a bar for each note.
  p.staffs[0].bars = {notes};
  return p;
}

// C5 is step 35, D5 36 (octave 5 in MusicXML).
struct Case {
  const char* what;
  SymbolPage truth;
  std::string found;
  SymbolKind kind;
  // The expected tally of that one kind. Right, wrong and missed add up to the truth's symbols of
  // the kind, while extra counts found symbols without a partner: a C5 half read as two C5
  // quarters gives one wrong head at onset 0 and one extra at onset 2.
  int right, wrong, missed, extra;
};

TEST(SymbolEvaluation, EachFaultCountsInItsKind) {
  const std::string beamBegin = "<beam number=\"1\">begin</beam>", beamEnd = "<beam number=\"1\">end</beam>";
  const std::string beamContinue = "<beam number=\"1\">continue</beam>";
  // A beam counts as a line from begin to end, one for each level. Begin-continue-end over three
  // notes against the truth's pair is therefore 1 wrong, and a second level over the right pair is
  // 1 right and 1 extra.
  const std::vector<Case> cases = {
      {"a head one step off is wrong, not missed and extra", Truth({Head(0, 35, 4)}),
       XmlScore(XmlNote('D', 5, 4, "half")), kNoteheads, 0, 1, 0, 0},
      {"a half read as a quarter has a wrong head", Truth({Head(0, 35, 4)}),
       XmlScore(XmlNote('C', 5, 2, "quarter") + XmlNote('C', 5, 2, "quarter")), kNoteheads, 0, 1, 0, 1},
      {"its stem is right", Truth({Head(0, 35, 4)}), XmlScore(XmlNote('C', 5, 4, "quarter")), kStems, 1, 0, 0, 0},
      {"a chord's second head shares the stem", Truth({Head(0, 35, 4)}),
       XmlScore(XmlNote('C', 5, 4, "half") + XmlNote('E', 5, 4, "half", "", true)), kStems, 1, 0, 0, 0},
      {"a flagged eighth read as a quarter misses its flag", Truth({Head(0, 35, 1, 1)}),
       XmlScore(XmlNote('C', 5, 2, "quarter")), kFlags, 0, 0, 1, 0},
      {"a flag counted twice is wrong", Truth({Head(0, 35, 1, 1)}),
       XmlScore(XmlNote('C', 5, 1, "16th")), kFlags, 0, 1, 0, 0},
      {"a beamed pair is one beam line", Truth({Head(0, 35, 1, 0, {"begin"}), Head(1, 36, 1, 0, {"end"})}),
       XmlScore(XmlNote('C', 5, 1, "eighth", beamBegin) + XmlNote('D', 5, 1, "eighth", beamEnd)), kBeams, 1, 0, 0,
       0},
      {"a beam reaching a third note is wrong",
       Truth({Head(0, 35, 1, 0, {"begin"}), Head(1, 36, 1, 0, {"end"}), Head(2, 35, 1, 1)}),
       XmlScore(XmlNote('C', 5, 1, "eighth", beamBegin) + XmlNote('D', 5, 1, "eighth", beamContinue) +
                XmlNote('C', 5, 1, "eighth", beamEnd)),
       kBeams, 0, 1, 0, 0},
      {"a second beam level is extra", Truth({Head(0, 35, 1, 0, {"begin"}), Head(1, 36, 1, 0, {"end"})}),
       XmlScore(XmlNote('C', 5, 1, "16th", beamBegin + "<beam number=\"2\">begin</beam>") +
                XmlNote('D', 5, 1, "16th", beamEnd + "<beam number=\"2\">end</beam>")),
       kBeams, 1, 0, 0, 1},
      {"an accidental the truth has not is extra", Truth({Head(0, 35, 4)}),
       XmlScore(XmlNote('C', 5, 4, "half", "<accidental parentheses=\"no\">sharp</accidental>")), kAccidentals, 0,
       0, 0, 1},
      {"a lost dot is missed", Truth({[] { SymbolNote n = Head(0, 35, 3); n.dots = 1; return n; }()}),
       XmlScore(XmlNote('C', 5, 2, "quarter")), kDots, 0, 0, 1, 0},
      {"a clef without its octave is wrong", Truth({Head(0, 28, 4)}, "G2-1"), XmlScore(XmlNote('C', 4, 4, "half")),
       kClefs, 0, 1, 0, 0},
      {"an octave clef read whole is right", Truth({Head(0, 28, 4)}, "G2-1"),
       XmlScore(XmlNote('C', 4, 4, "half"),
                "<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>"),
       kClefs, 1, 0, 0, 0},
      {"a rest read where the truth has none is extra", Truth({Head(0, 35, 2)}),
       XmlScore(XmlNote('C', 5, 2, "quarter") + "<note><rest/><duration>2</duration><type>quarter</type></note>"),
       kRests, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // The cases share the expectations below, so a failure needs this trace to tell which one it
    // was.
    SCOPED_TRACE(c.what);
    SymbolPage found = FoundSymbols(c.found);
    // Staves are counted as symbols too, so the found page is given the same single staff as the
    // truth.
    found.staves = 1;
    // Only the case's own kind is looked at; the same fault may also show in other kinds,
    // unchecked here.
    const SymbolTally t = CompareSymbols(c.truth, found).kinds[c.kind];
    // EXPECT rather than ASSERT, so that one wrong count hides neither the other three nor the
    // later cases.
    EXPECT_EQ(c.right, t.right);
    EXPECT_EQ(c.wrong, t.wrong);
    EXPECT_EQ(c.missed, t.missed);
    EXPECT_EQ(c.extra, t.extra);
  }
}

// The rate's sum: every kind of a faultless bar is right, and a bar the
// score lacks misses its barline and all its symbols.
TEST(SymbolEvaluation, AMissingBarMissesItsBarlineAndSymbols) {
  // Lengths 1 + 1 + 2 fill the four eighths of 2/4.
  SymbolPage truth = Truth({Head(0, 35, 1, 1), Head(1, 36, 1, 1), Head(2, 35, 2)});
  // The second bar copies the first; push_back may take an element of its own vector even when it
  // reallocates.
  truth.staffs[0].bars.push_back(truth.staffs[0].bars[0]);
  // The score has the first bar only. Its eighths have no <beam>, so they match the truth's
  // flagged heads.
  SymbolPage found = FoundSymbols(
      XmlScore(XmlNote('C', 5, 1, "eighth") + XmlNote('D', 5, 1, "eighth") + XmlNote('C', 5, 2, "quarter")));
  found.staves = 1;
  const SymbolCounts c = CompareSymbols(truth, found);
  // Both bars together: 21 symbols, the clef and time counted once since the second bar doesn't
  // repeat them.
  EXPECT_EQ(1 + 2 + 1 + 1 + 6 + 6 + 4, c.Total().truth);  // staves, barlines, clef, time, heads, stems, flags
  // The second bar alone: its barline, 3 heads, 3 stems and 2 flags, 9 of the 21.
  EXPECT_EQ(1 + 3 + 3 + 2, c.Total().missed);
  // With nothing wrong or extra, the first bar's symbols were paired with their own and not with
  // the copy's.
  EXPECT_EQ(0, c.Total().wrong + c.Total().extra);
}

}  // namespace
