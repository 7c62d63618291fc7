/*
 * Holds the single Environment instance, replaced by each init call, and seeds both its own
 * generator and the C library's rand from the clock in seconds.
 */
#include "varnok/Environment.h"

#include <cstdlib>
#include <ctime>

namespace varnok {

std::unique_ptr<Environment> Environment::s_instance;

Environment::Environment(const std::string& resourcesDir)
    : m_resourcesDir(resourcesDir + "/"),
      m_generator(static_cast<std::mt19937::result_type>(std::time(nullptr))) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void Environment::init(const std::string& resourcesDir) {
  s_instance.reset(new Environment(resourcesDir));
}

Environment* Environment::get() { return s_instance.get(); }

}  // namespace varnok
