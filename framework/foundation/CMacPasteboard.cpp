/*
 * Reads and writes text and pictures on the system clipboard. Two cached flags say which kinds are
 * present: the constructor fills them, CheckForChanges reads them again when the pasteboard
 * reports a modification, and Clear and the put methods update them directly. The copy methods
 * check for changes and consult a flag before fetching bytes. To replace the contents, call Clear
 * first, then PutText or PutImage.
 */
#include "framework/foundation/CMacPasteboard.h"

#include "platform/clipboard/Pasteboard.h"
#include "platform/clipboard/TiffImage.h"
#include "platform/text/TextEncoding.h"

std::unique_ptr<CMacPasteboard> CMacPasteboard::sClipboard;
uint32_t CMacPasteboard::sLastUsedId = 0;

CMacCFType::~CMacCFType() { delete m_ref; }

CMacPasteboard::CMacPasteboard(PasteboardRef pasteboard)
    : CMacCFType(pasteboard), m_hasText(false), m_hasImage(false) {
  // Only whether a matching item exists matters here; the id itself is not used.
  uint32_t id;
  m_hasText = FindId(plat::kFlavorUtf8PlainText, &id);
  m_hasImage = FindId(plat::kFlavorTiff, &id);
}

bool CMacPasteboard::CreateClipboard() {
  if (sClipboard) return false;
  sClipboard.reset(new CMacPasteboard(new plat::Pasteboard("clipboard")));
  return sClipboard != nullptr;
}

bool CMacPasteboard::Clear() {
  // The emptied clipboard holds nothing until data is put again.
  m_hasText = m_hasImage = false;
  return m_ref && m_ref->clear();
}

void CMacPasteboard::CheckForChanges() {
  if (!m_ref) return;
  if (m_ref->synchronize() & plat::kPasteboardModified) {
    uint32_t id;
    m_hasText = FindId(plat::kFlavorUtf8PlainText, &id);
    m_hasImage = FindId(plat::kFlavorTiff, &id);
  }
}

bool CMacPasteboard::ContainsText() {
  CheckForChanges();
  return m_hasText;
}

bool CMacPasteboard::ContainsImage() {
  CheckForChanges();
  return m_hasImage;
}

bool CMacPasteboard::FindId(const char* flavor, uint32_t* itemId) const {
  if (!m_ref || !flavor) return false;
  uint32_t count = m_ref->itemCount();
  // Item indexes count from 1, and an item whose id or flavours cannot be read is skipped.
  for (uint32_t i = 1; i <= count; ++i) {
    uint32_t id;
    std::vector<std::string> flavors;
    if (!m_ref->itemIdentifier(i, &id) || !m_ref->itemFlavors(id, flavors)) continue;
    for (const std::string& f : flavors)
      if (plat::flavorConformsTo(f, flavor)) {
        if (itemId) *itemId = id;
        return true;
      }
  }
  return false;
}

bool CMacPasteboard::CopyData(const char* flavor, std::vector<uint8_t>& data) const {
  if (!m_ref || !flavor) return false;
  uint32_t count = m_ref->itemCount();
  for (uint32_t i = 1; i <= count; ++i) {
    uint32_t id;
    std::vector<std::string> flavors;
    if (!m_ref->itemIdentifier(i, &id) || !m_ref->itemFlavors(id, flavors)) continue;
    // The copy asks for the item's own flavour f, which may only conform to the requested one. The
    // first match decides the result: if its copy fails, later items are not tried.
    for (const std::string& f : flavors)
      if (plat::flavorConformsTo(f, flavor)) return m_ref->copyItemFlavorData(id, f, data);
  }
  return false;
}

bool CMacPasteboard::PutData(const char* flavor, const std::vector<uint8_t>& data) {
  if (!m_ref) return false;
  uint32_t flags = m_ref->synchronize();
  if (!(flags & plat::kPasteboardClientIsOwner) || (flags & plat::kPasteboardModified)) return false;
  // Each put takes a new id, so text and a picture put after one Clear go on as separate items.
  return m_ref->putItemFlavor(++sLastUsedId, flavor, data);
}

bool CMacPasteboard::PutText(const std::string& text) {
  if (text.empty()) return false;
  // The bytes go on without a terminating zero; CopyText relies on the byte count instead.
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (!PutData(plat::kFlavorUtf8PlainText, bytes)) return false;
  // Set only once the put has succeeded, so a refused put leaves the flag as it was.
  m_hasText = true;
  return true;
}

bool CMacPasteboard::PutImage(const plat::Image* image) {
  std::vector<uint8_t> tiff;
  if (!plat::EncodeTiff(image, tiff)) return false;
  if (!PutData(plat::kFlavorTiff, tiff)) return false;
  m_hasImage = true;
  return true;
}

bool CMacPasteboard::CopyText(std::string& text) {
  // Emptied first, so no earlier text survives when there is nothing to copy.
  text.clear();
  CheckForChanges();
  std::vector<uint8_t> bytes;
  if (!m_hasText || !CopyData(plat::kFlavorUtf8PlainText, bytes)) return false;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  if (plat::IsValidUtf8(p, bytes.size())) {
    text.assign(p, bytes.size());
    return true;
  }
  return plat::ConvertText(p, bytes.size(), plat::ApplicationTextEncoding(), plat::TextEncoding::UTF8, text);
}

plat::Image* CMacPasteboard::CopyImage() {
  CheckForChanges();
  std::vector<uint8_t> bytes;
  if (!m_hasImage || !CopyData(plat::kFlavorTiff, bytes)) return nullptr;
  return plat::DecodeTiff(bytes.data(), bytes.size());
}
