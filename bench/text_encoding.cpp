// Text conversions as the score loader makes them: one short string at a
// time (titles, lyrics, instrument names), from the stored encoding to UTF-8.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/TextEncoding.h"

namespace {

void ShortTextsFromEachEncoding(benchmark::State& state, plat::TextEncoding from, const char* text) {
  std::string utf8(text), stored, out;
  plat::ConvertText(utf8.data(), utf8.size(), plat::TextEncoding::UTF8, from, stored);
  for (auto _ : state) {
    plat::ConvertText(stored.data(), stored.size(), from, plat::TextEncoding::UTF8, out);
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK_CAPTURE(ShortTextsFromEachEncoding, WindowsLatin1, plat::TextEncoding::WindowsLatin1,
                  "Allegro ma non troppo \xE2\x80\x93 Caf\xC3\xA9");
BENCHMARK_CAPTURE(ShortTextsFromEachEncoding, ShiftJis, plat::TextEncoding::ShiftJISX0213,
                  "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Song 1");
BENCHMARK_CAPTURE(ShortTextsFromEachEncoding, MacRoman, plat::TextEncoding::MacRoman,
                  "Andante cantabile");

}  // namespace
