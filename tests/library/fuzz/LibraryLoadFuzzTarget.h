#pragma once
// One input of the library load fuzz target: the bytes of a data file. Shared by the
// libFuzzer executable (clang builds) and the corpus replay test (every build).
#include <cstddef>
#include <cstdint>

// Runs the load path over the bytes and checks its promises; aborts on a broken one.
void RunLibraryLoadInput(const uint8_t* data, size_t size);
