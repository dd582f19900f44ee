// libFuzzer entry for the library load path (clang builds only). Run by hand, e.g.
//   build-lib-fuzz/tests/library_load_fuzz -max_total_time=600 -max_len=65536 \
//       <scratch corpus> tests/data/library/corpus
#include "LibraryLoadFuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunLibraryLoadInput(data, size);
    return 0;
}
