// CMasterSystemInfo: an editable snapshot of a part's staves, taken from the
// whole part (its master system: every staff but the ossia staves, in the
// part's order) or from one line of music (the staves the line shows, in the
// same order). Each row, a CMasterSystemInfoStaff, holds what the system
// dialog lets the user change about one staff: name, abbreviation, instrument
// template, the instrument of each of its four voices and whether it is
// shown. The snapshot never changes the score; the dialog turns its
// differences into undoable edits. Its pointers are valid while the part and
// the laid-out line it was taken from stay unchanged.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"

class CPart;
class CQVFStaff;
class CQVFSystem;
class CStaff;
class CVoices;

class CMasterSystemInfoStaff {
 public:
  // A row of the master system: not visible; ossia when the staff's type is
  // not 0; no laid-out staff.
  explicit CMasterSystemInfoStaff(CStaff* staff);
  // A row of a line: visible, with its laid-out staff.
  explicit CMasterSystemInfoStaff(CQVFStaff* laidOut);
  CMasterSystemInfoStaff(const CMasterSystemInfoStaff&) = default;
  CMasterSystemInfoStaff& operator=(const CMasterSystemInfoStaff&) = default;
  ~CMasterSystemInfoStaff() = default;

  // Name, abbreviation (the template's when the staff has none of its own),
  // template index and the four voices' programs from the staff.
  void SetStaff(CStaff* staff);
  void SetQVFStaff(CQVFStaff* laidOut);
  // The staff's place among the part's staves without ossias; -1 for an
  // ossia staff.
  int GetMasterIndex() const;
  CPart* GetPart() const;
  CStaff* GetStaff() const { return m_pStaff; }
  CQVFStaff* GetQVFStaff() const { return m_pQVFStaff; }

  CStaff* m_pStaff = nullptr;        // not owned
  CQVFStaff* m_pQVFStaff = nullptr;  // not owned; null when not from a line
  CString m_strName;
  CString m_strAbbr;
  int m_nTemplate = 0;
  int m_anInstrument[4] = {0, 0, 0, 0};
  bool m_bVisible = false;
  bool m_bOssia = false;
};

class CMasterSystemInfo {
 public:
  CMasterSystemInfo() = default;

  // One row per staff of the part, in its order, ossia staves left out
  // (none visible).
  void GetFromPart(CPart* part);
  // One row per laid-out staff of the line, ossia staves left out (all
  // visible); the part is the first row's.
  void GetFromSystem(CQVFSystem* line);
  // The master system of the line description's part, with the rows of the
  // staves the line shows visible and knowing their laid-out staff.
  void GetFromCurrSystem(CMasterSystemInfo* line);
  // The row of the staff at that master index: found, or built from the
  // part (not visible) and inserted in master order. Answers its position.
  int InsertStaveFromMaster(int masterIndex);

  int GetCount() const { return static_cast<int>(m_Staves.size()); }
  CPart* GetPart() const { return m_pPart; }
  const CMasterSystemInfoStaff& GetRow(int i) const { return m_Staves[size_t(i)]; }

  bool IsStaffVisible(int i) const { return m_Staves[size_t(i)].m_bVisible; }
  void ShowStaff(int i) { m_Staves[size_t(i)].m_bVisible = true; }
  void HideStaff(int i) { m_Staves[size_t(i)].m_bVisible = false; }
  CStaff* GetStaff(int i) const { return m_Staves[size_t(i)].m_pStaff; }
  CQVFStaff* GetQVFStaff(int i) const { return m_Staves[size_t(i)].m_pQVFStaff; }
  // Some measure of the row's staff is shown somewhere in the part.
  bool HasVisibleMeasures(int i) const;

  CString GetPartName(int i) const { return m_Staves[size_t(i)].m_strName; }
  CString GetPartAbbr(int i) const { return m_Staves[size_t(i)].m_strAbbr; }
  // Abbreviation first, then name.
  void SetPartAbbrName(int i, const CString& abbreviation, const CString& name);
  void SetPartAbbr(int i, const CString& abbreviation) { m_Staves[size_t(i)].m_strAbbr = abbreviation; }
  int GetTemplateNum(int i) const { return m_Staves[size_t(i)].m_nTemplate; }
  bool IsOssia(int i) const { return m_Staves[size_t(i)].m_bOssia; }
  int GetMasterIndex(int i) const { return m_Staves[size_t(i)].GetMasterIndex(); }
  int GetVoiceInstrIdxMaster(int i, int voice) const;
  void SetVoiceInstrIdxMaster(int i, int voice, int instrument);

  // Name, abbreviation, template and voice programs of row `from` to row
  // `to`; staff, laid-out staff and flags stay.
  void CopyData(int to, int from);
  // The template's name and abbreviation, its index, and its one program
  // in all four voices.
  void SetDataFromVoices(int i, int templateIndex, CVoices* templates);

  // The part may take another staff: the dialogs keep per-staff state for
  // kMaxStaves staves, counted by place in the staff list (ossias too).
  bool CanAdd() const;
  // The part has more than one staff, ossia staves counted.
  bool CanRemove() const;

  static const int kMaxStaves = 100;

 private:
  std::vector<CMasterSystemInfoStaff> m_Staves;
  CPart* m_pPart = nullptr;  // not owned
};
