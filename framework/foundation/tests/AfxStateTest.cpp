/*
 * Checks the framework's thread and module state, the casts that use run-time classes, and the
 * fixed answers of window class registration. The state accessors hand out pointers, so the tests
 * compare addresses as well as contents. CShape, CCircle and CColour form two branches under
 * CObject for the casts to accept or refuse.
 */
#include "framework/foundation/AfxState.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
  DECLARE_DYNAMIC(CCircle)
};
class CColour : public CObject {
  DECLARE_DYNAMIC(CColour)
};

}  // namespace

IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNAMIC(CCircle, CShape)
IMPLEMENT_DYNAMIC(CColour, CObject)

namespace {

TEST(AfxStateTest, StatesStartEmpty) {
  // No main frame or application object exists in this program.
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetModuleState(), AfxGetModuleState());

  _AFX_THREAD_STATE* pState = AfxGetThreadState();
  EXPECT_EQ(pState->m_msgCur.message, 0u);
  EXPECT_EQ(pState->m_msgCur.hwnd, nullptr);
  EXPECT_EQ(pState->m_ptCursorLast.x, 0);
  EXPECT_EQ(pState->m_ptCursorLast.y, 0);
  EXPECT_EQ(pState->m_nMsgLast, 0u);
  EXPECT_EQ(pState->m_pRoutingFrame, nullptr);
  EXPECT_EQ(pState->m_pRoutingView, nullptr);
  EXPECT_EQ(pState->m_pLinkTop, nullptr);
  // The context is the address of the link head inside the thread state, so whoever writes through
  // it changes m_pLinkTop itself.
  EXPECT_EQ(AfxGetExceptionContext(), &pState->m_pLinkTop);
}

TEST(AfxStateTest, EachThreadHasItsOwnTryChain) {
  AFX_EXCEPTION_LINK** pMain = AfxGetExceptionContext();
  AFX_EXCEPTION_LINK** pWorker = nullptr;
  AFX_MODULE_STATE* pWorkerModule = nullptr;
  std::thread worker([&] {
    pWorker = AfxGetExceptionContext();
    pWorkerModule = AfxGetModuleState();
  });
  // Joining first makes both pointers ready to read. The worker's thread state may be gone by
  // then, so its address is only compared and never followed.
  worker.join();
  EXPECT_NE(pWorker, pMain);
  EXPECT_EQ(pWorkerModule, AfxGetModuleState());
}

TEST(AfxStateTest, DownCasts) {
  CCircle circle;
  CColour colour;
  EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CShape), nullptr), nullptr);
  // colour derives from CObject and not from CShape, so the walk up its base classes ends without
  // a match.
  EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CShape), &colour), nullptr);
  EXPECT_EQ(AfxDynamicDownCast(RUNTIME_CLASS(CShape), &circle), &circle);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, static_cast<CObject*>(&circle)), &circle);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CCircle, &colour), nullptr);
  // The static form checks nothing.
  EXPECT_EQ(AfxStaticDownCast(RUNTIME_CLASS(CShape), &colour), &colour);
}

TEST(AfxStateTest, WindowClassRegistrationAnswersEmptyNames) {
  EXPECT_STREQ(AfxRegisterWndClass(0), "");
  EXPECT_STREQ(AfxRegisterWndClass(3, nullptr, nullptr, nullptr), "");
  EXPECT_TRUE(AfxEndDeferRegisterClass(0xFFFF));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
