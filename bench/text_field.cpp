// An edit field holding a long text: a redraw of the field (every keystroke
// redraws it) and a change of its text followed by a redraw. Needs a display
// (the field shows the toolkit's entry); without one the benchmarks skip.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/Application.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

struct FieldOnScreen {
  plat::Window* window = nullptr;
  plat::View* view = nullptr;
  plat::TextField* field = nullptr;
  std::vector<uint8_t> pixels;
  plat::GraphicsContext* gc = nullptr;
  static constexpr int kWidth = 300, kHeight = 24;

  explicit FieldOnScreen(size_t bytes) {
    if (!plat::openDisplay()) return;
    window = plat::Window::create(plat::Window::kDocumentWindow, 0, plat::makeRect(40, 40, 340, 80));
    view = plat::View::create(window->contentView(), plat::makeRect(10, 10, kWidth, kHeight));
    field = plat::TextField::attachTo(view, false);
    std::string text(bytes, 'x');
    for (size_t i = 0; i < text.size(); i += 7) text[i] = ' ';
    view->setText(text);
    pixels.assign(size_t(kWidth) * kHeight * 4, 0);
    gc = plat::GraphicsContext::CreateBitmap(pixels.data(), kWidth, kHeight, size_t(kWidth) * 4);
  }
  ~FieldOnScreen() {
    if (gc) gc->release();
    if (window) window->dispose();
  }
};

void TextFieldRedraw(benchmark::State& state) {
  FieldOnScreen f(size_t(state.range(0)));
  if (!f.field) {
    state.SkipWithError("no display");
    return;
  }
  f.field->draw(f.gc);  // the text is measured once
  for (auto _ : state) f.field->draw(f.gc);
  state.counters["target_ms"] = 16;
}
BENCHMARK(TextFieldRedraw)->Arg(10000)->Arg(40000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A keystroke: the text changes (measured again) and the field redraws.
void TextFieldTypeAndRedraw(benchmark::State& state) {
  FieldOnScreen f(size_t(state.range(0)));
  if (!f.field) {
    state.SkipWithError("no display");
    return;
  }
  std::string text = f.view->text();
  for (auto _ : state) {
    text[0] = text[0] == 'x' ? 'y' : 'x';
    f.view->setText(text);
    f.field->draw(f.gc);
  }
}
BENCHMARK(TextFieldTypeAndRedraw)->Arg(10000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
