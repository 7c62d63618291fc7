// COpLongChunkUncommonName: sets a spanner's own name.
// Inverts into itself with the old and new values swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/atoms/CLongChunkAtom.h"

class COpLongChunkUncommonName : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpLongChunkUncommonName(CLongChunkData* data, const CString& value);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom.
  static bool DoIt(CLongChunkData* data, const CString& value);

 private:
  COpLongChunkUncommonName(const COpLongChunkUncommonName& inverseOf, bool);

  CString m_New;
  CString m_Old;
};
