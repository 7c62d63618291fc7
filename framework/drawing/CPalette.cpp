/*
 * Supplies the runtime class data that DECLARE_DYNAMIC promises for CPalette.
 */
#include "framework/drawing/CPalette.h"

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
