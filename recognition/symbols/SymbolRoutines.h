// Free helpers of the symbol routines.
#pragma once

class CLocStaveParams;
class CRLE;
struct TiffStruct;

// The horizontal (RowRun) or vertical (ColRun) run through (x, y): true
// for ink; [s, e) its columns (rows). Off the page everything is paper.
bool RowRun(const CRLE& rle, const TiffStruct& page, int x, int y, int* s, int* e);
bool ColRun(const CRLE& rle, const TiffStruct& page, int x, int y, int* s, int* e);

// The smallest dot the run-growing dot detector accepts on the stave: one
// and a half times the line thickness of one line, at least 4 pixels.
int GetMinDotSize(const CLocStaveParams& params);
