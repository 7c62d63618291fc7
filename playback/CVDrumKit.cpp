/*
 * Tracks the latest kit constructed in one static pointer, which deleting that kit clears again.
 */
#include "playback/CVDrumKit.h"

CVDrumKit* CVDrumKit::m_pInstance = nullptr;

CVDrumKit::CVDrumKit() { m_pInstance = this; }

CVDrumKit::~CVDrumKit() {
  if (m_pInstance == this) m_pInstance = nullptr;
}

CVDrumKit* CVDrumKit::GetInstance() {
  // The constructor stores the new object in m_pInstance, so the result of new is not needed here.
  if (m_pInstance == nullptr) new CVDrumKit;
  return m_pInstance;
}

void CVDrumKit::DeleteInstance() { delete m_pInstance; }
