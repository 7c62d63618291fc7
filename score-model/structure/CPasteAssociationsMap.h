// CPasteAssociationsMap: what a paste has made so far, for the pasted
// objects that refer to others. It maps identifiers of copied objects to the
// objects of the destination that received their content, and the copied
// measures to the destination measures registered for them at an offset
// (a copied measure may be spread over several destination measures when
// the paste shifts it).
#pragma once

#include <map>
#include <utility>

class CMeasure;
class CScoreObject;

class CPasteAssociationsMap {
 public:
  virtual ~CPasteAssociationsMap() = default;
  // Remembers which new object replaces the copied object sourceId; a later
  // entry for the same identifier replaces the earlier one.
  void insert(std::pair<int, CScoreObject*> entry);
  void insert(unsigned int sourceId, CScoreObject* target) { insert({static_cast<int>(sourceId), target}); }
  // The object that replaced the copied object, or null.
  CScoreObject* find(unsigned int sourceId) const;
  // Registers the destination measure that receives the copied measure id
  // from logical position offset on.
  void insertMeasure(int id, int offset, CMeasure* measure);
  // Among the destination measures registered for the copied measure, the
  // one registered at the largest offset not above pos; null when the
  // measure is not registered or no offset fits.
  CMeasure* findMeasure(int sourceMeasureId, int pos) const;
  // Forgets everything: each paste starts with an empty map.
  void clear() {
    m_Objects.clear();
    m_Measures.clear();
  }

 private:
  std::map<int, CScoreObject*> m_Objects;
  std::map<int, std::map<int, CMeasure*>> m_Measures;
};
