/*
 * Keeps an editable list of a part's staves without ossias, one row for each staff, built from the
 * part, from a laid-out system or from both combined. Rows hold copies of names, template and
 * instruments, so changing a row does not change its staff. Rows are matched through the master
 * index, the staff's number counted without ossias. The methods that take a row index do not
 * generally check it, so the caller must keep it below the row count.
 */
#include "editing/CMasterSystemInfo.h"

#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-base/user-libraries/CVoices.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

CMasterSystemInfoStaff::CMasterSystemInfoStaff(CStaff* staff) {
  SetStaff(staff);
  m_bOssia = staff != nullptr && staff->GetStaffType() != 0;
}

CMasterSystemInfoStaff::CMasterSystemInfoStaff(CQVFStaff* laidOut) : m_pQVFStaff(laidOut), m_bVisible(true) {
  SetStaff(laidOut != nullptr ? laidOut->GetStaff() : nullptr);
}

// With a null staff the other fields keep what they held.
void CMasterSystemInfoStaff::SetStaff(CStaff* staff) {
  m_pStaff = staff;
  if (staff == nullptr) return;
  m_strName = staff->GetName();
  m_strAbbr = staff->GetNameAbbr();
  m_nTemplate = staff->GetTemplateIndex();
  for (int v = 0; v < 4; ++v) m_anInstrument[v] = staff->GetInstrumentNumber(v);
}

// Attaches the laid-out staff and marks the row visible, leaving names and instruments alone.
void CMasterSystemInfoStaff::SetQVFStaff(CQVFStaff* laidOut) {
  m_pQVFStaff = laidOut;
  m_bVisible = true;
}

int CMasterSystemInfoStaff::GetMasterIndex() const { return m_pStaff != nullptr ? m_pStaff->GetNumberNoOssia() : -1; }

CPart* CMasterSystemInfoStaff::GetPart() const { return m_pStaff != nullptr ? m_pStaff->GetPart() : nullptr; }

void CMasterSystemInfo::GetFromPart(CPart* part) {
  m_pPart = part;
  m_Staves.clear();
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  for (int i = 0; i < grid->GetNumOfStaffs(); ++i) {
    CStaff* staff = grid->GetStaffRef(i);
    // Because ossias are skipped here, a row's position equals its master index, which
    // GetFromCurrSystem relies on.
    if (staff == nullptr || staff->IsOssia()) continue;
    m_Staves.emplace_back(staff);
  }
}

void CMasterSystemInfo::GetFromSystem(CQVFSystem* line) {
  m_Staves.clear();
  m_pPart = nullptr;
  if (line == nullptr) return;
  for (int i = 0; i < line->GetNumOfStaffs(); ++i) {
    CQVFStaff* laidOut = line->GetStaffOfNum(i);
    if (laidOut == nullptr || laidOut->GetStaff() == nullptr || laidOut->IsOssia()) continue;
    m_Staves.emplace_back(laidOut);
  }
  // The part is taken from the first row, so a system without usable staves leaves it null.
  if (!m_Staves.empty()) m_pPart = m_Staves.front().GetPart();
}

void CMasterSystemInfo::GetFromCurrSystem(CMasterSystemInfo* line) {
  // The rows are rebuilt here before those of line are read, so line must be another object.
  // Example: if a part has four staves and line shows masters 0 and 2, the list gets four rows,
  // and rows 0 and 2 receive their laid-out staves.
  GetFromPart(line != nullptr ? line->GetPart() : nullptr);
  if (line == nullptr) return;
  for (const CMasterSystemInfoStaff& row : line->m_Staves) {
    const int master = row.GetMasterIndex();
    if (master >= 0 && master < GetCount()) m_Staves[size_t(master)].SetQVFStaff(row.m_pQVFStaff);
  }
}

int CMasterSystemInfo::InsertStaveFromMaster(int masterIndex) {
  // Keeps the rows in master order and never adds a staff twice. Example: with masters 0, 1 and 4,
  // inserting 3 stops at row 2, puts the new row there and returns 2, while inserting 1 just
  // returns 1. The result is -1 when the part has no such staff.
  size_t at = 0;
  for (; at < m_Staves.size(); ++at) {
    const int master = m_Staves[at].GetMasterIndex();
    if (master == masterIndex) return static_cast<int>(at);
    if (master > masterIndex) break;
  }
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  CStaff* staff = grid != nullptr ? grid->GetNoOssiaStaffRef(masterIndex) : nullptr;
  if (staff == nullptr) return -1;
  m_Staves.insert(m_Staves.begin() + static_cast<long>(at), CMasterSystemInfoStaff(staff));
  return static_cast<int>(at);
}

bool CMasterSystemInfo::HasVisibleMeasures(int i) const {
  const CStaff* staff = GetStaff(i);
  return staff != nullptr && staff->HasVisibleMeasure();
}

void CMasterSystemInfo::SetPartAbbrName(int i, const CString& abbreviation, const CString& name) {
  m_Staves[size_t(i)].m_strAbbr = abbreviation;
  m_Staves[size_t(i)].m_strName = name;
}

int CMasterSystemInfo::GetVoiceInstrIdxMaster(int i, int voice) const {
  // A voice outside 0 to 3 reads as 0, and the setter below ignores it.
  if (voice < 0 || voice > 3) return 0;
  return m_Staves[size_t(i)].m_anInstrument[voice];
}

void CMasterSystemInfo::SetVoiceInstrIdxMaster(int i, int voice, int instrument) {
  if (voice < 0 || voice > 3) return;
  m_Staves[size_t(i)].m_anInstrument[voice] = instrument;
}

// Copies only the descriptive data. The target row keeps its own staff, laid-out staff and
// visibility, so it still stands for the same staff under another name.
void CMasterSystemInfo::CopyData(int to, int from) {
  if (to == from) return;
  CMasterSystemInfoStaff& target = m_Staves[size_t(to)];
  const CMasterSystemInfoStaff& source = m_Staves[size_t(from)];
  target.m_strName = source.m_strName;
  target.m_strAbbr = source.m_strAbbr;
  target.m_nTemplate = source.m_nTemplate;
  for (int v = 0; v < 4; ++v) target.m_anInstrument[v] = source.m_anInstrument[v];
}

void CMasterSystemInfo::SetDataFromVoices(int i, int templateIndex, CVoices* templates) {
  // Without a matching template the row stays unchanged.
  if (templates == nullptr || templateIndex < 0 || templateIndex >= templates->GetCount()) return;
  const VOICE_TEMPLATE& t = templates->m_voices[templateIndex];
  CMasterSystemInfoStaff& row = m_Staves[size_t(i)];
  row.m_strName = CString(t.name);
  row.m_strAbbr = CString(t.abbr);
  row.m_nTemplate = templateIndex;
  // A template has a single instrument, so all four voices of the row get the same one.
  for (int v = 0; v < 4; ++v) row.m_anInstrument[v] = t.instrument;
}

bool CMasterSystemInfo::CanAdd() const {
  const CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  // The limit applies to all staves of the grid, ossias included, so the number of rows here can
  // be lower than the number tested.
  return grid != nullptr && grid->GetNumOfStaffs() < kMaxStaves;
}

bool CMasterSystemInfo::CanRemove() const {
  const CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  return grid != nullptr && grid->CanRemoveStaff();
}
