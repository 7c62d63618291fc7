// CBracketingInfo: an editable copy of the bracketing flags of every staff of
// one part, in staff order. The bracket dialog edits the copy, new staves are
// connected to their neighbours' groups in it, Correct completes the group
// ends, and SetBracketing writes every changed staff back as one undoable
// operation. Nothing reaches the staves before SetBracketing; the copy lives
// for one command.
//
// Three group kinds, each with a member, a top and a bottom bit: one barline
// through the staves (1, 2, 4), a brace (16, 32, 64) and a grand staff (256,
// 512, 1024). A group is a run of consecutive members from a staff with the
// top bit to a staff with the bottom bit.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"

class CPart;
class CScoreOperator;
class CStaff;

const unsigned long BRACKET_BARLINE_MEMBER = 1;
const unsigned long BRACKET_BARLINE_TOP = 2;
const unsigned long BRACKET_BARLINE_BOTTOM = 4;
const unsigned long BRACKET_BRACE_MEMBER = 16;
const unsigned long BRACKET_BRACE_TOP = 32;
const unsigned long BRACKET_BRACE_BOTTOM = 64;
const unsigned long BRACKET_GRAND_MEMBER = 256;
const unsigned long BRACKET_GRAND_TOP = 512;
const unsigned long BRACKET_GRAND_BOTTOM = 1024;

// One staff and its edited flags (copied from the staff on construction).
struct CBracketingInfoStaff {
  CBracketingInfoStaff(CStaff* staff, unsigned long flags) : m_pStaff(staff), m_nFlags(flags) {}
  // The staff is an ossia staff (its kind is not 0).
  bool IsOssia() const;

  CStaff* m_pStaff;
  unsigned long m_nFlags;
};

class CBracketingInfo {
 public:
  // One entry per staff of the part's grid, with the staff's current flags.
  explicit CBracketingInfo(CPart* part);

  CPart* GetPart() const { return m_pPart; }
  int GetCount() const { return static_cast<int>(m_Staffs.size()); }
  CBracketingInfoStaff& GetEntry(int i) { return m_Staffs.at(static_cast<size_t>(i)); }
  const CBracketingInfoStaff& GetEntry(int i) const { return m_Staffs.at(static_cast<size_t>(i)); }
  // The name of entry i's staff.
  CString GetPartName(int i) const;

  // One operation (text 44106): every staff whose entry differs from its
  // current flags gets them (undoable when the operator records), every
  // staff checks its pedals. An unedited copy leaves an empty operation.
  void SetBracketing(CScoreOperator* op);

  // Completes the ends of one group kind: a member gains the top bit when
  // the entry above is no member or ends a group, the bottom bit when the
  // entry below is no member or starts one. Bits are only added.
  void Correct(unsigned long member, unsigned long top, unsigned long bottom);
  // The three kinds: barline, brace, grand staff.
  void Correct();

  // Inserts an entry for the staff at pos (later entries move down), with
  // its current flags. The copy must not be empty.
  void InsertStaffAtPos(int pos, CStaff* staff);
  // InsertStaffAtPos, then, with a model staff, connects the new entry for
  // the three kinds to the neighbour on the model's side: the next entry
  // when the model's index is not below the new staff's, else the previous.
  void InsertStaff(int pos, CStaff* newStaff, CStaff* model);
  // Inserts at i - 1 and connects to the next entry; at i + 1 and connects to
  // the previous one.
  void InsertStaffBefore(int i, CStaff* staff);
  void InsertStaffAfter(int i, CStaff* staff);
  // Joins entry pos to the group of the entry below (above) it, or takes it
  // out of every group of that kind when that entry is no member.
  void ConnectStaffToNext(int pos, unsigned long member, unsigned long top, unsigned long bottom);
  void ConnectStaffToPrev(int pos, unsigned long member, unsigned long top, unsigned long bottom);

 private:
  bool IsEntry(int i) const { return i >= 0 && i < GetCount(); }
  void ConnectToNextAllKinds(int pos);
  void ConnectToPrevAllKinds(int pos);

  CPart* m_pPart;
  std::vector<CBracketingInfoStaff> m_Staffs;
};
