// The engine's tables and the dictionaries as the application loads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "recognition/ocr/CSVM.h"
#include "recognition/text/CDictionary.h"
#include "recognition/text/CTextRecognitionData.h"

namespace {

// Checks loading from the file system: the classifier's tables from a resources folder, and
// dictionaries through a store that keeps what it has loaded. The classifier's logger is set for
// the whole class, so the first test mutes it and resets it at the end.
void Quiet(const std::string&) {}

TEST(RecognitionData, InstallsTheEnginesTablesFromTheResources) {
  CSVMClassifier::SetLogger(Quiet);
  std::string error;
  EXPECT_FALSE(LoadTextRecognitionTables("/nonexistent", error));
  EXPECT_FALSE(error.empty());
  // A new classifier sees the tables installed earlier, so the failing load has to come before the
  // good one.
  EXPECT_FALSE(CSVMClassifier().IsEnabled());
  error.clear();
  EXPECT_TRUE(LoadTextRecognitionTables(std::string(ORKENNA_APP_DIR) + "/Resources", error)) << error;
  EXPECT_TRUE(CSVMClassifier().IsEnabled());
  CSVMClassifier::SetLogger(nullptr);
}

TEST(RecognitionData, DictionariesLoadOnFirstUseAndFailedOnesAreTriedAgain) {
  char folder[] = "/tmp/orkenna-dictionaries-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string dir = folder;
  CDictionaryStore store;
  EXPECT_EQ(nullptr, store.Get(0, dir));  // no file yet
  EXPECT_EQ(nullptr, store.Get(2, dir));  // no such language
  std::ofstream(dir + "/en.dic") << "the mu|sic\n";
  CDictionary* en = store.Get(0, dir);
  ASSERT_NE(nullptr, en);
  EXPECT_EQ(2, en->GetWordCount());
  std::remove((dir + "/en.dic").c_str());
  // The file is already deleted, so the same pointer can only come from the store.
  EXPECT_EQ(en, store.Get(0, dir));  // kept
  EXPECT_EQ(nullptr, store.Get(1, dir));
  rmdir(folder);
}

}  // namespace
