// The folders that test programs read their fixtures from and write their
// output to. Their values are absolute paths of the checkout and of the
// build, so they are not compile definitions: each test program gets one
// small generated source that defines the ones it was given (see
// orkenna_test_folders in cmake/Orkenna.cmake), and every other test source
// compiles the same in any clone, in any folder, and hits the compiler cache.
// Every test source sees this header before its own first line.
#pragma once

namespace orkenna::test_folders {
extern const char ORKENNA_TEST_DATA[];        // the module's tests/data
extern const char ORKENNA_SHARED_TESTDATA[];  // the independent test files
extern const char ORKENNA_APP_DIR[];          // the built application folder
extern const char ORKENNA_BINARY_DIR[];       // the build folder
extern const char ORKENNA_SOURCE_DIR[];       // the checkout
extern const char ORKENNA_RESOURCES[];        // the checkout's resources/
extern const char ORKENNA_CORPUS[];           // the recognition corpus
extern const char ORKENNA_ENGRAVED[];         // the localizers' engraved pages
extern const char VARNOK_WEIGHTS_MANIFEST[];  // the networks' manifest
extern const char VARNOK_TIMES_PROTOTYPE[];   // the time signatures' prototype
extern const char CONVERT_TOOL[];             // the converter program
extern const char RECOGNISE_TOOL[];           // the recognition program
extern const char SCORE_PDF_TOOL[];           // the score printer program
}  // namespace orkenna::test_folders

#define ORKENNA_TEST_DATA (::orkenna::test_folders::ORKENNA_TEST_DATA)
#define ORKENNA_SHARED_TESTDATA (::orkenna::test_folders::ORKENNA_SHARED_TESTDATA)
#define ORKENNA_APP_DIR (::orkenna::test_folders::ORKENNA_APP_DIR)
#define ORKENNA_BINARY_DIR (::orkenna::test_folders::ORKENNA_BINARY_DIR)
#define ORKENNA_SOURCE_DIR (::orkenna::test_folders::ORKENNA_SOURCE_DIR)
#define ORKENNA_RESOURCES (::orkenna::test_folders::ORKENNA_RESOURCES)
#define ORKENNA_CORPUS (::orkenna::test_folders::ORKENNA_CORPUS)
#define ORKENNA_ENGRAVED (::orkenna::test_folders::ORKENNA_ENGRAVED)
#define VARNOK_WEIGHTS_MANIFEST (::orkenna::test_folders::VARNOK_WEIGHTS_MANIFEST)
#define VARNOK_TIMES_PROTOTYPE (::orkenna::test_folders::VARNOK_TIMES_PROTOTYPE)
#define CONVERT_TOOL (::orkenna::test_folders::CONVERT_TOOL)
#define RECOGNISE_TOOL (::orkenna::test_folders::RECOGNISE_TOOL)
#define SCORE_PDF_TOOL (::orkenna::test_folders::SCORE_PDF_TOOL)

// The namespace that holds a test source's body after its includes, inside
// an anonymous one: "namespace { namespace ORKENNA_TEST_FILE {". In a batched
// compile (ORKENNA_UNITY, see orkenna_tests) it has a name of its own for
// each source of the batch, so that the helpers, fixtures and tests of one
// source never meet those of another; compiled alone it is one more
// anonymous namespace.
#ifndef ORKENNA_TEST_FILE
#define ORKENNA_TEST_FILE
#endif
