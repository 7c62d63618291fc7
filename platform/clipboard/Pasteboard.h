// The pasteboard: the clipboard as numbered items, each with flavours of
// data, as the framework's clipboard functions expect it. Flavours are our
// own names: UTF-8 plain text and TIFF pictures. Only the owner may add
// data, and only while nobody else has changed the clipboard since it last
// synchronised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clipboard/ClipboardBackend.h"

namespace plat {

extern const char* const kFlavorUtf8PlainText;  // "public.utf8-plain-text"
extern const char* const kFlavorTiff;           // "public.tiff"

// A flavour conforms to another when it is the same, or plain text of any
// kind for UTF-8 plain text.
bool flavorConformsTo(const std::string& flavor, const std::string& to);

// Flags of synchronize().
enum : uint32_t { kPasteboardModified = 1, kPasteboardClientIsOwner = 2 };

class Pasteboard {
 public:
  // A pasteboard on the process's clipboard back end; the name is kept.
  explicit Pasteboard(const std::string& name);
  const std::string& name() const { return name_; }

  // Empties the clipboard and takes it; the pasteboard is synchronised.
  bool clear();
  // kPasteboardModified when another client changed the clipboard since the
  // last synchronisation, kPasteboardClientIsOwner while the process owns it.
  uint32_t synchronize();
  // Items are numbered from 1.
  uint32_t itemCount();
  bool itemIdentifier(uint32_t index, uint32_t* id);
  bool itemFlavors(uint32_t id, std::vector<std::string>& flavors);
  bool copyItemFlavorData(uint32_t id, const std::string& flavor, std::vector<uint8_t>& data);
  // Adds data to an item (new or existing) of the process's offer.
  bool putItemFlavor(uint32_t id, const std::string& flavor, const std::vector<uint8_t>& data);

 private:
  std::string name_;
  std::vector<ClipboardItem> items_;  // the offer while the process owns the clipboard
  uint64_t seenChanges_;
};

}  // namespace plat
