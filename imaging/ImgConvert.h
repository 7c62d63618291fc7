// Depth conversion, thresholds and shrinking of images.
#pragma once

#include <cstdint>

#include "imaging/IMGSTRUCT.h"

// Conversions into a caller's record; the source is left unchanged and the
// destination gets the source's dots per inch. The result is the code of
// AllocImgstruct (0 on success), or -4 for a source of the wrong depth.
int GRAYToBINARY(IMGSTRUCT* dst, const IMGSTRUCT* src, BYTE threshold);  // level < threshold -> black
int BINARYToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src);
int COLOR24ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src);
int COLOR32ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src);
int GRAY16ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src);

// In place: 0, or -1 with the image unchanged.
int ReduceToBW(IMGSTRUCT* img, int threshold);
int ConvertImageToGray(IMGSTRUCT* img);
// New grey record; the 24-bit source record and its pixels are freed.
IMGSTRUCT* Color24ToGray(IMGSTRUCT* img);

// The number of pixels of each grey level of an 8-bit image (all zero for
// another depth).
void GreyHistogram(const IMGSTRUCT* img, uint64_t counts[256]);
// Global threshold of an 8-bit image, 20 to 254.
int OptimalThreshold(const IMGSTRUCT* img);
double ComputeCorrelation(int t, const double* p, const double* m0, const double* m1, double mean,
                          double variance);
double ComputeBackgroundPercent(const IMGSTRUCT* img);

// Shrinking of bilevel images into grey ones.
int BWHalfSizeToGrayscale(IMGSTRUCT* dst, const IMGSTRUCT* src);
int ShrinkBWToGrayscale(IMGSTRUCT* dst, const IMGSTRUCT* src, int width, int height);
IMGSTRUCT* HalfSizeImg(const IMGSTRUCT* img);
IMGSTRUCT* ShrinkImg(const IMGSTRUCT* img, int width, int height);
IMGSTRUCT* ResizeImgWithThreshold(const IMGSTRUCT* img, int width, int height, int threshold);
IMGSTRUCT* ResizeImg(const IMGSTRUCT* img, int width, int height);
