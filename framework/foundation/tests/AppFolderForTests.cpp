// Test programs do not live in the application folder: point the bundle at
// the one the build lays out, for runs outside CTest as well.
#include "platform/files/Bundle.h"

namespace {
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);
}
