// What the score tests share: a document holding an identifier generator
// (without properties, so that the score record carries no property block),
// a recorder of message boxes, and a reader of the records of a file.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

class TestScoreDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }

  CScoreIdGenerator m_Generator;
};

// Records the string-table identifiers of the message boxes shown while it
// lives (the text is looked up; the identifier is passed as the help id).
class MessageIds {
 public:
  MessageIds() {
    s_ids = &m_ids;
    AfxSetDoMessageBoxHandler([](LPCSTR, UINT, UINT id) {
      if (s_ids != nullptr) s_ids->push_back(id);
      return 1;
    });
  }
  ~MessageIds() {
    AfxSetDoMessageBoxHandler(nullptr);
    s_ids = nullptr;
  }
  std::vector<unsigned int> m_ids;

 private:
  static inline std::vector<unsigned int>* s_ids = nullptr;
};

// One record of a native file: where its frame starts and how long it is.
struct RecordSpan {
  std::string type;
  size_t start;
  size_t length;
};

// The records after the six-byte header, by their frames (a 16-bit length
// of 0 is followed, after the identifier, by the 32-bit length).
inline std::vector<RecordSpan> Records(const std::vector<char>& bytes) {
  std::vector<RecordSpan> records;
  size_t at = 6;
  auto byte = [&bytes](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
  while (at + 10 <= bytes.size()) {
    size_t length = (byte(at + 4) << 8) | byte(at + 5);
    if (length == 0 && at + 14 <= bytes.size())
      length = (byte(at + 10) << 24) | (byte(at + 11) << 16) | (byte(at + 12) << 8) | byte(at + 13);
    if (length < 10 || length > bytes.size() - at) break;
    records.push_back(RecordSpan{std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4),
                                 at, length});
    at += length;
  }
  return records;
}
