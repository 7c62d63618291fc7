// The exception family and the TRY emulation: who deletes a caught
// exception, nesting, passing exceptions on, and the cause tables.
#include <thread>

#include <gtest/gtest.h>

#include "framework/foundation/AfxState.h"
#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CFileException.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A file exception that counts the live objects of its kind.
class CountedException : public CFileException {
 public:
  // Shared by all tests here, so each one that counts sets it to 0 first.
  static int s_live;
  explicit CountedException(int cause = diskFull) : CFileException(cause) { ++s_live; }
  // Runs also when the object is deleted through a base pointer, which is how the macros and
  // Delete reach it.
  ~CountedException() override { --s_live; }
};
int CountedException::s_live = 0;

// Throws a pointer to a heap object, so whoever ends the handling has to delete it.
[[noreturn]] void ThrowCounted(int cause = CFileException::diskFull) { throw new CountedException(cause); }

// Checks around every test that no exception object leaks and that the thread's chain of links is
// empty before and after.
class TryBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    CountedException::s_live = 0;
    ASSERT_EQ(*AfxGetExceptionContext(), nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(CountedException::s_live, 0);
    EXPECT_EQ(*AfxGetExceptionContext(), nullptr);  // every link popped
  }
};

TEST_F(TryBlocks, TheCatchingBlockDeletesTheException) {
  int cause = -1;
  TRY {
    ThrowCounted(CFileException::badSeek);
  }
  CATCH(CFileException, e) {
    // The object lives through the whole handler. It is deleted when the block ends, which
    // TearDown confirms by a count of 0.
    EXPECT_EQ(CountedException::s_live, 1);
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
    EXPECT_FALSE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
    // Copied out because the object is gone after END_CATCH.
    cause = e->m_nCause;
  }
  END_CATCH
  EXPECT_EQ(cause, CFileException::badSeek);
}

TEST_F(TryBlocks, NestedBlocksRestoreTheOuterLinkAndPassOnWhatTheyDoNotCatch) {
  AFX_EXCEPTION_LINK* outer = nullptr;
  int caughtOuter = 0;
  TRY {
    outer = *AfxGetExceptionContext();
    TRY {
      EXPECT_EQ((*AfxGetExceptionContext())->m_pPrevLink, outer);
      ThrowCounted();
    }
    CATCH(CArchiveException, e) {
      // CATCH compares runtime classes. With no match the handler is skipped and the exception
      // travels on to the outer block.
      ADD_FAILURE() << "a file exception is not an archive exception";
    }
    END_CATCH
  }
  CATCH(CFileException, e) {
    // While the outer handler runs, its own link is still the current one.
    EXPECT_EQ(*AfxGetExceptionContext(), outer);  // the inner link is gone
    // Passing through the inner block neither deleted the exception nor made a second one.
    EXPECT_EQ(CountedException::s_live, 1);
    ++caughtOuter;
  }
  END_CATCH
  EXPECT_EQ(caughtOuter, 1);

  // An inner block that completes also pops only its own link.
  TRY {
    outer = *AfxGetExceptionContext();
    TRY {}
    END_TRY
    EXPECT_EQ(*AfxGetExceptionContext(), outer);
  }
  END_TRY
}

TEST_F(TryBlocks, ThrowLastPassesTheSameObjectOnAlive) {
  CException* inner = nullptr;
  CException* outer = nullptr;
  TRY {
    TRY {
      ThrowCounted();
    }
    CATCH_ALL(e) {
      inner = e;
      // Rethrows the current object, and the inner block must then leave it alone. Deleting it
      // here would hand the outer handler a dead pointer.
      THROW_LAST();
    }
    END_CATCH_ALL
  }
  CATCH_ALL(e) {
    // Only the address is kept, for the comparison after the block has deleted the object.
    outer = e;
    EXPECT_EQ(CountedException::s_live, 1);
  }
  END_CATCH_ALL
  EXPECT_EQ(inner, outer);
}

TEST_F(TryBlocks, ThrowingAnotherExceptionFromAHandlerDeletesTheFirst) {
  TRY {
    TRY {
      ThrowCounted(CFileException::badPath);
    }
    CATCH(CFileException, e) {
      // Leaving the handler with a new exception ends the handling of the first, so the inner
      // block deletes badPath and only accessDenied reaches the outer handler.
      THROW(new CountedException(CFileException::accessDenied));
    }
    END_CATCH
  }
  CATCH(CFileException, e) {
    EXPECT_EQ(CountedException::s_live, 1);  // only the second is alive
    EXPECT_EQ(e->m_nCause, CFileException::accessDenied);
  }
  END_CATCH
}

// END_TRY stands in for a handler: it catches a framework exception and deletes it. Values of
// other types are not its business and pass through.
TEST_F(TryBlocks, EndTrySwallowsFrameworkExceptionsButNotOtherValues) {
  TRY {
    ThrowCounted();
  }
  END_TRY
  EXPECT_EQ(CountedException::s_live, 0);

  bool caughtLong = false;
  // A plain C++ try is needed around the macros, since the long passes CATCH_ALL and would
  // otherwise leave the test.
  try {
    TRY {
      throw 0x80000003L;
    }
    CATCH_ALL(e) {
      ADD_FAILURE() << "a long is not a framework exception";
    }
    END_CATCH_ALL
  } catch (long value) {
    caughtLong = value == 0x80000003L;
  }
  EXPECT_TRUE(caughtLong);
}

// The other thread has entered no TRY, so its chain is empty while this one holds a link. Its
// variable starts as a copy of ours, so a null there was really written by the thread.
TEST_F(TryBlocks, EachThreadKeepsItsOwnChain) {
  TRY {
    AFX_EXCEPTION_LINK* mine = *AfxGetExceptionContext();
    AFX_EXCEPTION_LINK* theirs = mine;
    std::thread other([&] { theirs = *AfxGetExceptionContext(); });
    other.join();
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(theirs, nullptr);
  }
  END_TRY
}

TEST(CException, DeleteHonoursFreeOnDelete) {
  CountedException::s_live = 0;
  CountedException kept;
  // Delete must honour this flag, as freeing an object on the stack would corrupt memory.
  kept.m_bFreeOnDelete = FALSE;
  kept.Delete();  // a stack object that must stay alive
  EXPECT_EQ(CountedException::s_live, 1);
  (new CountedException)->Delete();
  // The heap object raised the count to 2 and its Delete brought it back to 1, which is the stack
  // object.
  EXPECT_EQ(CountedException::s_live, 1);
}

TEST(CException, MessagesOfTheFamily) {
  char buf[32] = "xxx";
  UINT ctx = 99;
  CUserException user;
  // A FALSE result still clears both the buffer and the help context here.
  EXPECT_FALSE(user.GetErrorMessage(buf, sizeof buf, &ctx));
  EXPECT_EQ(ctx, 0u);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(user.ReportError(), 0);

  CFileException file(CFileException::fileNotFound, 2, "/x");
  strcpy(buf, "xxx");
  ctx = 99;
  // A file exception also answers FALSE but leaves buffer and context alone, so a caller cannot
  // count on either being set after a failure.
  EXPECT_FALSE(file.GetErrorMessage(buf, sizeof buf, &ctx));
  EXPECT_STREQ(buf, "xxx");
  EXPECT_EQ(ctx, 99u);
  EXPECT_STREQ(file.m_strPath, "/x");
  CFileException blank;
  EXPECT_EQ(blank.m_nCause, 0);
  // The default system error is -1, since 0 would mean success.
  EXPECT_EQ(blank.m_nOsError, -1);
  EXPECT_TRUE(blank.m_strPath.IsEmpty());
}

TEST(CArchiveException, MessageNamesTheFileOrAnUnnamedOne) {
  char buf[128];
  UINT ctx = 0;
  CArchiveException unnamed(CArchiveException::badClass);
  // Without a file name the message uses a fixed phrase in its place.
  EXPECT_TRUE(unnamed.GetErrorMessage(buf, sizeof buf, &ctx));
  EXPECT_EQ(ctx, 61878u);
  EXPECT_STREQ(buf, "an unnamed file contains an unexpected object.");

  CArchiveException named(CArchiveException::endOfFile, "/s/song.qvf");
  // The size counts the terminator, so 12 leaves room for 11 characters. The help context pointer
  // may be null, but the buffer may not.
  EXPECT_TRUE(named.GetErrorMessage(buf, 12, nullptr));
  EXPECT_STREQ(buf, "Reached the");  // cut to 11 bytes and the terminator
  EXPECT_FALSE(named.GetErrorMessage(nullptr, 12, &ctx));
}

// Several system codes share one cause, and codes without an entry, even -1, fall back to 1. The
// two tables are not interchangeable: 11 gives cause 6 as a system error but 11 as an errno, and 5
// gives 5 and 10.
TEST(CFileException, CauseTables) {
  const struct {
    LONG os;
    int cause;
  } os[] = {{0, 0}, {2, 2}, {107, 2}, {3, 3}, {267, 3}, {4, 4}, {5, 5}, {183, 5}, {11, 6}, {16, 7},
            {62, 8}, {24, 9}, {20, 10}, {997, 10}, {32, 11}, {33, 12}, {39, 13}, {112, 13}, {38, 14},
            {1, 1}, {1000, 1}, {-1, 1}};
  for (const auto& c : os) EXPECT_EQ(CFileException::OsErrorToException(c.os), c.cause) << c.os;

  const struct {
    int err;
    int cause;
  } errnos[] = {{1, 5}, {13, 5}, {2, 2}, {23, 2}, {5, 10}, {22, 10}, {9, 6}, {11, 11}, {24, 4}, {28, 13}, {17, 1}};
  for (const auto& c : errnos) EXPECT_EQ(CFileException::ErrnoToException(c.err), c.cause) << c.err;
}

TEST(CFileException, ThrowHelpers) {
  // Zero means no error, so the helper returns and can be called without checking first.
  EXPECT_NO_THROW(CFileException::ThrowOsError(0, "name"));
  EXPECT_NO_THROW(CFileException::ThrowErrno(28, "name"));
  try {
    CFileException::ThrowOsError(32, "/locked");
    // Fails the test if the helper returns instead of throwing.
    FAIL();
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_nCause, CFileException::sharingViolation);
    EXPECT_EQ(e->m_nOsError, 32);
    EXPECT_STREQ(e->m_strPath, "/locked");
    // A plain C++ catch does no cleanup, unlike the macros, so the handler must call Delete
    // itself.
    e->Delete();
  }
  try {
    AfxThrowArchiveException(CArchiveException::badIndex, "a");
  } catch (CArchiveException* e) {
    EXPECT_EQ(e->m_nCause, 5);
    e->Delete();
  }
  try {
    AfxThrowUserException();
  } catch (CException* e) {
    // Caught by the base class pointer, the exception still reports its real class.
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CUserException)));
    e->Delete();
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
