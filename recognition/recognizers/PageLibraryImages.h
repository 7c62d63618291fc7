// The page pair's images for the recognition library and the page's flood
// fill, as the notation stages take them for every page: the page record's
// bitmap and grey image turned into library images, and a flood fill over
// the first. Holds no state: one object answers every worker.
#pragma once

#include "recognition/localizers/CPageNotation.h"

class PageLibraryImages : public IPageLibraryImages {
 public:
  std::unique_ptr<varnok::Image> BlackAndWhite(const RECOGNIZED_PAGE_INFO& info) const override;
  std::unique_ptr<varnok::Image> Grey(const RECOGNIZED_PAGE_INFO& info) const override;
  std::shared_ptr<orkenna::FloodFill> MakeFloodFill(const varnok::Image& image) const override;
};
