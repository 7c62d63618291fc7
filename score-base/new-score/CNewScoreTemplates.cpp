/*
 * Reads score templates from a whitespace-separated text resource at construction and finds them
 * by id. The text starts with a count, and each record is a header followed by eight fields per
 * staff. A staff group that fails to parse ends the load, and the templates stored before it stay
 * available.
 */
#include "score-base/new-score/CNewScoreTemplates.h"

#include <fstream>

#include "framework/foundation/CString.h"
#include "services/PathUtils.h"

CNewScoreTemplates::CNewScoreTemplates() {
  CString path;
  path.Format("%s%s", GetResourceDir().GetString(), "SysTempl.dat");
  Load(path.GetString());
}

// Ignores the first two characters and folds the other four as hex digits, so "0x01A3" gives 419.
// A character that is no hex digit counts as 0.
unsigned short CNewScoreTemplates::Hex(const std::string& token) {
  if (token.size() != 6) return 0;
  unsigned value = 0;
  for (size_t i = 2; i < 6; ++i) {
    const char c = token[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = unsigned(c - 'A' + 10);
    value = value * 16 + digit;
  }
  return static_cast<unsigned short>(value);
}

void CNewScoreTemplates::Load(const char* path) {
  m_nCount = 0;
  for (NewScoreTemplateData& t : m_Templates) t = NewScoreTemplateData{};
  std::ifstream in(path);
  if (!in) return;
  int announced = 0;
  if (!(in >> announced)) return;
  // Dropped templates use up this limit too, because the loop counts records read, not records
  // kept.
  if (announced > kMaxTemplates) announced = kMaxTemplates;
  for (int read = 0; read < announced; ++read) {
    NewScoreTemplateData t;
    std::string flag;
    if (!(in >> t.id >> t.fileName >> t.lines >> t.linesA4 >> t.staves >> t.barsPerLine)) break;
    in >> flag;
    t.flagT = flag == "T";
    in >> flag;
    t.flagP = flag == "P";
    if (t.staves < 0) break;
    bool complete = true;
    // Runs over every staff in the text, even those not kept, so that the stream stands at the
    // next record's header afterwards.
    for (int s = 0; s < t.staves; ++s) {
      NewScoreTemplateStaff staff{};
      std::string bracketing;
      if (!(in >> staff.lineDistance >> staff.lineDistanceA4 >> staff.templateIndex >> staff.distanceBelow >>
            staff.distanceBelowA4 >> bracketing >> staff.clef >> staff.keySignature)) {
        complete = false;
        break;
      }
      staff.bracketing = Hex(bracketing);
      // Staves past the record's room are read and not kept.
      if (s < NewScoreTemplateData::kMaxStaves) t.staff[s] = staff;
    }
    if (!complete) break;
    // Templates of more staves than a new score is set up with are dropped.
    if (t.staves > kMaxTemplateStaves) continue;
    m_Templates[m_nCount++] = t;
  }
}

int CNewScoreTemplates::FindTemplateById(const std::string& id) const {
  for (int i = 0; i < m_nCount; ++i)
    if (m_Templates[i].id == id) return i;
  // With duplicate ids the first one loaded wins.
  return -1;
}
