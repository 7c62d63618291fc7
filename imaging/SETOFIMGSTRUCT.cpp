/*
 * Keeps images in order as an array of pointers to shells and settles who frees each shell and its
 * pixels. Adding and copying both end in InsertCopyOfRecord, which wraps a record in a new shell,
 * while a move hands over the existing shell; either way InsertShell makes room and stores the
 * pointer. Removal is split: Unlink only closes the gap, so its caller decides whether the shell
 * is freed first (DelImage) or lives on in another set (MoveImageAt). Entries 0 to nbImages - 1
 * stay contiguous.
 */
#include "imaging/SETOFIMGSTRUCT.h"

#include <cstring>

#include "imaging/ImgMemory.h"

namespace {

const uint32_t kGrowth = 128;

// Removes entry i from the set without freeing anything.
void Unlink(SETOFIMGSTRUCT* set, int i) {
  // With 5 images and i = 1, three pointers move down and slot 4, now a duplicate of slot 3, is
  // set to null.
  std::memmove(set->images + i, set->images + i + 1, sizeof(IMGSTRUCT*) * (size_t)(set->nbImages - i - 1));
  --set->nbImages;
  set->images[set->nbImages] = nullptr;
}

// Stores a shell at the position, moving later entries up; grows the array
// when full.
int InsertShell(SETOFIMGSTRUCT* set, int position, IMGSTRUCT* shell) {
  // A new set is full too (0 == 0), so the first insertion allocates the array. Growth must come
  // before the memmove below, which needs a free slot at the end.
  if ((uint32_t)set->nbImages == set->capacity) {
    if (set->capacity > UINT32_MAX - kGrowth || SetOfImagesNeed(set, set->capacity + kGrowth) != IMG_OK)
      return IMG_ERR_MEMORY;
  }
  // A position outside 0..nbImages means append; AddImage and MoveImage pass -1 for this.
  if (position < 0 || position > set->nbImages) position = set->nbImages;
  std::memmove(set->images + position + 1, set->images + position,
               sizeof(IMGSTRUCT*) * (size_t)(set->nbImages - position));
  set->images[position] = shell;
  ++set->nbImages;
  return IMG_OK;
}

int InsertCopyOfRecord(SETOFIMGSTRUCT* set, int position, const IMGSTRUCT* img) {
  if (!set || !img) return IMG_ERR_MEMORY;
  IMGSTRUCT* shell = PutInShell(img);
  if (!shell) return IMG_ERR_MEMORY;
  if (InsertShell(set, position, shell) != IMG_OK) {
    // Only the shell is freed: after a failure the pixels still belong to the caller, and
    // CopySetofimgstruct relies on this.
    ImgFree(shell);
    return IMG_ERR_MEMORY;
  }
  return IMG_OK;
}

}  // namespace

SETOFIMGSTRUCT* AllocSetofimgstruct() { return (SETOFIMGSTRUCT*)ImgCalloc(sizeof(SETOFIMGSTRUCT)); }
SETOFIMGSTRUCT* CreateMultipleImg() { return AllocSetofimgstruct(); }

void FreeSetofimgstruct(SETOFIMGSTRUCT* set) {
  if (!set) return;
  for (int i = 0; i < set->nbImages; ++i) FreeShelledImg(set->images[i]);
  ImgFree(set->images);
  ImgFree(set);
}

void FreeMultipleImg(SETOFIMGSTRUCT* set) { FreeSetofimgstruct(set); }

void FreeSetofimgstructLinks(SETOFIMGSTRUCT* set) {
  if (!set) return;
  for (int i = 0; i < set->nbImages; ++i) ImgFree(set->images[i]);
  ImgFree(set->images);
  ImgFree(set);
}

int GetNbImages(const SETOFIMGSTRUCT* set) { return set->nbImages; }
IMGSTRUCT* GetImage(const SETOFIMGSTRUCT* set, int i) { return set->images[i]; }

int SetOfImagesNeed(SETOFIMGSTRUCT* set, uint32_t n) {
  if (!set) return IMG_ERR_MEMORY;
  if (n <= set->capacity && set->images) return IMG_OK;
  IMGSTRUCT** grown = (IMGSTRUCT**)ImgRealloc(set->images, sizeof(IMGSTRUCT*) * (size_t)n);
  if (!grown) {
    Error("AddImage", "Out of memory");
    return IMG_ERR_MEMORY;
  }
  if (n > set->capacity) std::memset(grown + set->capacity, 0, sizeof(IMGSTRUCT*) * (size_t)(n - set->capacity));
  set->images = grown;
  if (n > set->capacity) set->capacity = n;
  return IMG_OK;
}

int AddImage(SETOFIMGSTRUCT* set, const IMGSTRUCT* img) { return InsertCopyOfRecord(set, -1, img); }

int InsertImage(SETOFIMGSTRUCT* set, int position, const IMGSTRUCT* img) {
  return InsertCopyOfRecord(set, position, img);
}

void DelImage(SETOFIMGSTRUCT* set, int i) {
  if (!set || i < 0 || i >= set->nbImages) return;
  FreeShelledImg(set->images[i]);
  Unlink(set, i);
}

// The record itself becomes the entry, without a new shell, so it must be one that FreeShelledImg
// can free later, and i must be a valid index.
int ReplaceImage(SETOFIMGSTRUCT* set, int i, IMGSTRUCT* img) {
  FreeShelledImg(set->images[i]);
  set->images[i] = img;
  return IMG_OK;
}

void SwapImages(SETOFIMGSTRUCT* set, int i, int j) {
  IMGSTRUCT* t = set->images[i];
  set->images[i] = set->images[j];
  set->images[j] = t;
}

// The source's shell itself moves: the pixel block goes with it and nothing
// is freed, so the destination's new entry stays valid.
int MoveImageAt(SETOFIMGSTRUCT* dst, int position, SETOFIMGSTRUCT* src, int i) {
  if (!dst || !src || i < 0 || i >= src->nbImages) return IMG_ERR_MEMORY;
  IMGSTRUCT* shell = src->images[i];
  // Inserting before unlinking leaves the source set unchanged when the destination can't grow.
  if (InsertShell(dst, position, shell) != IMG_OK) return IMG_ERR_MEMORY;
  Unlink(src, i);
  return IMG_OK;
}

int MoveImage(SETOFIMGSTRUCT* dst, SETOFIMGSTRUCT* src, int i) { return MoveImageAt(dst, -1, src, i); }

int CopyImageTo(SETOFIMGSTRUCT* dst, const SETOFIMGSTRUCT* src, int i) { return CopyImageAt(dst, -1, src, i); }

// The new shell shares its pixel block with the source's entry, so only one of the two sets may
// free the pixels; FreeSetofimgstructLinks is for the other.
int CopyImageAt(SETOFIMGSTRUCT* dst, int position, const SETOFIMGSTRUCT* src, int i) {
  if (!src || i < 0 || i >= src->nbImages) return IMG_ERR_MEMORY;
  return InsertCopyOfRecord(dst, position, src->images[i]);
}

SETOFIMGSTRUCT* CopySetofimgstruct(const SETOFIMGSTRUCT* set) {
  if (!set) return nullptr;
  SETOFIMGSTRUCT* copy = AllocSetofimgstruct();
  if (!copy) return nullptr;
  // Reserving up front (3 images give 131 slots) spares the loop any regrowth.
  if (SetOfImagesNeed(copy, (uint32_t)set->nbImages + kGrowth) != IMG_OK) {
    ImgFree(copy);
    return nullptr;
  }
  for (int i = 0; i < set->nbImages; ++i) {
    IMGSTRUCT img{};
    // On success the local record is not freed, since the new shell now shares its pixels. On
    // failure it is not in the set yet and must be freed separately.
    if (CopyImgstruct(&img, set->images[i]) != IMG_OK || AddImage(copy, &img) != IMG_OK) {
      FreeImgstruct(&img);
      FreeSetofimgstruct(copy);
      return nullptr;
    }
  }
  return copy;
}

IMGSTRUCT* PutInShell(const IMGSTRUCT* img) {
  IMGSTRUCT* shell = (IMGSTRUCT*)ImgMalloc(sizeof(IMGSTRUCT));
  if (!shell) {
    Error("PutInShell", "Out of memory");
    return nullptr;
  }
  *shell = *img;
  return shell;
}

void FreeShelledImg(IMGSTRUCT* shell) { FreeImg(shell); }
