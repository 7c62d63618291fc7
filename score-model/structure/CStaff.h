// CStaff: one row of a part's grid (type code 'staf'): its measures, one slot
// per bar, its kind (0 normal, 1 ossia above, 2 ossia below) and its index
// from the top.
//
// Only what the grid needs is here so far: the measure slots, the index, the
// kind and a record without body. Names, instruments, clefs and the staff's
// own record body come with the staff's editing.
#pragma once

#include <vector>

#include "score-model/structure/CScoreObject.h"

class CMeasure;
class CPart;
class CQVFSaver;
class CSystemManager;

typedef int STAFF_TYPE;  // 0 normal, 1 ossia above, 2 ossia below

class CStaff : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("staf");

  explicit CStaff(unsigned int id);
  ~CStaff() override;
  CStaff(const CStaff&) = delete;
  CStaff& operator=(const CStaff&) = delete;

  // Binds the staff to its grid at index, with barCount empty measure slots.
  void CreateStaff(CSystemManager* manager, int index, int barCount);

  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  STAFF_TYPE GetStaffType() const { return m_nStaffType; }
  void SetStaffType(STAFF_TYPE type) { m_nStaffType = type; }
  CSystemManager* GetSystemManager() const { return m_pManager; }
  void SetSystemManager(CSystemManager* manager) { m_pManager = manager; }
  // The part of the staff's grid; null for a staff outside a grid.
  CPart* GetPart() const;

  int GetNumOfMeasures() const { return static_cast<int>(m_Measures.size()); }
  // The measure at pos; null for an empty slot or a position outside.
  CMeasure* GetMeasure(int pos) const;
  // Stores the measure at pos, growing the slots when pos lies beyond them.
  void SetMeasure(int pos, CMeasure* measure);
  // The slot of the measure; -1 when the staff does not list it.
  int FindMeasure(const CMeasure* measure) const;
  void InsertMeasureAtPos(int pos, CMeasure* measure);
  // Takes the slot out; with keep the measure survives (the caller owns it),
  // otherwise it is not touched here either: the bar owns its measures.
  void RemoveMeasureAtPos(int pos, bool keep);
  // The staff's measure with that identifier; null when none.
  CMeasure* FindMeasureByID(unsigned int id) const;

  void AddToList(CScoreObjectList& list) override;
  virtual void Save(CQVFSaver& saver, bool copyOnly);

 private:
  CSystemManager* m_pManager;
  int m_nIndex;
  STAFF_TYPE m_nStaffType;
  std::vector<CMeasure*> m_Measures;  // not owned: the bars own the measures
};
