// CPoint lives with CSize and CRect in CRect.h: the three refer to each other.
#pragma once

#include "framework/foundation/CRect.h"
