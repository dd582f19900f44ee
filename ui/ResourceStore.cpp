/*
 * Resolves skin-relative paths to file contents, trying the folder first and then a zip archive
 * read through libzip. Load normalises the name once, and each source reports failure by returning
 * false. The archive is either read into memory on first use and reopened from those bytes on each
 * look-up, or reopened from disk each time. SetArchive discards any in-memory copy, so a new
 * archive is read afresh.
 */
#include "ui/ResourceStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <zip.h>

namespace {

// Larger entries are not skin files; refusing them keeps a damaged archive from asking
// for absurd allocations.
constexpr zip_uint64_t MAX_ENTRY_BYTES = 64u * 1024u * 1024u;

// The normalised relative name, or "" when the path may not be used.
std::string SafeRelativeName(std::string path) {
    // ".\icons\play.svg" becomes "icons/play.svg", while "/x" and "a/../b" give "".
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.rfind("./", 0) == 0) {
        path.erase(0, 2);
    }
    if (path.empty() || path.front() == '/') {
        return {};
    }
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        // Any ".." part is refused, even one that would stay inside the skin, such as "a/../b".
        if (part == "..") {
            return {};
        }
    }
    return path;
}

// Only regular files are read; a missing path or a directory fails through error_code without
// throwing. bad() reports read errors, while reaching the end of the file is normal.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool ReadEntry(zip_t* archive, const std::string& name, std::string& bytes) {
    // Tries the exact name first and then ignores case, so a name whose case differs from the
    // entry's still matches.
    zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
    }
    zip_stat_t stat;
    // Entries with no known size, or larger than the cap, are refused before any allocation.
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > MAX_ENTRY_BYTES) {
        return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) {
        return false;
    }
    std::string content(stat.size, '\0');
    const zip_int64_t read = zip_fread(entry, content.data(), stat.size);
    zip_fclose(entry);
    // A short read counts as failure, and bytes is left unchanged.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

} // namespace

ResourceStore& ResourceStore::Instance() {
    static ResourceStore store;
    return store;
}

void ResourceStore::SetFolder(const std::string& path) {
    folder = path;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
}

void ResourceStore::SetArchive(const std::string& path, bool keepInMemory) {
    // Changing the archive drops the in-memory copy; it is read again at the next look-up.
    archive = path;
    cached = keepInMemory;
    archiveRead = false;
    archiveBytes.clear();
}

bool ResourceStore::Load(const std::string& relativePath, std::string& bytes) {
    const std::string name = SafeRelativeName(relativePath);
    if (name.empty()) {
        return false;
    }
    // The folder wins, so a loose file overrides an entry of the same name in the archive.
    return LoadFromFolder(name, bytes) || LoadFromArchive(name, bytes);
}

bool ResourceStore::LoadFromFolder(const std::string& name, std::string& bytes) const {
    return !folder.empty() && ReadFile(folder + name, bytes);
}

bool ResourceStore::LoadFromArchive(const std::string& name, std::string& bytes) {
    if (archive.empty()) {
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_t* opened = nullptr;
    if (cached) {
        if (!archiveRead) {
            // Marked as read before reading, so a failed read is not retried until SetArchive;
            // archiveBytes stays empty and every archive look-up fails.
            archiveRead = true;
            if (!ReadFile(archive, archiveBytes)) {
                archiveBytes.clear();
            }
        }
        if (archiveBytes.empty()) {
            return false;
        }
        // With freep 0 the source does not free the buffer, so archiveBytes must outlive the open
        // archive; if opening fails the source is freed here.
        zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
        if (source != nullptr) {
            opened = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (opened == nullptr) {
                zip_source_free(source);
            }
        }
    } else {
        int code = 0;
        opened = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    }
    zip_error_fini(&error);
    if (opened == nullptr) {
        return false;
    }
    const bool found = ReadEntry(opened, name, bytes);
    // zip_discard closes the read-only archive without writing anything back.
    zip_discard(opened);
    return found;
}
