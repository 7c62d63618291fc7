/*
 * Locks through a plat::CriticalRegion that is created and deleted with the object, returning the
 * outcome of Enter and Exit as BOOL.
 */
#include "framework/foundation/CCriticalSection.h"

#include "platform/threads/Sync.h"

IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CCriticalSection::CCriticalSection() : CSyncObject(nullptr), m_region(new plat::CriticalRegion) {}

CCriticalSection::~CCriticalSection() { delete m_region; }

BOOL CCriticalSection::Lock(DWORD) { return m_region->Enter() ? TRUE : FALSE; }

BOOL CCriticalSection::Unlock() { return m_region->Exit() ? TRUE : FALSE; }
