/*
 * Lends the page record's bitmap or grey image to a temporary RecogImg, which owns neither, and
 * returns the library image converted from it. An absent source stays null in the record and gives
 * a null result, not an error.
 */
#include "recognition/recognizers/PageLibraryImages.h"

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/recognizers/FloodFill.h"
#include "recognition/recognizers/RecogImg.h"

std::unique_ptr<varnok::Image> PageLibraryImages::BlackAndWhite(const RECOGNIZED_PAGE_INFO& info) const {
  RecogImg pair;
  pair.bitmap = info.pageImage ? info.pageImage->bitmapInfo : nullptr;
  return pair.bwToVarnokImage();
}

std::unique_ptr<varnok::Image> PageLibraryImages::Grey(const RECOGNIZED_PAGE_INFO& info) const {
  RecogImg pair;
  pair.grey = info.greyPage;
  return pair.toVarnokImage();
}

std::shared_ptr<orkenna::FloodFill> PageLibraryImages::MakeFloodFill(const varnok::Image& image) const {
  return std::make_shared<orkenna::FloodFill>(image);
}
