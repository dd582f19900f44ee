// Writes a library data file whose only song is the given file and whose last started
// song is that one, so that the program starts playing it at once.
//   bench_library <data file> <file.mp3>
#include <cstdio>

#include "library/LibraryStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data file> <file.mp3>\n", argv[0]);
        return 2;
    }
    LibraryStore store;
    store.Open(argv[1]);
    const std::string id = LibraryStore::NewSongId();
    store.AppendSong(LibraryStore::DEFAULT_LIST_NAME, "bench", argv[2], id);
    store.SetLastSong(id);
    return store.Save() ? 0 : 1;
}
