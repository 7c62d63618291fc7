// The element that a symbol's hit rectangle stands for, as the property
// dialogs edit it: a piece of a long symbol (a slur, a trill, a tuplet…)
// or an end of one stands for the long symbol's data; any other symbol for
// itself. Null when that is not a T.
#pragma once

#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkEnd.h"

template <typename T>
T* SymbolElement(CChunk* chunk) {
  if (auto* piece = dynamic_cast<CLongChunk*>(chunk)) return dynamic_cast<T*>(piece->GetData());
  if (auto* end = dynamic_cast<CLongChunkEnd*>(chunk)) return dynamic_cast<T*>(end->GetLongChunkData());
  return dynamic_cast<T*>(chunk);
}
