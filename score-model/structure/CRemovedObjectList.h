// CRemovedObjectList: what an edit or a load took out of the model and
// destroyed, each object by its identifier and type code. Only these stay
// meaningful after the object is gone: an address would match whatever new
// object is later made at the same place.
#pragma once

#include <list>

struct CRemovedObject {
  unsigned int m_nID;
  unsigned long m_nType;
};

class CRemovedObjectList : public std::list<CRemovedObject> {
 public:
  void Add(unsigned int id, unsigned long type) { push_back(CRemovedObject{id, type}); }
  bool Contains(unsigned int id, unsigned long type) const {
    for (const CRemovedObject& r : *this)
      if (r.m_nID == id && r.m_nType == type) return true;
    return false;
  }
};
