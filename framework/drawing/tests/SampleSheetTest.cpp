// A sheet of shapes and texts drawn through a device context and saved as a
// PNG picture in the build folder, for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "platform/graphics/Image.h"

namespace {
namespace ORKENNA_TEST_FILE {

// The automatic checks come only at the end: the picture is saved, is over 10000 bytes and reads
// back 640 wide. A shape drawn wrongly would still pass, so look at the picture after changing
// drawing code.
TEST(SampleSheet, DrawsShapesAndTextsIntoAPicture) {
  DrawingCanvas canvas(640, 480);
  CDC& dc = canvas.dc();

  CFont title, body, bold, serif, mono, small, rotated, symbol;
  // Sizes are in tenths of a point, so 180 is 18 points, or 24 pixels at 96 dots per inch.
  title.CreatePointFont(180, "Helvetica");
  body.CreatePointFont(110, "Geneva");
  // The arguments after the two angles are weight, italic and underline: this font is bold and
  // italic, `small` is underlined, and the 900 in `rotated` is 90 degrees in tenths, running
  // upwards.
  bold.CreateFont(-15, 0, 0, 0, FW_BOLD, 1, 0, 0, 0, 0, 0, 0, 0, "Times");
  serif.CreatePointFont(120, "Times New Roman");
  mono.CreatePointFont(110, "Courier");
  small.CreateFont(-11, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "Arial");
  rotated.CreateFont(-14, 0, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  symbol.CreateFont(-22, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "DejaVu Sans");

  dc.SelectObject(&title);
  dc.TextOut(20, 12, CString("Device context sample sheet"));

  // Shapes.
  CPen black(PS_SOLID, 0, RGB(0, 0, 0));
  CPen thick(PS_SOLID, 3, RGB(0, 80, 160));
  CBrush red(RGB(220, 40, 40)), yellow(RGB(250, 220, 60)), green(RGB(60, 170, 90));
  // A pen or brush stays selected until another of its kind replaces it. Black outlines everything
  // up to the triangle, and green fills both the rounded rectangle and the triangle.
  dc.SelectObject(&black);
  dc.SelectObject(&red);
  dc.Rectangle(20, 60, 100, 120);
  dc.SelectObject(&yellow);
  dc.Ellipse(120, 60, 200, 120);
  dc.SelectObject(&green);
  dc.RoundRect(220, 60, 300, 120, 24, 24);
  POINT triangle[] = {{320, 120}, {360, 60}, {400, 120}};
  dc.Polygon(triangle, 3);
  dc.SelectObject(&thick);
  // The last two points only give directions from the box's centre (460, 90): the arc starts
  // towards the right edge and ends towards the top.
  dc.Arc(420, 60, 500, 120, 500, 90, 460, 60);
  POINT zigzag[] = {{520, 120}, {540, 60}, {560, 120}, {580, 60}, {600, 120}};
  dc.Polyline(zigzag, 5);
  // A Bezier run takes a start point and then three points for each curve, so four points make one
  // curve.
  POINT curve[] = {{20, 190}, {60, 130}, {100, 250}, {140, 190}};
  dc.PolyBezier(curve, 4);
  dc.SelectObject(&black);
  for (int i = 0; i < 5; ++i) {
    dc.MoveTo(160 + i * 10, 140);
    dc.LineTo(200 + i * 10, 240);
  }
  dc.Draw3dRect(240, 140, 80, 40, RGB(255, 255, 255), RGB(90, 90, 90));
  // The fill is one pixel inside the 80 by 40 frame on each side, which keeps the light and dark
  // edges visible.
  dc.FillSolidRect(241, 141, 78, 38, RGB(200, 200, 200));
  CBrush frame(RGB(0, 0, 160));
  CRect framed(240, 200, 320, 240);
  dc.FrameRect(&framed, &frame);
  CRect band(340, 140, 440, 240);
  dc.Mac_DragRect(&band);
  CRect drag(460, 140, 600, 240);
  CBrush grey(RGB(120, 120, 120));
  dc.DrawDragRect(&drag, CSize(3, 3), nullptr, CSize(0, 0), &grey);

  // The viewport origin and a clip region (in device coordinates).
  dc.SetViewportOrg(20, 260);
  // The ellipse below spans (10, 250) to (120, 330) once moved by the origin, so this clip cuts it
  // at the left, top and bottom but not at the right.
  dc.IntersectClipRect(20, 260, 140, 320);
  dc.SelectObject(&green);
  dc.SelectStockObject(NULL_PEN);
  dc.Ellipse(-10, -10, 100, 70);
  // Clip and origin persist in the device context; without both resets the texts below would be
  // shifted and cut.
  dc.SelectClipRgn(nullptr);
  dc.SetViewportOrg(0, 0);

  // Texts.
  dc.SelectObject(&body);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.TextOut(160, 262, CString("Geneva 11 pt, top-left aligned"));
  dc.SelectObject(&serif);
  // With this alignment (500, 300) is the middle of the baseline, not a corner. The setting lasts,
  // so it is put back before the next text.
  dc.SetTextAlign(TA_CENTER | TA_BASELINE);
  dc.TextOut(500, 300, CString("Times New Roman, centred"));
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  dc.SelectObject(&bold);
  dc.SetTextColor(RGB(160, 0, 0));
  dc.TextOut(160, 290, CString("Times bold italic \xE2\x80\x94 caf\xC3\xA9 \xE2\x99\xAB"));
  dc.SelectObject(&mono);
  dc.SetTextColor(RGB(0, 90, 0));
  // A lone 0x8E is not valid UTF-8, so it is read in Mac Roman, where it is the same e-acute that
  // the line above spells in two bytes.
  dc.TextOut(160, 314, CString("Courier: Mac Roman caf\x8E"));

  dc.SelectObject(&small);
  dc.SetTextColor(RGB(0, 0, 0));
  CRect boxes[] = {CRect(20, 350, 200, 375), CRect(220, 350, 400, 375), CRect(420, 350, 620, 430)};
  dc.FrameRect(&boxes[0], &grey);
  dc.DrawText("DrawText with an end ellipsis that does not fit", -1, &boxes[0],
              DT_END_ELLIPSIS | DT_VCENTER);
  dc.FrameRect(&boxes[1], &grey);
  dc.DrawText("Right aligned, underlined", -1, &boxes[1], DT_RIGHT | DT_BOTTOM);
  dc.FrameRect(&boxes[2], &grey);
  dc.DrawText("Word break: a longer paragraph broken into lines that fit the box.", -1,
              &boxes[2], DT_WORDBREAK | DT_CENTER);
  CRect clipped(20, 390, 200, 410);
  dc.FrameRect(&clipped, &grey);
  // The y of 0 has no effect: ExtTextOut places the baseline from the rectangle's top.
  dc.ExtTextOut(24, 0, ETO_CLIPPED, &clipped,
                CString("ExtTextOut clipped to its rectangle on the right"), nullptr);

  dc.SelectObject(&rotated);
  // For text running upwards, the baseline is the vertical line x = 620, with the letters to its
  // left.
  dc.SetTextAlign(TA_BASELINE);
  dc.TextOut(620, 330, CString("Upwards"));
  dc.SelectObject(&symbol);
  dc.SetTextAlign(TA_TOP);
  dc.TextOut(220, 440, CString("Symbol bytes: \xA9\xAE\xB1\xBC\xBD\xBE\xD7"));

  std::string path = std::string(ORKENNA_BINARY_DIR) + "/sample-sheet.png";
  ASSERT_TRUE(canvas.Save(path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
  // Reading the file back shows that it decodes as a PNG; the image is given up through release,
  // not delete.
  plat::Image* back = plat::Image::CreateFromPngFile(path, false);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 640);
  back->release();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
