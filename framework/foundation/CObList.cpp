#include "framework/foundation/CObList.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
