// CNewScoreTemplates: the table of new-score templates, read once from the
// text file "SysTempl.dat" in the resources folder when it is made. Each
// template names a ready-made score file in the resources folder and the
// layout of its system (lines per page, staves, bars per line and, per
// staff, distances for A4 and for other paper, instrument template,
// bracketing, clef and key signature). The new-score dialog and the
// document's new-score path each make their own table.
//
// The file is whitespace-separated tokens: the template count (more than 20
// read as 20), then per template its identifier, its score file name, lines
// per page for other paper and for A4, the staff count n and the bars per
// line, a "T" or other token, a "P" or other token, and n staff records of
// line distance (other, A4), instrument template, distance below (other,
// A4), bracketing as a six-character token ("0x" and four hexadecimal
// digits), clef and key signature. A template of more than three staves is
// read and dropped.
#pragma once

#include <string>

struct NewScoreTemplateStaff {
  int lineDistance;      // tenths of a point, paper other than A4
  int lineDistanceA4;
  int templateIndex;     // instrument template of the staff
  int distanceBelow;     // tenths of a point to the next staff (or line of music)
  int distanceBelowA4;
  int bracketing;        // bracket and brace flags of the staff
  int clef;              // a ClefType
  int keySignature;      // n > 0 sharps, n < 0 flats
};

struct NewScoreTemplateData {
  static constexpr int kMaxStaves = 32;
  std::string id;
  std::string fileName;
  int lines = 0;    // lines of music per page, paper other than A4
  int linesA4 = 0;
  int staves = 0;
  int barsPerLine = 0;
  bool flagT = false;
  bool flagP = false;
  NewScoreTemplateStaff staff[kMaxStaves] = {};
};

class CNewScoreTemplates {
 public:
  static constexpr int kMaxTemplates = 20;
  // The templates that can be held with their staves: more are dropped.
  static constexpr int kMaxTemplateStaves = 3;

  // Empty, then reads "SysTempl.dat" of the resources folder.
  CNewScoreTemplates();
  // Replaces the table with the file's templates; a file that cannot be
  // opened leaves none.
  void Load(const char* path);
  // The index of the first template with that identifier, -1 when none.
  int FindTemplateById(const std::string& id) const;
  int GetCount() const { return m_nCount; }
  const NewScoreTemplateData& Get(int i) const { return m_Templates[i]; }
  // A bracketing token: six characters of which the last four are
  // hexadecimal digits (others count as 0); any other length gives 0.
  static unsigned short Hex(const std::string& token);

 private:
  NewScoreTemplateData m_Templates[kMaxTemplates];
  int m_nCount = 0;
};
