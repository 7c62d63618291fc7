// The library pass that the page's stages run last, before the page model
// goes into the score: the rectangles of ink no stage explained are
// classified by the recognition library's musical-symbol network and the
// sure rests, accidentals and pedal marks go into the page model. Defined
// with the recognisers above the page model and installed once.
#pragma once

#include <memory>
#include <vector>

#include "varnok/Rect.h"

class CLocPage;
class CRLE;
namespace varnok {
class Image;
class Varnok;
}  // namespace varnok

class ILibraryPass {
 public:
  virtual ~ILibraryPass() = default;
  // One page: the page's library facade and its source image, the page
  // cleaned of staff lines and recognised symbols (ink 0, paper 255), its
  // run-length image (where the staff lines are followed) and the leftover
  // rectangles. Answers from several workers at once.
  virtual void Run(CLocPage& page, const varnok::Varnok& library, const std::shared_ptr<varnok::Image>& source,
                   const varnok::Image& symbols, const CRLE& rle,
                   const std::vector<varnok::Rect>& leftovers) const = 0;
};

// Every page the stages run on from now on ends with the pass (null: none);
// it must outlive the recognisers.
void InstallLibraryPass(const ILibraryPass* pass);
const ILibraryPass* GetInstalledLibraryPass();
