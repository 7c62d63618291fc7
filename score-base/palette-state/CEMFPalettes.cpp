#include "score-base/palette-state/CEMFPalettes.h"

CEMFPalettes thePal;
