/*
 * Presents the clipboard as numbered items on top of a back end that knows who owns it. While the
 * process is owner, items come from the pasteboard's own list, which is published again after each
 * addition; otherwise the foreign content appears as a single item with id 1. Ownership is asked
 * of the back end on every call, and a change counter tells synchronize whether another client has
 * stepped in. The in-process back end is here too.
 */
#include "platform/clipboard/Pasteboard.h"

#include "platform/system/PlatformFactory.h"

namespace plat {

const char* const kFlavorUtf8PlainText = "public.utf8-plain-text";
const char* const kFlavorTiff = "public.tiff";

// One-way: "public.text" conforms to UTF-8 plain text, but not the reverse.
bool flavorConformsTo(const std::string& flavor, const std::string& to) {
  if (flavor == to) return true;
  if (to == kFlavorUtf8PlainText) return flavor == "public.plain-text" || flavor == "public.text";
  return false;
}

// ---------------------------------------------------------------------------
// In-process clipboard

bool InProcessClipboard::clear() {
  owner_ = true;
  items_.clear();
  foreign_.clear();
  return true;
}

bool InProcessClipboard::publish(const std::vector<ClipboardItem>& items) {
  if (!owner_) return false;
  items_ = items;
  return true;
}

std::vector<std::string> InProcessClipboard::foreignFlavors() {
  std::vector<std::string> names;
  if (owner_) return names;
  for (const auto& f : foreign_) names.push_back(f.first);
  return names;
}

bool InProcessClipboard::copyForeign(const std::string& flavor, std::vector<uint8_t>& data) {
  if (owner_) return false;
  for (const auto& f : foreign_)
    if (f.first == flavor) {
      data = f.second;
      return true;
    }
  return false;
}

void InProcessClipboard::putFromOtherClient(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& flavors) {
  owner_ = false;
  items_.clear();
  foreign_ = flavors;
  // Counts only foreign changes, so the process's own clear and publish do not show up as
  // modifications.
  ++changes_;
}

ClipboardBackend* clipboardBackend() { return PlatformFactory::current()->clipboard(); }

// ---------------------------------------------------------------------------
// Pasteboard

Pasteboard::Pasteboard(const std::string& name)
    : name_(name), seenChanges_(clipboardBackend()->foreignChanges()) {}

bool Pasteboard::clear() {
  ClipboardBackend* b = clipboardBackend();
  items_.clear();
  bool ok = b->clear();
  // Read after taking the clipboard, so changes from before this point are not reported by the
  // next synchronize.
  seenChanges_ = b->foreignChanges();
  return ok;
}

uint32_t Pasteboard::synchronize() {
  ClipboardBackend* b = clipboardBackend();
  uint32_t flags = 0;
  uint64_t changes = b->foreignChanges();
  // The flag is reported once per change: with 2 seen and a counter of 3 it is set and 3 is
  // remembered, so the next call finds them equal.
  if (changes != seenChanges_) {
    flags |= kPasteboardModified;
    seenChanges_ = changes;
  }
  if (b->isOwner()) flags |= kPasteboardClientIsOwner;
  else items_.clear();
  return flags;
}

uint32_t Pasteboard::itemCount() {
  ClipboardBackend* b = clipboardBackend();
  if (b->isOwner()) return uint32_t(items_.size());
  return b->foreignFlavors().empty() ? 0 : 1;
}

bool Pasteboard::itemIdentifier(uint32_t index, uint32_t* id) {
  // Indices run from 1 to itemCount(), so 0 is refused and index 1 reads items_[0].
  if (!id || index < 1 || index > itemCount()) return false;
  *id = clipboardBackend()->isOwner() ? items_[index - 1].id : 1;
  return true;
}

bool Pasteboard::itemFlavors(uint32_t id, std::vector<std::string>& flavors) {
  flavors.clear();
  ClipboardBackend* b = clipboardBackend();
  if (!b->isOwner()) {
    // Foreign content has just the one item, so any other id is unknown.
    if (id != 1) return false;
    flavors = b->foreignFlavors();
    return !flavors.empty();
  }
  for (const ClipboardItem& item : items_)
    if (item.id == id) {
      for (const auto& f : item.flavors) flavors.push_back(f.first);
      return true;
    }
  return false;
}

bool Pasteboard::copyItemFlavorData(uint32_t id, const std::string& flavor, std::vector<uint8_t>& data) {
  ClipboardBackend* b = clipboardBackend();
  if (!b->isOwner()) return id == 1 && b->copyForeign(flavor, data);
  for (const ClipboardItem& item : items_)
    if (item.id == id)
      for (const auto& f : item.flavors)
        if (f.first == flavor) {
          data = f.second;
          return true;
        }
  return false;
}

bool Pasteboard::putItemFlavor(uint32_t id, const std::string& flavor, const std::vector<uint8_t>& data) {
  ClipboardBackend* b = clipboardBackend();
  if (!b->isOwner()) return false;
  ClipboardItem* target = nullptr;
  for (ClipboardItem& item : items_)
    if (item.id == id) target = &item;
  if (!target) {
    items_.push_back(ClipboardItem{id, {}});
    // Taken after the push, which may move the items and leave older pointers dangling.
    target = &items_.back();
  }
  target->flavors.emplace_back(flavor, data);
  // The whole list goes out each time because the in-process back end replaces its offer rather
  // than adding to it.
  return b->publish(items_);
}

}  // namespace plat
