/*
 * Gives CPalette its run-time type record, without creation or archiving.
 */
#include "framework/foundation/CPalette.h"

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
