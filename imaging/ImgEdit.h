// Clean-up, cropping and orientation of images.
#pragma once

#include "imaging/IMGSTRUCT.h"

// Crops keep the type (0, 1, 2, 6, 7), give the destination the source's
// dots per inch and compose the shift (-x, -y) onto the transform.
int Crop(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height);
int CropBINARY(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height);
int CropGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height);
int CropCOLOR(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height, int bytesPerPixel);
IMGSTRUCT* ExtractImgArea(const IMGSTRUCT* img, int x, int y, int width, int height);
int AutoCrop(IMGSTRUCT* dst, const IMGSTRUCT* src);

// Rectangle operations on bilevel images, clipped to the image.
int EraseRectWith(IMGSTRUCT* img, int x, int y, int width, int height, int value);
int CopyImgTo(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int keep);

int IsImgErased(const IMGSTRUCT* img);
int Despeckle(IMGSTRUCT* dst, const IMGSTRUCT* src);

// Ink profiles: one value per row (VertHisto) or per column (HorzHisto).
DWORD* VertHisto(const IMGSTRUCT* img);
DWORD* HorzHisto(const IMGSTRUCT* img);
void FreeHisto(DWORD* histo);
int CountLines(const DWORD* profile, int length);

int FindOrientation(const IMGSTRUCT* img);  // 0, 90, -90, 180, or -1000
int FixOrientation(IMGSTRUCT* img);
