// CVisitingCopies: the invisible copies that a pedal mark or a long pedal's
// step keeps on the other staves of its grand staff, one per staff, each
// in that staff's measure of the same bar at the same logical position, so
// that every staff's track plays the pedal. The owner creates the copies
// (with its kind) through a maker; a copy names its owner and detaches
// itself when it is destroyed.
//
// TCopy is a measure chunk with SetOwner(owner*) and GetOwner().
#pragma once

#include <algorithm>
#include <functional>
#include <list>

#include "operations/CScoreIdGenerator.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

template <class TCopy>
class CVisitingCopies {
 public:
  // A new copy with an identifier (assigned to the owner by the caller).
  typedef std::function<TCopy*(unsigned int id)> Maker;

  explicit CVisitingCopies(CMeasureChunk* owner) : m_pOwner(owner) {}
  CVisitingCopies(const CVisitingCopies&) = delete;
  CVisitingCopies& operator=(const CVisitingCopies&) = delete;

  // Drops the wrong copies, moves the rest to the owner's position, makes
  // the missing ones.
  void Verify(const Maker& make) {
    RemoveIncorrect();
    FixPositions();
    CreateMissing(make);
  }

  // A copy stays while its staff is in the owner's grand staff and its
  // measure in the owner's bar; others leave their measures and go.
  void RemoveIncorrect() {
    const CMeasure* measure = m_pOwner->GetMeasure();
    const CStaff* staff = m_pOwner->GetStaff();
    if (staff == nullptr) return;
    const std::list<TCopy*> copies = m_Copies;
    for (TCopy* copy : copies) {
      CMeasure* at = copy->GetMeasure();
      const bool keep = at != nullptr && at->GetStaff() != nullptr && staff->IsGrandStaffConnectedWith(at->GetStaff()) &&
                        at->GetSystem() == measure->GetSystem();
      if (keep) continue;
      if (at != nullptr)
        copy->RemoveSelfFromMeasure(at, true, nullptr);
      else
        delete copy;
    }
  }

  void FixPositions() {
    for (TCopy* copy : m_Copies) copy->SetLogicalPos(m_pOwner->GetLogicalPos());
  }

  // Every other staff of the grand staff, above and below the owner's,
  // without a copy gets one. A staff outside a grand staff has none.
  void CreateMissing(const Maker& make) {
    CStaff* own = m_pOwner->GetStaff();
    for (CStaff* staff = own; staff != nullptr && (staff->GetBracketing() & STAFF_GRAND_MEMBER);
         staff = staff->GetPrevStaff()) {
      if (staff != own && GetForStaff(staff) == nullptr) CreateForStaff(staff, make);
      if (staff->GetBracketing() & STAFF_GRAND_FIRST) break;
    }
    for (CStaff* staff = own; staff != nullptr && (staff->GetBracketing() & STAFF_GRAND_MEMBER);
         staff = staff->GetNextStaff()) {
      if (staff != own && GetForStaff(staff) == nullptr) CreateForStaff(staff, make);
      if (staff->GetBracketing() & STAFF_GRAND_LAST) break;
    }
  }

  // A copy in the staff's measure of the owner's bar, with the next
  // identifier of the score; none without that measure or a generator.
  TCopy* CreateForStaff(CStaff* staff, const Maker& make) {
    const CMeasure* measure = m_pOwner->GetMeasure();
    if (staff == nullptr || measure == nullptr || measure->GetSystem() == nullptr) return nullptr;
    CMeasure* target = staff->GetMeasure(static_cast<int>(measure->GetSystem()->GetPosition()));
    CScore* score = measure->GetScore();
    CScoreIdGenerator* generator = score != nullptr ? score->GetIDGen() : nullptr;
    if (target == nullptr || generator == nullptr) return nullptr;
    TCopy* copy = make(generator->GetNewID());
    Assign(copy);
    copy->SetLogicalPos(m_pOwner->GetLogicalPos());
    copy->InsertSelfToMeasure(target);
    return copy;
  }

  TCopy* GetForStaff(const CStaff* staff) const {
    for (TCopy* copy : m_Copies)
      if (copy->GetStaff() == staff) return copy;
    return nullptr;
  }

  void Assign(TCopy* copy) {
    if (copy == nullptr) return;
    if (std::find(m_Copies.begin(), m_Copies.end(), copy) == m_Copies.end()) m_Copies.push_back(copy);
    copy->SetOwnerDirect(m_pOwner);
  }

  void Deassign(TCopy* copy) {
    if (copy == nullptr) return;
    m_Copies.remove(copy);
    copy->SetOwnerDirect(nullptr);
  }

  // Every copy leaves its measure and goes (the owner is going).
  void DestroyAll() {
    const std::list<TCopy*> copies = m_Copies;
    for (TCopy* copy : copies) {
      Deassign(copy);
      if (copy->GetMeasure() != nullptr)
        copy->RemoveSelfFromMeasure(copy->GetMeasure(), true, nullptr);
      else
        delete copy;
    }
  }

  const std::list<TCopy*>& Get() const { return m_Copies; }

 private:
  CMeasureChunk* m_pOwner;  // not owned
  std::list<TCopy*> m_Copies;
};
