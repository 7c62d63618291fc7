// COpLongChunkCreate: creates a spanner data object of a kind (by its type
// code) with a given identifier and subtype on a staff. The path names the
// staff and, at the chunk level, the new identifier (not searched). Inverts
// into the deletion of the same identifier.
#pragma once

#include <functional>

#include "score-model/atoms/CLongChunkAtom.h"

class CLongChunkData;
class CStaff;

class COpLongChunkCreate : public CLongChunkAtom {
 public:
  // What makes a data object of one kind: identifier and subtype.
  typedef std::function<CLongChunkData*(unsigned int id, int subtype)> Maker;

  COpLongChunkCreate(CStaff* staff, unsigned long type, unsigned int id, int subtype);
  // The inverse's form: a path (part, staff, identifier), type, subtype and
  // the place in the staff's list the deleted spanner held.
  COpLongChunkCreate(const unsigned int* path, unsigned long type, int subtype, CScore* score, int index);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Makes the object of the kind and enters it into the staff; false,
  // nothing made, for a type code no kind has registered.
  static bool DoIt(CStaff* staff, unsigned long type, unsigned int id, int subtype);
  // Each spanner kind registers its maker here (the beam does so itself).
  static void RegisterKind(unsigned long type, Maker maker);

 private:
  unsigned long m_nType;
  int m_nSubType;
  int m_nIndex;  // -1: appended
};
