/*
 * Puts the definitions behind the array's DECLARE_SERIAL in one translation unit.
 */
#include "framework/foundation/CStringArray.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
