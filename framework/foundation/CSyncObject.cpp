/*
 * Supplies defaults that succeed at once; a concrete lock must still define the plain Unlock.
 */
#include "framework/foundation/CSyncObject.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)

CSyncObject::CSyncObject(LPCSTR) : m_hObject(nullptr) {}

BOOL CSyncObject::Lock(DWORD) { return TRUE; }

BOOL CSyncObject::Unlock(LONG, LONG*) { return TRUE; }
