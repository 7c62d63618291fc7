// CPicture: the picture view's data, loading and drawing.
#include "framework/windows/CPicture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
constexpr int32_t kMemFullErr = -108;
}

int32_t CPicture::Create(plat::View** outView, const char* fileName, const plat::Rect* frame, plat::Window* window) {
  // Cleared before the checks, so a caller sees null after any error returned here.
  if (outView) *outView = nullptr;
  if (!outView || !frame || !window) return plat::kParamErr;
  plat::View* view = plat::View::create(window->contentView(), *frame);
  if (!view) return plat::kParamErr;
  CPicture* picture = nullptr;
  // The picture object has to be attached before the name is set below, since its setData is what
  // handles the 'picn' tag and loads the file.
  Construct(view, &picture);
  *outView = view;
  view->setFrame(*frame);
  const size_t length = fileName ? std::strlen(fileName) : 0;
  return plat::setViewData(view, kNameTag, length, fileName);
}

int32_t CPicture::Construct(plat::View* view, CPicture** outObject) {
  auto* picture = new CPicture;
  plat::ViewSubclass::attach(view, picture);
  view->setKind(kKind);
  if (outObject) *outObject = picture;
  return plat::kNoErr;
}

CPicture::CPicture() : m_picture(nullptr), m_drawRect{}, m_fileName(nullptr) {}

CPicture::~CPicture() {
  if (m_picture) m_picture->release();
  std::free(m_fileName);
}

void CPicture::draw(plat::GraphicsContext* gc) {
  if (m_picture && gc) gc->drawImageTopDown(m_drawRect, m_picture);
}

int32_t CPicture::getData(plat::FourCC tag, size_t size, void* data, size_t* outSize) {
  if (tag != kNameTag) return plat::ViewSubclass::getData(tag, size, data, outSize);
  // The length leaves out the terminating NUL and is 0 while no name is stored.
  if (outSize) *outSize = m_fileName ? std::strlen(m_fileName) : 0;
  return plat::kNoErr;
}

int32_t CPicture::setData(plat::FourCC tag, size_t size, const void* data) {
  if (tag != kNameTag) return plat::ViewSubclass::setData(tag, size, data);
  if (!data) return plat::kNoErr;
  // The name is the NUL-terminated text at data (the size is not used).
  char* copy = strdup(static_cast<const char*>(data));
  // The copy is made before the old name is freed, so when memory runs out the old name and
  // picture both stay.
  if (!copy) return plat::kNoErr;
  std::free(m_fileName);
  m_fileName = copy;
  // The result is dropped: a name that fails to load stays stored, and getData goes on reporting
  // its length.
  SetPicture(m_fileName);
  return plat::kNoErr;
}

int32_t CPicture::SetPicture(const char* fileName) {
  // The old picture goes before the new name is examined. Setting the pointer to null keeps draw
  // and the destructor from using or releasing it again when one of the returns below is taken.
  if (m_picture) m_picture->release();
  m_picture = nullptr;
  if (!fileName) return plat::kParamErr;
  std::string utf8;
  if (!plat::ToUtf8WithFallback(fileName, std::strlen(fileName), utf8)) return plat::kParamErr;
  const std::string path = plat::BundleResourcePath(utf8);
  if (path.empty() || !plat::IsRegularFile(path.c_str())) return plat::kParamErr;
  m_picture = plat::Image::CreateFromPngFile(path, false);
  if (!m_picture) return kMemFullErr;
  // The rectangle takes the image's own size, so a 64 x 48 picture is drawn unscaled at (0, 0).
  m_drawRect = plat::makeRect(0, 0, m_picture->width(), m_picture->height());
  if (plat::View* v = view()) v->setNeedsDisplay();
  return plat::kNoErr;
}
