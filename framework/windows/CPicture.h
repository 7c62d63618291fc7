// CPicture: a view that shows one PNG picture of the bundle's resources at
// its natural size from the view's top left (a smaller view clips it). The
// picture is named through the view's data tag 'picn' (the file name with
// its extension); setting a name releases the old picture and loads the new
// one, and a name that does not load leaves the view empty. Dialogs make
// one with Create. Main thread only.
#pragma once

#include <cstdint>

#include "platform/graphics/Geometry.h"
#include "platform/windows/ViewSubclass.h"

namespace plat {
class Image;
class Window;
}  // namespace plat

class CPicture : public plat::ViewSubclass {
 public:
  // The view's kind: signature and kind 'Pict'.
  static constexpr plat::FourCC kKind = plat::fourCC("Pict");
  static constexpr plat::FourCC kNameTag = plat::fourCC("picn");

  // A picture view at frame in the window showing fileName; the error of
  // the view's creation (no window: kParamErr), else the result of setting
  // the name, which is kNoErr even when the picture does not load.
  static int32_t Create(plat::View** outView, const char* fileName, const plat::Rect* frame, plat::Window* window);
  // Binds a new picture object to the view.
  static int32_t Construct(plat::View* view, CPicture** outObject);

  CPicture();
  // Releases the picture and the name.
  ~CPicture() override;

  plat::FourCC GetKind() const { return kKind; }
  void draw(plat::GraphicsContext* gc) override;
  // 'picn': the stored name's length (nothing is copied); other tags as
  // any view.
  int32_t getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) override;
  // 'picn' with a name: stores a copy and loads it (kNoErr either way);
  // with no data nothing happens.
  int32_t setData(plat::FourCC tag, size_t size, const void* data) override;
  // Releases the present picture and loads the named one: kParamErr when
  // there is no such resource, kMemFullErr when it does not decode.
  int32_t SetPicture(const char* fileName);

  plat::Image* m_picture;
  plat::Rect m_drawRect;
  char* m_fileName;
};
