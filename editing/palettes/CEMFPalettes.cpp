/*
 * Defines the palette state object that the whole program shares.
 */
#include "editing/palettes/CEMFPalettes.h"

CEMFPalettes thePal;
