/*
 * Copies of a MIDI object share its identifier and marks, while the base class carries over the
 * score link; nothing here makes an identifier unique.
 */
#include "score-base/midi-link/CMidiObject.h"

CMidiObject::CMidiObject(unsigned int id)
    : m_nID(id), m_bHighlighted(false), m_bSelected(false), m_bToCopy(false) {}

CMidiObject::CMidiObject(const CMidiObject& other)
    : CMidiSyncObject(other),
      m_nID(other.m_nID),
      m_bHighlighted(other.m_bHighlighted),
      m_bSelected(other.m_bSelected),
      m_bToCopy(other.m_bToCopy) {}

CMidiObject& CMidiObject::operator=(const CMidiObject& other) {
  if (this == &other) return *this;
  CMidiSyncObject::operator=(other);
  m_nID = other.m_nID;
  m_bHighlighted = other.m_bHighlighted;
  m_bSelected = other.m_bSelected;
  m_bToCopy = other.m_bToCopy;
  return *this;
}

CMidiObject::~CMidiObject() = default;

bool CMidiObject::SelectedToCopy() {
  // An unselected object also loses a copy mark left from before.
  ToCopy(IsSelected());
  return IsToCopy();
}
