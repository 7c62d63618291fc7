/*
 * Creates the container with no range selected and no other state.
 */
#include "midi/model/CMidiRangeSelectionObject.h"

CMidiRangeSelectionObject::CMidiRangeSelectionObject(unsigned int id)
    : CMidiObject(id), m_nSelStart(-1), m_nSelEnd(-1) {}

CMidiRangeSelectionObject::~CMidiRangeSelectionObject() = default;
