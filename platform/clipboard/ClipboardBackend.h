// The system clipboard as the pasteboard sees it: who owns it, what the
// process offers while it owns it, and what another client offers otherwise.
// Two back ends: the toolkit's CLIPBOARD selection (a display is open) and an
// in-process clipboard that tests select and drive as "another client".
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace plat {

// One item the process offers: its flavours and their bytes.
struct ClipboardItem {
  uint32_t id = 0;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> flavors;
};

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  // Takes the clipboard with nothing on it.
  virtual bool clear() = 0;
  // Offers the items (the process must own the clipboard); false otherwise.
  virtual bool publish(const std::vector<ClipboardItem>& items) = 0;
  virtual bool isOwner() = 0;
  // A number that changes whenever another client may have changed the
  // clipboard.
  virtual uint64_t foreignChanges() = 0;
  // While another client owns it: the flavours offered, and their data.
  virtual std::vector<std::string> foreignFlavors() = 0;
  virtual bool copyForeign(const std::string& flavor, std::vector<uint8_t>& data) = 0;
};

// The in-process clipboard: what the process publishes stays in memory.
class InProcessClipboard : public ClipboardBackend {
 public:
  bool clear() override;
  bool publish(const std::vector<ClipboardItem>& items) override;
  bool isOwner() override { return owner_; }
  uint64_t foreignChanges() override { return changes_; }
  std::vector<std::string> foreignFlavors() override;
  bool copyForeign(const std::string& flavor, std::vector<uint8_t>& data) override;

  // Another client puts one item with these flavours: the process loses
  // ownership.
  void putFromOtherClient(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& flavors);
  // What the process published last (tests).
  const std::vector<ClipboardItem>& published() const { return items_; }

 private:
  bool owner_ = false;
  uint64_t changes_ = 0;
  std::vector<ClipboardItem> items_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> foreign_;
};

// The back end of the process's pasteboards: the platform factory's
// clipboard (the toolkit's once a display is open; tests put an in-process
// platform in place).
ClipboardBackend* clipboardBackend();

}  // namespace plat
