// Free helpers of the symbol routines.
#pragma once

class CLocStaveParams;

// The smallest dot the run-growing dot detector accepts on the stave: one
// and a half times the line thickness of one line, at least 4 pixels.
int GetMinDotSize(const CLocStaveParams& params);
