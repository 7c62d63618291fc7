// The Win32 clipboard functions on the in-process clipboard: ownership,
// text in and out, pictures as TIFF, and another client's changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/foundation/CMacPasteboard.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/graphics/Image.h"
#include "platform/system/PlatformFactory.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A fresh in-process clipboard and clipboard object for each test.
class Clipboard : public ::testing::Test {
 protected:
  // The platform is set before any test touches the clipboard, and the shared object is dropped so
  // that no ownership or content carries over from the test before.
  void SetUp() override {
    plat::PlatformFactory::setCurrent(&platform);
    CMacPasteboard::sClipboard.reset();
  }
  // The shared clipboard object goes first, while the platform is still set. The platform is a
  // member of the fixture and dies right after this.
  void TearDown() override {
    CMacPasteboard::sClipboard.reset();
    plat::PlatformFactory::setCurrent(nullptr);
  }

  // The block includes the terminator, so "abc" takes 4 bytes. The caller owns the block and frees
  // it, even after a successful put.
  static HLOCAL TextBlock(const char* text) {
    size_t n = std::strlen(text) + 1;
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE, n);
    std::memcpy(LocalLock(h), text, n);
    return h;
  }
  static std::string ReadText() {
    HANDLE h = GetClipboardData(CF_TEXT);
    if (!h) return "<none>";
    std::string s(static_cast<const char*>(LocalLock(h)), LocalSize(h));
    LocalFree(h);
    return s;
  }
  // Writes straight to the backend, past the Win32 functions, so the clipboard object has to
  // notice the change by itself. The new item replaces what was there.
  void OtherClientPuts(const char* flavor, const std::string& bytes) {
    backend.putFromOtherClient({{flavor, std::vector<uint8_t>(bytes.begin(), bytes.end())}});
  }

  // Must stay declared before the reference below, which is initialised from it.
  plat::InProcessPlatform platform;
  plat::InProcessClipboard& backend = *platform.inProcessClipboard();
};

}  // namespace

TEST_F(Clipboard, PuttingNeedsTheClipboardEmptiedFirst) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  HLOCAL h = TextBlock("abc");
  // Opening alone does not give the right to put. The refused block is untouched, so the same
  // handle is used again after emptying.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  EXPECT_TRUE(CloseClipboard());
  LocalFree(h);

  // Another client changes the clipboard: putting fails until it is emptied.
  OtherClientPuts(plat::kFlavorUtf8PlainText, "theirs");
  HLOCAL mine = TextBlock("mine");
  // The put is refused because the other client's change ended the ownership gained by the earlier
  // EmptyClipboard. Emptying again restores it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), nullptr);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), mine);
  // Freed before the read, which shows that the clipboard keeps its own copy and not the handle.
  LocalFree(mine);
  EXPECT_EQ(ReadText(), "mine");
}

TEST_F(Clipboard, TextInAndOut) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HLOCAL empty = TextBlock("");
  EXPECT_EQ(SetClipboardData(CF_TEXT, empty), nullptr);  // no byte to put
  LocalFree(empty);
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  HLOCAL x = TextBlock("x");
  EXPECT_EQ(SetClipboardData(2, x), nullptr);  // no such format
  LocalFree(x);
  // None of the three refused puts left anything behind.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));

  HLOCAL h = TextBlock("abc");
  ASSERT_EQ(SetClipboardData(CF_TEXT, h), h);
  LocalFree(h);
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(LocalSize(got), 3u);  // no terminator
  LocalFree(got);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  EXPECT_EQ(GetClipboardData(2), nullptr);
  EXPECT_EQ(RegisterClipboardFormat("Orkenna notes"), 0u);

  // Text in the application's encoding goes on as UTF-8.
  ASSERT_TRUE(EmptyClipboard());
  HLOCAL roman = TextBlock("caf\x8E");  // Mac Roman e-acute
  ASSERT_EQ(SetClipboardData(CF_TEXT, roman), roman);
  LocalFree(roman);
  // The published item shows what other programs would receive, apart from what our own read
  // function returns.
  const std::vector<plat::ClipboardItem>& items = backend.published();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(std::string(items[0].flavors[0].second.begin(), items[0].flavors[0].second.end()), "caf\xC3\xA9");
  // Reading does not convert back: the Mac Roman byte 8E went in and the UTF-8 pair C3 A9 comes
  // out.
  EXPECT_EQ(ReadText(), "caf\xC3\xA9");

  // Emptied, the clipboard holds no text any more.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

TEST_F(Clipboard, AnotherClientsTextIsFoundWithoutReopening) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  OtherClientPuts(plat::kFlavorUtf8PlainText, "Stave 1");
  // Reading needs no EmptyClipboard, and the change is seen although the clipboard was opened
  // before it.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(ReadText(), "Stave 1");
  // Plain text of another kind conforms; bytes that are not UTF-8 are read in
  // the application's encoding.
  OtherClientPuts("public.plain-text", "na\x8Fve");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // A lone 8F is a continuation byte without a lead, so it cannot be UTF-8. Read as Mac Roman it
  // is e-grave, which comes out as C3 A8.
  EXPECT_EQ(ReadText(), "na\xC3\xA8ve");
  OtherClientPuts("public.png", "PNG");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

TEST_F(Clipboard, PicturesGoAsTiff) {
  // 3 x 2 opaque pixels: red, green, blue / white, black, grey.
  const uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                        255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
  // A row is 3 pixels of 4 bytes, hence the stride of 12.
  plat::Image* image = plat::Image::CreateWithPixels(px, 3, 2, 12, false);
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(CF_BITMAP, image), image);
  // Our reference is given up before the read, so the picture below has to come from the
  // clipboard's own data.
  image->release();
  const std::vector<uint8_t>& tiff = backend.published().at(0).flavors.at(0).second;
  ASSERT_GT(tiff.size(), 8u);
  // A TIFF header is 8 bytes long. It starts with "II" for little-endian order, which puts the low
  // byte of the magic number 42 at offset 2.
  EXPECT_EQ(tiff[0], 'I');
  EXPECT_EQ(tiff[2], 42);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

  auto* back = static_cast<plat::Image*>(GetClipboardData(CF_BITMAP));
  // The returned image is a reference of the caller's own, released at the end of the check.
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->width(), 3);
  ASSERT_EQ(back->height(), 2);
  std::vector<uint8_t> pixels(24);
  back->copyPixels(pixels.data(), 12);
  EXPECT_EQ(std::memcmp(pixels.data(), px, sizeof px), 0);
  back->release();

  OtherClientPuts(plat::kFlavorTiff, "not a tiff");
  // Availability looks only at the flavor, not at the bytes. A caller must therefore still expect
  // null from GetClipboardData after a positive answer.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);  // refused cleanly
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
