// The application folder ("main bundle"): the executable, Resources/ beside
// it and varnok/ for the recognition library's data.
//
// The folder is the executable's folder, found from /proc/self/exe. Test
// programs do not live in the application folder: they name it with
// SetApplicationFolder, or the environment variable ORKENNA_APP_DIR names it.
// An explicit SetApplicationFolder wins over the environment.
#pragma once

#include <string>

namespace plat {

// Makes `folder` the application folder (a null or empty text returns to the
// default lookup). Call before any other thread reads the bundle.
void SetApplicationFolder(const char* folder);

// The application folder, without a trailing '/'. Empty when it cannot be
// found.
std::string BundleFolder();

// The bundle's resources folder: BundleFolder() + "/Resources".
std::string BundleResourcesFolder();

// The path of the file `name` in the resources folder.
std::string BundleResourcePath(const std::string& name);

// The folder of the executable: the application folder, without a trailing
// '/'.
std::string ExecutableFolder();

// The path of the running application: the executable's file name inside the
// application folder. Empty when the folder cannot be found.
std::string ApplicationPath();

// The folder that holds the application folder.
std::string ApplicationParentFolder();

}  // namespace plat
