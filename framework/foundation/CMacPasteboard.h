// The clipboard object under the Win32 clipboard functions: one pasteboard
// on the system clipboard, with whether it holds UTF-8 text and a TIFF
// picture. Text goes on as UTF-8 plain text, pictures as TIFF; reading takes
// the first item with a conforming flavour. Data can only be put by the
// owner (after Clear) while nobody else has changed the clipboard since.
// Main thread only; the clipboard object and the item counter are
// process-wide and unlocked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/WinTypes.h"

namespace plat {
class Image;
class Pasteboard;
}  // namespace plat

typedef plat::Pasteboard* PasteboardRef;

// A base that forbids copying.
class CNonCopyable {
 public:
  CNonCopyable() = default;
  virtual ~CNonCopyable() = default;
  CNonCopyable(const CNonCopyable&) = delete;
  CNonCopyable& operator=(const CNonCopyable&) = delete;
};

// Owns one platform reference (the pasteboard) and releases it when
// destroyed; the reference may be null.
class CMacCFType : public CNonCopyable {
 public:
  explicit CMacCFType(PasteboardRef ref) : m_ref(ref) {}
  ~CMacCFType() override;
  PasteboardRef Get() const { return m_ref; }

 protected:
  PasteboardRef m_ref;
};

class CMacPasteboard : public CMacCFType {
 public:
  // Takes ownership of the pasteboard and reads what it holds.
  explicit CMacPasteboard(PasteboardRef pasteboard);

  // Makes the process-wide clipboard object when there is none; FALSE when
  // it existed already.
  static bool CreateClipboard();

  bool Clear();
  // Synchronises; when someone changed the clipboard, reads again what it
  // holds.
  void CheckForChanges();
  bool ContainsText();
  bool ContainsImage();
  // The first item with a flavour conforming to the given one.
  bool FindId(const char* flavor, uint32_t* itemId) const;
  bool CopyData(const char* flavor, std::vector<uint8_t>& data) const;
  // Only while the process owns the clipboard and nobody changed it since.
  bool PutData(const char* flavor, const std::vector<uint8_t>& data);
  // text: UTF-8, at least one byte.
  bool PutText(const std::string& text);
  bool PutImage(const plat::Image* image);
  // The text as UTF-8 (read as UTF-8, else in the application's encoding).
  bool CopyText(std::string& text);
  // A new picture (release it), or null.
  plat::Image* CopyImage();

  bool m_hasText;
  bool m_hasImage;

  static std::unique_ptr<CMacPasteboard> sClipboard;
  static uint32_t sLastUsedId;
};
