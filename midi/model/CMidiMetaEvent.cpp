#include "midi/model/CMidiMetaEvent.h"

CMidiMetaEvent::CMidiMetaEvent(unsigned int id, int metaType) : CMidiTrackEvent(id), m_nMetaType(metaType) {
  SetStatus(0xFF);
}

CMidiMetaEvent::~CMidiMetaEvent() = default;
