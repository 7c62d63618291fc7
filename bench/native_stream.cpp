// Time to open a score: the native stream's loader walking 100,000 records
// (about 12 MB) written by the saver, each with numbers, two strings, an
// identifier list and a blob, into the records a score object would build.
// Beside it, in the same iterations and taking turns, a plain reader of the
// same records through a raw pointer: the limit of the walk. The counter
// `x_raw` is the loader's time divided by the raw reader's; `MB_per_s` is the
// loader's speed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

const int kRecords = 100000;
const CEncodingConversion::Encoding kUtf8 = CEncodingConversion::UTF8;

struct Record {
  unsigned int type = 0, id = 0;
  unsigned short length = 0;
  int position = 0;
  short pitch = 0, duration = 0;
  unsigned char flags = 0;
  int ticks = 0;
  std::string text;
  CString name;
  std::vector<unsigned int> ids;
  std::vector<char> blob;
};

const char* const kTexts[] = {"Allegro ma non troppo", "lu-", "Sanctus", "cresc. poco a poco",
                              "Violoncello II", "dolce e espressivo", "A", "rit."};

// The stream: the header, then the records.
CQVFSaver* BuildStream() {
  CQVFSaver* saver = new CQVFSaver("");
  saver->StartScore();
  for (int i = 0; i < kRecords; ++i) {
    saver->StartObject(0x6E6F7465, (unsigned int)i + 1);
    int position = i * 480, ticks = i * 7;
    short pitch = (short)(60 + i % 24), duration = (short)(120 << (i % 4));
    unsigned char flags = (unsigned char)i;
    saver->AddNumber(reinterpret_cast<char*>(&position), 4);
    saver->AddNumber(reinterpret_cast<char*>(&pitch), 2);
    saver->AddNumber(reinterpret_cast<char*>(&duration), 2);
    saver->AddNumber(reinterpret_cast<char*>(&flags), 1);
    saver->AddNumber(reinterpret_cast<char*>(&ticks), 4);
    const char* text = kTexts[i % 8];
    saver->AddString(text, (int)std::strlen(text), kUtf8);
    const char* name = kTexts[(i + 3) % 8];
    saver->AddString(name, (int)std::strlen(name), kUtf8);
    unsigned short count = (unsigned short)(10 + i % 11);
    saver->AddNumber(reinterpret_cast<char*>(&count), 2);
    for (unsigned int k = 0; k < count; ++k) {
      unsigned int id = (unsigned int)i * 16 + k;
      saver->AddNumber(reinterpret_cast<char*>(&id), 4);
    }
    const char blob[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    saver->AddBuffer(blob, (unsigned short)(8 + i % 16));
    saver->FinishObject();
  }
  return saver;
}

CQVFSaver& Stream() {
  static CQVFSaver* saver = BuildStream();
  return *saver;
}

// The records through the loader's primitives.
void LoadRecords(CQVFLoader& loader, std::vector<Record>& out) {
  out.clear();
  loader.SetPosition(0);
  loader.LoadHeader();
  while (!loader.IsAtEnd()) {
    Record& r = out.emplace_back();
    loader.GetNumber(reinterpret_cast<char*>(&r.type), 4);
    loader.GetNumber(reinterpret_cast<char*>(&r.length), 2);
    loader.GetNumber(reinterpret_cast<char*>(&r.id), 4);
    loader.GetNumber(reinterpret_cast<char*>(&r.position), 4);
    loader.GetNumber(reinterpret_cast<char*>(&r.pitch), 2);
    loader.GetNumber(reinterpret_cast<char*>(&r.duration), 2);
    loader.GetNumber(reinterpret_cast<char*>(&r.flags), 1);
    loader.GetNumber(reinterpret_cast<char*>(&r.ticks), 4);
    r.text = loader.GetString(kUtf8);
    r.name = loader.GetStringMFC(kUtf8);
    loader.LoadIDList(r.ids);
    r.blob = loader.GetBuffer();
  }
}

uint32_t Load32(const unsigned char*& p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  p += 4;
  return __builtin_bswap32(v);
}

uint16_t Load16(const unsigned char*& p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  p += 2;
  return __builtin_bswap16(v);
}

// The same records read through a raw pointer: big-endian loads, no checks.
void RawRecords(const char* data, size_t size, std::vector<Record>& out) {
  out.clear();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data) + 6;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(data) + size;
  while (p < end) {
    Record& r = out.emplace_back();
    r.type = Load32(p);
    r.length = Load16(p);
    r.id = Load32(p);
    r.position = (int)Load32(p);
    r.pitch = (short)Load16(p);
    r.duration = (short)Load16(p);
    r.flags = *p++;
    r.ticks = (int)Load32(p);
    ++p;  // the encoding code
    uint16_t length = Load16(p);
    r.text.assign(reinterpret_cast<const char*>(p), length);
    p += length;
    ++p;
    length = Load16(p);
    r.name = CString(reinterpret_cast<const char*>(p), length);
    p += length;
    uint16_t count = Load16(p);
    r.ids.resize(count);
    for (unsigned int& id : r.ids) id = Load32(p);
    length = Load16(p);
    r.blob.assign(p, p + length);
    p += length;
  }
}

double Seconds(auto run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadStream(benchmark::State& state) {
  CQVFLoader loader(&Stream(), nullptr);
  char* raw = nullptr;
  int size = Stream().CopyBuffer(raw);
  std::vector<Record> loaded, read;
  loaded.reserve(kRecords);
  read.reserve(kRecords);
  double mine = 0, theirs = 0;
  bool loaderFirst = true;  // the two take turns at going first
  for (auto _ : state) {
    double t = 0;
    if (loaderFirst) t = Seconds([&] { LoadRecords(loader, loaded); });
    theirs += Seconds([&] { RawRecords(raw, (size_t)size, read); });
    if (!loaderFirst) t = Seconds([&] { LoadRecords(loader, loaded); });
    loaderFirst = !loaderFirst;
    mine += t;
    state.SetIterationTime(t);
  }
  if (loaded.size() != (size_t)kRecords || read.size() != (size_t)kRecords || loaded.back().ids != read.back().ids ||
      loaded.back().text != read.back().text || loader.HasReadPastEnd())
    state.SkipWithError("the loader and the raw reader disagree");
  state.counters["x_raw"] = theirs > 0 ? mine / theirs : 0;
  state.counters["MB_per_s"] = benchmark::Counter((double)size * state.iterations() / 1e6 / mine);
  state.counters["stream_MB"] = size / 1e6;
  delete[] raw;
}
BENCHMARK(BM_LoadStream)->UseManualTime()->Unit(benchmark::kMillisecond);

// The saver writing the same stream from nothing.
void BM_SaveStream(benchmark::State& state) {
  for (auto _ : state) {
    CQVFSaver* saver = BuildStream();
    benchmark::DoNotOptimize(saver->GetLength());
    delete saver;
  }
}
BENCHMARK(BM_SaveStream)->Unit(benchmark::kMillisecond);

}  // namespace
