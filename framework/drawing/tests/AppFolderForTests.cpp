// Test programs do not live in the application folder: point the bundle at
// the one the build lays out, for runs outside CTest as well.
#include "platform/files/Bundle.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
