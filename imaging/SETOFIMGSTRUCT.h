// A growable set of images: the pages of one multi-page image file.
//
// Each entry is a shell: a heap copy of the record that was added, sharing
// that record's pixel block, which from then on belongs to the set.
#pragma once

#include <cstdint>

#include "imaging/IMGSTRUCT.h"

typedef struct tagSETOFIMGSTRUCT {
  int32_t nbImages;    // number of images
  uint32_t capacity;   // number of array slots
  IMGSTRUCT** images;  // capacity pointers to shells
} SETOFIMGSTRUCT, *LPSETOFIMGSTRUCT;

SETOFIMGSTRUCT* AllocSetofimgstruct();
SETOFIMGSTRUCT* CreateMultipleImg();
void FreeSetofimgstruct(SETOFIMGSTRUCT* set);
void FreeMultipleImg(SETOFIMGSTRUCT* set);
// Frees shells, array and set but no pixel block (a set whose entries share
// pixel blocks with another set).
void FreeSetofimgstructLinks(SETOFIMGSTRUCT* set);
int GetNbImages(const SETOFIMGSTRUCT* set);
IMGSTRUCT* GetImage(const SETOFIMGSTRUCT* set, int i);
int SetOfImagesNeed(SETOFIMGSTRUCT* set, uint32_t n);
int AddImage(SETOFIMGSTRUCT* set, const IMGSTRUCT* img);
int InsertImage(SETOFIMGSTRUCT* set, int position, const IMGSTRUCT* img);
void DelImage(SETOFIMGSTRUCT* set, int i);
int ReplaceImage(SETOFIMGSTRUCT* set, int i, IMGSTRUCT* img);
void SwapImages(SETOFIMGSTRUCT* set, int i, int j);
int MoveImage(SETOFIMGSTRUCT* dst, SETOFIMGSTRUCT* src, int i);
int MoveImageAt(SETOFIMGSTRUCT* dst, int position, SETOFIMGSTRUCT* src, int i);
int CopyImageTo(SETOFIMGSTRUCT* dst, const SETOFIMGSTRUCT* src, int i);
int CopyImageAt(SETOFIMGSTRUCT* dst, int position, const SETOFIMGSTRUCT* src, int i);
SETOFIMGSTRUCT* CopySetofimgstruct(const SETOFIMGSTRUCT* set);
IMGSTRUCT* PutInShell(const IMGSTRUCT* img);
void FreeShelledImg(IMGSTRUCT* shell);
