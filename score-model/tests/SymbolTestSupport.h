// What the symbol tests share: the application's hidden settings that new
// dynamic marks and tempo words read (their shipped defaults), a drawing
// context that writes down the symbol drawing calls, and the body round trip
// of one chunk through a loader of a given file version.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CGuitarChordChunkDrawer.h"
#include "score-drawing/CScoreDC.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

// Installs the dynamic volumes (1031 to 1046) and tempo-word tempos (1053 to
// 1060, 1067) while it lives.
class SymbolSettings {
 public:
  SymbolSettings() {
    m_Owner.InitializeHiddenProperties(false);
    const int volumes[16] = {0, 0, 0, 45, 55, 65, 75, 85, 95, 105, 115, 110, 110, 35, 125, 80};
    for (unsigned int k = 0; k < 16; ++k) m_Owner.CreateItem_int(1031 + k, false, volumes[k]);
    for (unsigned int w = 1; w <= 8; ++w) m_Owner.CreateItem_int(1052 + w, false, static_cast<int>(30 * w));
    m_Owner.CreateItem_int(1067, false, 0);
    g_Properties.SetOwner(&m_Owner);
  }
  ~SymbolSettings() { g_Properties.SetOwner(nullptr); }
  SymbolSettings(const SymbolSettings&) = delete;
  SymbolSettings& operator=(const SymbolSettings&) = delete;

  IPropertiesOwner m_Owner;
};

// Writes down every symbol drawing call with its arguments.
class SymbolRecordingDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long flags, int voice, unsigned long) override {
    Log("color " + std::to_string(flags) + " " + std::to_string(voice));
  }
  void RestoreColor(int) override { Log("restore"); }
  void DrawBreathSymbol(int x, int pos) override { Log("breath" + At(x, pos)); }
  void DrawDynaSymbol(int x, int pos, int kind) override { Log("dyna " + std::to_string(kind) + At(x, pos)); }
  void DrawDynaSymbolUncommon(int x, int pos, const CString& text) override {
    Log("dyna '" + std::string(text.GetString()) + "'" + At(x, pos));
  }
  void DrawExpressionSymbol(int x, int pos, const CString& text) override {
    Log("expression '" + std::string(text.GetString()) + "'" + At(x, pos));
  }
  void DrawRehearsalSymbol(int x, int pos, int number) override {
    Log("fingering " + std::to_string(number) + At(x, pos));
  }
  void DrawTempoSymbol(int x, int pos, int word) override { Log("tempo word " + std::to_string(word) + At(x, pos)); }
  void DrawTempoSymbolUncommon(int x, int pos, const CString& text) override {
    Log("tempo word '" + std::string(text.GetString()) + "'" + At(x, pos));
  }
  void DrawTempoMark(int x, int pos, int duration, int dots, int bpm) override {
    Log("tempo mark " + std::to_string(duration) + " " + std::to_string(dots) + " " + std::to_string(bpm) + At(x, pos));
  }
  void DrawGuitarChord(int x, int pos, int size, CGuitarChordChunkDrawer*, unsigned long flags,
                       unsigned long mode) override {
    Log("chord " + std::to_string(size) + " " + std::to_string(flags) + " mode " + std::to_string(mode) + At(x, pos));
  }

  std::vector<std::string> calls;

 private:
  static std::string At(int x, int pos) { return " x" + std::to_string(x) + " y" + std::to_string(pos); }
  void Log(const std::string& call) { calls.push_back(call); }
};

// The body bytes a chunk writes.
template <class TChunk>
std::vector<char> BodyBytes(TChunk& chunk) {
  CQVFSaver saver{CString("")};
  chunk.SaveContents(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// Loads bytes as a body of file version `version` into chunk; false when
// the load reports a damaged body.
template <class TChunk>
bool LoadBody(TChunk& chunk, const std::vector<char>& bytes, unsigned short version) {
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetVersion(version);
  return chunk.Load(loader);
}
