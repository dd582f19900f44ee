#pragma once
// Whole-file operations for the library data file, built so that the file on disk is at
// every moment either the old library or the new one: saves go to a temporary file in the
// same folder that is flushed and renamed over the old one; a damaged file is kept beside
// the original before anything replaces it.
//
// Threads: any thread, but two writers of the same path at once are not supported (the
// program has one instance and one UI thread).
#include <string>
#include <string_view>

class DataFile {
public:
    enum class ReadStatus {
        Ok,         // bytes hold the whole file
        Missing,    // nothing at the path
        Unreadable, // something is there but can't be read whole (permissions, a folder, I/O error)
    };
    static ReadStatus ReadAll(const std::string& path, std::string& bytes);

    // Replaces the file at path with bytes: a temporary file "<path>.tmp-XXXXXX" is
    // written, flushed to the disk (when sync), closed and renamed over the path, and the
    // folder is flushed (when sync). An existing file's permission bits carry over; a new
    // file is private to the user (0600). On failure the old file is untouched, the
    // temporary file removed, and the result false.
    static bool Replace(const std::string& path, std::string_view bytes, bool sync);

    // Keeps a copy of bytes (the original content of the file at path) under
    // "<path>.bad-YYYYMMDD-HHMMSS" in local time, with "-2", "-3"... added when the name is
    // taken, unless such a copy with the same bytes exists already. Returns the copy's
    // path, or "" when it could not be written whole.
    static std::string KeepCopy(const std::string& path, std::string_view bytes);
    // The path of an existing "<path>.bad-*" file holding exactly bytes, or "".
    static std::string FindKeptCopy(const std::string& path, std::string_view bytes);
    // Renames whatever is at path (a file that can't be read, a folder) to such a name.
    // Returns the new path, or "" on failure.
    static std::string MoveAside(const std::string& path);

    // Removes the temporary files that saves interrupted by a crash left beside path.
    static void RemoveStaleTemporaries(const std::string& path);

    // The name part of the copies: ".bad-YYYYMMDD-HHMMSS" for now.
    static std::string BadSuffix();
};
