// Rotation and deskew of bilevel and grey images.
//
// Angles at the interface are in degrees. Quarter turns, the half turn and
// the forward mapping of black pixels turn the content counter-clockwise on
// the screen for a positive angle (rows counted downwards, +90 turns the top
// edge into the left edge); the inverse mapping used for grey images and for
// bilevel images without white fill turns it the other way. Each rotation
// composes a step onto the image's transform (radians).
#pragma once

#include <cstdint>

#include "imaging/IMGSTRUCT.h"

// The skew search's compact copy of a bilevel page: the columns of the black
// pixels of every row.
typedef struct tagPTROW {
  int32_t count;  // black pixels in the row
  uint16_t* xs;   // their columns in increasing order, null when none
} PTROW;

typedef struct tagPTIMG {
  int32_t width;
  int32_t height;
  PTROW* rows;  // height entries
} ptimg;

int Rotate(IMGSTRUCT* dst, const IMGSTRUCT* src, double angle, int whiteFill);
int RotateImg(IMGSTRUCT* img, double angle);
void MultLinear(const IMGSTRUCT* src, IMGSTRUCT* dst, double xShift, double yShift, double angle);

int Deskew(IMGSTRUCT* dst, const IMGSTRUCT* src);
int DeskewImg(IMGSTRUCT* img);
double FindSkewing(const IMGSTRUCT* img);  // degrees; -1000 when it can't be measured
double SearchAngle(const ptimg* pt);
double CalcCrit(const ptimg* pt, double angle);
int img2ptimg(ptimg* pt, const IMGSTRUCT* img);
void FreePtimg(ptimg* pt);
int intcompare(const void* a, const void* b);
double FMAX(double a, double b);
double brent(double ax, double bx, double cx, const ptimg* pt, double tol, double* xmin);
