// The image library's own allocation functions: every pixel block, record,
// set and buffer of the library is taken and given back through these.
#pragma once

#include <cstddef>
#include <cstdlib>

inline void* ImgMalloc(size_t n) { return std::malloc(n ? n : 1); }
inline void* ImgCalloc(size_t n) { return std::calloc(n ? n : 1, 1); }
inline void* ImgRealloc(void* p, size_t n) { return std::realloc(p, n ? n : 1); }
inline void ImgFree(void* p) { std::free(p); }
