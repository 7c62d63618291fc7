/*
 * Type queries see CPtrArray as directly derived from CObject, skipping CArray.
 */
#include "framework/foundation/CPtrArray.h"

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
