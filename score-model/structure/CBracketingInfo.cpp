/*
 * Edits the bracket groups of a part as bit flags, looking only at adjacent entries: no group is
 * stored as an object, it follows from the member, top and bottom bits of neighbouring staves. The
 * constructor takes the flags, the insert methods place a staff and hand its position to the
 * connect methods, which move a group's end bit from the neighbour to the newcomer, and
 * SetBracketing writes the result back. None of these calls Correct, so a caller that wants
 * missing ends completed runs it before SetBracketing.
 */
#include "score-model/structure/CBracketingInfo.h"

#include <algorithm>

#include "operations/CScoreOperator.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

namespace {

const unsigned int IDS_UNDO_BRACKETING = 44106;

}  // namespace

bool CBracketingInfoStaff::IsOssia() const { return m_pStaff != nullptr && m_pStaff->GetStaffType() != 0; }

CBracketingInfo::CBracketingInfo(CPart* part) : m_pPart(part) {
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  if (grid == nullptr) return;
  for (int i = 0; i < grid->GetNumOfStaffs(); ++i) {
    CStaff* staff = grid->GetStaffRef(i);
    // A null staff gets no entry, so entry numbers can differ from the grid's staff numbers.
    if (staff != nullptr) m_Staffs.emplace_back(staff, staff->GetBracketing());
  }
}

CString CBracketingInfo::GetPartName(int i) const {
  if (!IsEntry(i) || GetEntry(i).m_pStaff == nullptr) return CString();
  return GetEntry(i).m_pStaff->GetName();
}

void CBracketingInfo::SetBracketing(CScoreOperator* op) {
  if (op != nullptr) op->BeginOperation(IDS_UNDO_BRACKETING);
  for (const CBracketingInfoStaff& entry : m_Staffs)
    if (entry.m_pStaff != nullptr && entry.m_nFlags != entry.m_pStaff->GetBracketing())
      entry.m_pStaff->SetBracketing(op, entry.m_nFlags);
  // Comes after the loop so that the check meets the new flags; it runs even when no staff
  // changed.
  if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr) m_pPart->GetSystemManager()->ChceckPedals();
  if (op != nullptr) op->FinishOperation();
}

void CBracketingInfo::Correct(unsigned long member, unsigned long top, unsigned long bottom) {
  for (int i = 0; i < GetCount(); ++i) {
    unsigned long& flags = GetEntry(i).m_nFlags;
    if (!(flags & member)) continue;
    // The entry above has already been completed in this pass, the one below has not; a place
    // beyond either end counts as no member. Barline flags 1, 1, 0 become 3, 5, 0, and a lone 1
    // becomes 7.
    unsigned long previous = i > 0 ? GetEntry(i - 1).m_nFlags : 0;
    unsigned long next = i + 1 < GetCount() ? GetEntry(i + 1).m_nFlags : 0;
    if (!(previous & member) || (previous & bottom)) flags |= top;
    if (!(next & member) || (next & top)) flags |= bottom;
  }
}

void CBracketingInfo::Correct() {
  Correct(BRACKET_BARLINE_MEMBER, BRACKET_BARLINE_TOP, BRACKET_BARLINE_BOTTOM);
  Correct(BRACKET_BRACE_MEMBER, BRACKET_BRACE_TOP, BRACKET_BRACE_BOTTOM);
  Correct(BRACKET_GRAND_MEMBER, BRACKET_GRAND_TOP, BRACKET_GRAND_BOTTOM);
}

void CBracketingInfo::InsertStaffAtPos(int pos, CStaff* staff) {
  // A place outside the copy inserts at its nearer end.
  pos = std::clamp(pos, 0, GetCount());
  m_Staffs.insert(m_Staffs.begin() + pos, CBracketingInfoStaff(staff, staff != nullptr ? staff->GetBracketing() : 0));
}

void CBracketingInfo::InsertStaff(int pos, CStaff* newStaff, CStaff* model) {
  InsertStaffAtPos(pos, newStaff);
  if (model == nullptr || newStaff == nullptr) return;
  // Repeats the clamp of InsertStaffAtPos for a count that is now one larger: with three entries,
  // pos 9 was inserted at 3, and 3 is the limit here too.
  pos = std::clamp(pos, 0, GetCount() - 1);
  if (model->GetIndex() >= newStaff->GetIndex())
    ConnectToNextAllKinds(pos);
  else
    ConnectToPrevAllKinds(pos);
}

void CBracketingInfo::InsertStaffBefore(int i, CStaff* staff) {
  int pos = std::clamp(i - 1, 0, GetCount());
  InsertStaffAtPos(pos, staff);
  ConnectToNextAllKinds(pos);
}

void CBracketingInfo::InsertStaffAfter(int i, CStaff* staff) {
  int pos = std::clamp(i + 1, 0, GetCount());
  InsertStaffAtPos(pos, staff);
  ConnectToPrevAllKinds(pos);
}

void CBracketingInfo::ConnectToNextAllKinds(int pos) {
  ConnectStaffToNext(pos, BRACKET_BARLINE_MEMBER, BRACKET_BARLINE_TOP, BRACKET_BARLINE_BOTTOM);
  ConnectStaffToNext(pos, BRACKET_BRACE_MEMBER, BRACKET_BRACE_TOP, BRACKET_BRACE_BOTTOM);
  ConnectStaffToNext(pos, BRACKET_GRAND_MEMBER, BRACKET_GRAND_TOP, BRACKET_GRAND_BOTTOM);
}

void CBracketingInfo::ConnectToPrevAllKinds(int pos) {
  ConnectStaffToPrev(pos, BRACKET_BARLINE_MEMBER, BRACKET_BARLINE_TOP, BRACKET_BARLINE_BOTTOM);
  ConnectStaffToPrev(pos, BRACKET_BRACE_MEMBER, BRACKET_BRACE_TOP, BRACKET_BRACE_BOTTOM);
  ConnectStaffToPrev(pos, BRACKET_GRAND_MEMBER, BRACKET_GRAND_TOP, BRACKET_GRAND_BOTTOM);
}

void CBracketingInfo::ConnectStaffToNext(int pos, unsigned long member, unsigned long top, unsigned long bottom) {
  if (!IsEntry(pos)) return;
  CBracketingInfoStaff& entry = GetEntry(pos);
  unsigned long& e = entry.m_nFlags;
  if (!IsEntry(pos + 1) || !(GetEntry(pos + 1).m_nFlags & member)) {
    // Clears this kind only: for barlines, 17 becomes 16 and the brace membership stays.
    e &= ~(member | top | bottom);
    return;
  }
  unsigned long& n = GetEntry(pos + 1).m_nFlags;
  e &= ~(top | bottom);
  if (entry.IsOssia()) {
    // An ossia staff never takes over the neighbour's end bit. Inside a barline group (n = 1) it
    // joins as 1; above the group's top (n = 3) it becomes a barline group of its own, 7, and n
    // stays 3.
    if (!(n & top))
      e |= member;
    else if (member == BRACKET_BARLINE_MEMBER)
      e |= member | top | bottom;
    return;
  }
  e |= member;
  // The new staff now stands above the old top, so the top bit moves up: e = 0, n = 3 become 3 and
  // 1. Left on both, it would split the group.
  if (n & top) {
    n &= ~top;
    e |= top;
  }
}

void CBracketingInfo::ConnectStaffToPrev(int pos, unsigned long member, unsigned long top, unsigned long bottom) {
  if (!IsEntry(pos)) return;
  CBracketingInfoStaff& entry = GetEntry(pos);
  unsigned long& e = entry.m_nFlags;
  if (!IsEntry(pos - 1) || !(GetEntry(pos - 1).m_nFlags & member)) {
    e &= ~(member | top | bottom);
    return;
  }
  unsigned long& p = GetEntry(pos - 1).m_nFlags;
  e &= ~(top | bottom);
  if (entry.IsOssia()) {
    if (!(p & bottom))
      e |= member;
    else if (member == BRACKET_BARLINE_MEMBER)
      e |= member | top | bottom;
    return;
  }
  e |= member;
  // Mirror case at the lower end: p = 5 and e = 0 become 1 and 5, while below a staff in mid-group
  // (p = 1) the new one gets just the member bit.
  if (p & bottom) {
    p &= ~bottom;
    e |= bottom;
  }
}
