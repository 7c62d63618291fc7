// Shared set-up of the library fuzzers: a private home folder (the user
// folder "Library/Orkenna/" inside it), a private application folder with a
// resources folder for raw data, and message boxes answered at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folders once per process and returns the home folder.
const std::string& FuzzHome();
// The user folder inside the home folder (with a final '/').
std::string FuzzUserFolder();
// The resources folder of the private application folder (with a final '/').
std::string FuzzResources();
// Writes the bytes to the file, replacing it.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);
