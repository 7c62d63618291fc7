// The library's environment, file reading, exceptions, tasks, logger and
// string conversions.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/Exception.h"
#include "varnok/FileReader.h"
#include "varnok/Logger.h"
#include "varnok/RecogTask.h"
#include "varnok/StringUtils.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

// init puts a new process-wide instance in place, so get() is asked again after each call. The
// "/c/" set last stays behind; a test that needs a resources folder sets its own.
TEST(EnvironmentTest, ResourcesFolderEndsWithASlashAndInitReplacesTheInstance) {
  Environment::init("/a/b");
  ASSERT_NE(nullptr, Environment::get());
  EXPECT_EQ("/a/b/", Environment::get()->getResourcesDir());
  Environment::init("/c");
  EXPECT_EQ("/c/", Environment::get()->getResourcesDir());
  (void)Environment::get()->getPseudoNumberGenerator()();
}

TEST(FileReaderTest, PathParts) {
  EXPECT_EQ("y.txt", FileReader::retrieveFileName("/x/y.txt"));
  EXPECT_EQ("y.txt", FileReader::retrieveFileName("c:\\x\\y.txt"));
  EXPECT_EQ("", FileReader::retrieveFileName("/x/"));
  EXPECT_EQ("", FileReader::retrieveFileName("plain"));
  const char* path = "plain";
  const char* begin = nullptr;
  const char* end = nullptr;
  // The pointer form reports a path without a separator as an empty range at the start of the
  // path. EXPECT_EQ compares these pointers by address, not by text.
  FileReader::retrieveFileName(path, begin, end);
  EXPECT_EQ(path, begin);
  EXPECT_EQ(path, end);
  EXPECT_EQ("page", FileReader::stem("page.tif"));
  // stem cuts at the last dot, and a name without a dot gives an empty stem, not the whole name.
  EXPECT_EQ("a.b", FileReader::stem("a.b.c"));
  EXPECT_EQ("", FileReader::stem("nodot"));
}

TEST(FileReaderTest, ReadsAWholeFileNulTerminated) {
  ScopedFolder folder;
  const std::string path = folder.path() + "/text";
  { std::ofstream(path, std::ios::binary) << "abc"; }
  const char* end = nullptr;
  auto buffer = FileReader::readToBuffer(path.c_str(), &end);
  // end points at the terminating NUL, not past it, so its distance from the buffer is the file's
  // length: 3 here, and 0 for the empty file below, whose buffer still holds the NUL.
  EXPECT_EQ(buffer.get() + 3, end);
  EXPECT_STREQ("abc", buffer.get());

  const std::string empty = folder.path() + "/empty";
  { std::ofstream(empty, std::ios::binary); }
  auto nothing = FileReader::readToBuffer(empty.c_str(), &end);
  EXPECT_EQ(nothing.get(), end);
  EXPECT_EQ(0, nothing[0]);
}

TEST(FileReaderTest, MissingOrUnreadableFilesThrowWithThePath) {
  ScopedFolder folder;
  const std::string missing = folder.path() + "/missing";
  try {
    FileReader::readToBuffer(missing.c_str(), nullptr);
    FAIL() << "no exception";
  } catch (const FileReadException& e) {
    const std::string* message = boost::get_error_info<TagMessage>(e);
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(missing, *message);
  }
  // A folder opens but cannot be read whole: a failure, not a buffer of stale bytes.
  EXPECT_THROW(FileReader::readToBuffer(folder.path().c_str(), nullptr), FileReadException);
}

TEST(ExceptionTest, FamilyCarriesNamedFieldsAndCrossesThreads) {
  try {
    boost::throw_exception(WrongFileFormatException() << TagFileName("f") << TagParsedPart("abc"));
  } catch (const Exception& e) {
    EXPECT_EQ("f", *boost::get_error_info<TagFileName>(e));
    EXPECT_EQ("abc", *boost::get_error_info<TagParsedPart>(e));
    EXPECT_EQ(nullptr, boost::get_error_info<TagMessage>(e));
  }
  std::exception_ptr captured;
  try {
    boost::throw_exception(FileReadException() << TagMessage("m"));
  } catch (...) {
    captured = std::current_exception();
  }
  // The exception_ptr keeps the exception alive after its handler ends and can be rethrown more
  // than once. Both expectations hold because a FileReadException is an IOException as well as a
  // FileException.
  EXPECT_THROW(std::rethrow_exception(captured), IOException);
  EXPECT_THROW(std::rethrow_exception(captured), FileException);
}

namespace {

class CountingTask : public RecogTask {
 public:
  using RecogTask::RecogTask;
  // Counts nothing: it answers whether the image given to the inherited constructor reached the
  // base class.
  bool run() override { return m_image != nullptr; }
};

class NullReporter : public ProgressReporter {
 public:
  void setMaximum(int) override {}
  void setMinimum(int) override {}
  void setValue(int) override {}
};

std::vector<std::string> g_logged;

// The callback gets no context argument, so the texts go to a global. They are formatted at once
// because a va_list is good only during the call; a text over 255 characters would be cut.
void record(const char* format, va_list arguments) {
  char text[256];
  std::vsnprintf(text, sizeof text, format, arguments);
  g_logged.push_back(text);
}

}  // namespace

TEST(RecogTaskTest, KeepsTheImageAndTheReporter) {
  // Declared before the task so that it outlives it: the task hands back this very address, not a
  // copy.
  NullReporter reporter;
  CountingTask task(std::make_shared<Image>(2, 2, Image::Grayscale8), nullptr);
  EXPECT_TRUE(task.run());
  EXPECT_EQ(nullptr, task.getProgressReporter());
  task.setProgressReporter(&reporter);
  EXPECT_EQ(&reporter, task.getProgressReporter());
}

TEST(LoggerTest, OnlyLevelsWithACallbackAreHeard) {
  g_logged.clear();
  Logger::fatal("silent %d", 1);
  Logger::verbose("silent %s", "too");
  EXPECT_TRUE(g_logged.empty());
  Logger::setErrorCallback(record);
  Logger::error("error %d of %s", 3, "page");
  Logger::fatal("still silent");
  ASSERT_EQ(1u, g_logged.size());
  EXPECT_EQ("error 3 of page", g_logged[0]);
  // Callbacks are global and each level has its own. Passing null silences a level again, which
  // keeps record from hearing later tests.
  Logger::setErrorCallback(nullptr);
  Logger::setFatalCallback(record);
  Logger::error("now silent");
  Logger::fatal("fatal %c", 'x');
  Logger::setFatalCallback(nullptr);
  ASSERT_EQ(2u, g_logged.size());
  EXPECT_EQ("fatal x", g_logged[1]);
}

TEST(StringUtilsTest, ConvertsBothWaysAndRefusesWhatTheLocaleCannot) {
  std::wstring wide = L"kept";
  StringUtils::multiByteToWide(wide, "");
  EXPECT_EQ(L"", wide);
  std::string narrow = "kept";
  StringUtils::wideToMultiByte(narrow, L"");
  EXPECT_EQ("", narrow);
  StringUtils::multiByteToWide(wide, "page.tif");
  EXPECT_EQ(L"page.tif", wide);
  // This overload returns a string the caller owns, hence the unique_ptr.
  std::unique_ptr<std::string> back(StringUtils::wideToMultiByte(wide));
  EXPECT_EQ("page.tif", *back);

  // Under the C locale only ASCII converts; the failure leaves out unchanged.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // The old name was copied into a std::string first, because a later setlocale may overwrite the
  // text its pointer refers to. The checks that follow are EXPECT, not ASSERT, so a failed one
  // does not skip the restoring call at the end.
  std::setlocale(LC_CTYPE, "C");
  wide = L"kept";
  EXPECT_THROW(StringUtils::multiByteToWide(wide, "caf\xc3\xa9"), StringConversionException);
  EXPECT_EQ(L"kept", wide);
  narrow = "kept";
  EXPECT_THROW(StringUtils::wideToMultiByte(narrow, L"caf\u00e9"), StringConversionException);
  EXPECT_EQ("kept", narrow);
  std::setlocale(LC_CTYPE, saved.c_str());
}
