// The library's one process-wide object: the folder of its resource files
// (ending with "/") and a pseudo-random generator. The application makes it
// once at start-up, before any worker runs, with the executable's folder
// followed by "/varnok"; afterwards it is only read.
#pragma once

#include <memory>
#include <random>
#include <string>

namespace varnok {

class Environment {
 public:
  // Makes a new environment for the folder and makes it the instance; the
  // one made by an earlier call is destroyed.
  static void init(const std::string& resourcesDir);
  // The instance; null before init.
  static Environment* get();

  std::string getResourcesDir() const { return m_resourcesDir; }
  std::mt19937& getPseudoNumberGenerator() { return m_generator; }

 private:
  explicit Environment(const std::string& resourcesDir);

  std::string m_resourcesDir;
  std::mt19937 m_generator;
  static std::unique_ptr<Environment> s_instance;
};

}  // namespace varnok
