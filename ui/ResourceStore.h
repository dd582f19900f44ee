#pragma once
// Where skin files come from: the resource folder first, then the skin archive (a zip).
// Process-wide, UI thread only.
#include <string>

class ResourceStore {
public:
    static ResourceStore& Instance();

    void SetFolder(const std::string& path); // kept with a trailing "/"
    const std::string& Folder() const { return folder; }
    // A cached archive is read into memory once, at the first look-up; otherwise it is
    // opened for each look-up, so a replaced file is seen at once.
    void SetArchive(const std::string& path, bool cached);
    const std::string& Archive() const { return archive; }

    // A skin file by its path relative to the skin ("icons/play.svg"; "\" counts as "/").
    // Absolute paths and paths that climb out of the skin with ".." are refused.
    bool Load(const std::string& relativePath, std::string& bytes);

private:
    bool LoadFromFolder(const std::string& name, std::string& bytes) const;
    bool LoadFromArchive(const std::string& name, std::string& bytes);

    std::string folder;
    std::string archive;
    bool cached = false;
    bool archiveRead = false;
    std::string archiveBytes; // the whole archive when cached
};
