/*
 * Defines CPtrList's class record, which names CObject, not CList, as base.
 */
#include "framework/foundation/CPtrList.h"

IMPLEMENT_DYNAMIC(CPtrList, CObject)
