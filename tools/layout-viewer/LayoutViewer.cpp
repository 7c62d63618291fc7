// Renders one window of a dialog layout to a PNG file:
//
//   orkenna_layout_viewer <layout> <window> <out.png>
//   orkenna_layout_viewer --file <layout.xml> <window> <out.png>
//
// The layout is read from the application's resources (ORKENNA_APP_DIR
// names the application folder) or, with --file, from a file. The window is
// shown with its controls, drawn once the toolkit has laid it out, and its
// content written as PNG. Exit status 0 on success, 1 with a line on
// standard error otherwise.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "orkenna_layout_viewer: %s\n", why.c_str());
  return 1;
}

std::unique_ptr<plat::DialogNib> OpenLayout(const std::vector<std::string>& args) {
  if (args[0] != "--file") return plat::DialogNib::open(args[0]);
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  return plat::DialogNib::fromText(text.str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool fromFile = !args.empty() && args[0] == "--file";
  if (args.size() != (fromFile ? 4u : 3u))
    return Fail("usage: orkenna_layout_viewer [--file <layout.xml> | <layout>] <window> <out.png>");
  if (!plat::openDisplay()) return Fail("no display");
  auto nib = OpenLayout(args);
  if (!nib) return Fail("the layout cannot be read");
  const std::string& windowName = args[args.size() - 2];
  plat::Window* window = nib->createWindow(windowName);
  if (!window) return Fail("the layout has no window " + windowName);
  window->show();
  // Lets the toolkit map, lay out and draw the window.
  for (int i = 0; i < 20; ++i) plat::EventLoop::main()->run(0.02);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  const bool drawn = window->contentView()->capture(&px, &w, &h);
  window->dispose();
  if (!drawn) return Fail("the window was not drawn");
  if (!plat::WritePng(args.back(), px.data(), w, h, size_t(w) * 4)) return Fail("cannot write " + args.back());
  return 0;
}
