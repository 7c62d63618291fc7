// The toolkit's CLIPBOARD selection as the pasteboard's back end. Text is
// offered under every text target the toolkit knows (UTF8_STRING, STRING,
// text/plain ...), pictures as image/tiff. Reading while another client owns
// the selection asks it for its targets and data (a round trip that runs the
// toolkit's loop until the answer comes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clipboard/ClipboardBackend.h"

namespace plat {

class GtkClipboardBackend : public ClipboardBackend {
 public:
  ~GtkClipboardBackend() override { delete current_; }
  bool clear() override;
  bool publish(const std::vector<ClipboardItem>& items) override;
  bool isOwner() override { return current_ != nullptr; }
  uint64_t foreignChanges() override;
  std::vector<std::string> foreignFlavors() override;
  bool copyForeign(const std::string& flavor, std::vector<uint8_t>& data) override;

  // What the selection answers while the process owns it: one offer per
  // ownership, so that a late "cleared" notice of an older offer is told
  // apart from losing the selection.
  struct Offer {
    GtkClipboardBackend* owner;
    std::vector<uint8_t> text;
    std::vector<uint8_t> tiff;
    bool hasText = false;
    bool hasTiff = false;
  };
  void lost(Offer* offer);
  Offer* current_ = nullptr;

 private:
  bool offer(Offer* offer);
  uint64_t changes_ = 0;
};

}  // namespace plat
