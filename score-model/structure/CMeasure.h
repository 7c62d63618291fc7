// CMeasure: one cell of a part's grid, the music of one staff in one bar
// (type code 'meas'). The bar owns it; the staff lists it.
//
// Only what the grid needs is here so far: its bar and staff, the shown flag
// and a record without body. The symbols a measure holds, its time positions
// and its own record body come with the measure's editing.
#pragma once

#include "score-model/structure/CScoreObject.h"

class CChunk;
class CQVFSaver;
class CStaff;
class CSystem;

class CMeasure : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("meas");

  explicit CMeasure(unsigned int id);
  ~CMeasure() override;
  CMeasure(const CMeasure&) = delete;
  CMeasure& operator=(const CMeasure&) = delete;

  // Registers the measure with its bar and its staff (the staff slot at the
  // bar's position).
  void CreateMeasure(CSystem* bar, CStaff* staff);

  CSystem* GetSystem() const { return m_pSystem; }
  void SetSystem(CSystem* bar) { m_pSystem = bar; }
  CStaff* GetStaff() const { return m_pStaff; }
  void SetStaff(CStaff* staff) { m_pStaff = staff; }
  bool IsShown() const { return m_bShown; }
  void SetShown(bool shown) { m_bShown = shown; }
  // Set by the laid-out line for the measures it draws.
  bool IsVisibleInLayout() const { return m_bVisibleInLayout; }
  void SetVisibleInLayout(bool visible) { m_bVisibleInLayout = visible; }

  // The measure's chunk with that identifier; null when none. The measure
  // holds no symbols yet, so none is found.
  CChunk* FindChunkByID(unsigned int id) const;

  virtual void Save(CQVFSaver& saver, bool copyOnly);

 private:
  CSystem* m_pSystem;
  CStaff* m_pStaff;
  bool m_bShown;
  bool m_bVisibleInLayout;
};
