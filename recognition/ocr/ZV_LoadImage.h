// ZV_LoadImage: loads the pages of an image file as one-bit image records
// for the OCR engine's own tools.
#pragma once

#include "imaging/IMGSTRUCT.h"
#include "recognition/ocr/CImage.h"

// The most pages ZV_LoadImage hands back.
const int ZV_MAX_IMAGES = 1000;

// count := 0; fails (0) for a null path, a file that cannot be opened for
// reading or that the image library cannot load. Otherwise count := the
// number of pages, at most ZV_MAX_IMAGES, and images[i] := a new copy of
// page i (images must have room for that many); returns 1. When a page
// cannot be copied the load stops, frees the copies made and returns 0.
int ZV_LoadImage(const char* path, int& count, IMGSTRUCT** images);

// A plain one-bit PBM file (P4, no comments, 1 = ink) as a new image whose
// set bits are its ink; null when it is not one or is cut short. Sides
// beyond 100,000 pixels are refused.
CImage* ZV_LoadPbm(const char* path);
