#pragma once
// The library: named lists of songs, the song started last and the volume, as one TinyXML
// document kept in memory for the whole run and written whole to the data file. The
// file layer (LibraryCodec, DataFile) sees to it that a save or a crash
// never leaves a damaged file and that a start never destroys a damaged one.
//
// Threads: the UI thread only. The element pointers it hands out stay valid until the
// element is removed (DeleteSong, ClearSongs) or the store is opened again.
//
// Sizes: the program holds every name, id, url and path in a 260-byte buffer, so every
// value read from the document is limited to 259 bytes, cut on a UTF-8 character boundary
// (GetAttr), and every value set is limited the same way (SetAttr), so that what the
// document holds is what the program can read back.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TiXmlAttribute;
class TiXmlDocument;
class TiXmlElement;

class LibraryStore {
public:
    static constexpr const char* DEFAULT_LIST_NAME = "默认列表";
    // The data folder under the user's local application-data folder, and the file in it.
    static constexpr const char* DATA_FOLDER_NAME = "Kestrix";
    static constexpr const char* DATA_FILE_NAME = "Kestrix_Data.dll";

    // What the last Open found and did, for diagnostics and tests.
    enum class OpenOutcome {
        None,       // not opened yet
        Created,    // no file: the default document was written
        Loaded,     // the file was read whole and is used as it is
        LoadedPart, // read in part (a parse error after the root element began, a zero byte,
                    // invalid GB18030, trailing junk): the part read is used; a copy is kept
        Replaced,   // empty, unreadable or without a root element: the default document is
                    // used and written; the old file's bytes are kept unless it was empty
    };
    struct OpenReport {
        OpenOutcome outcome = OpenOutcome::None;
        std::string keptCopy; // path of the kept original, "" when none was needed or made
        bool saved = false;   // whether Open wrote the file
    };

    LibraryStore();
    ~LibraryStore();
    LibraryStore(const LibraryStore&) = delete;
    LibraryStore& operator=(const LibraryStore&) = delete;

    // Loads the library from the data file at path. Afterwards there is
    // always a root element. A file that can't be read whole is first kept beside the path
    // (see OpenReport); when it can't be kept, Open does not write the file.
    void Open(const std::string& path);
    // Writes the whole document to the file, replacing it atomically. False (the old file
    // untouched, the document unchanged) when it could not be written.
    bool Save();

    // The first element child of root named "folder" (ignoring case) whose name attribute
    // equals the name (ignoring case); null when there is none.
    TiXmlElement* FindFolder(std::string_view name);
    // Appends a media element (id, name, url, in that order) to the first folder of root,
    // creating a folder named listName at the end of root when there is none. Does not save.
    // Null only before Open.
    TiXmlElement* AppendSong(std::string_view listName, std::string_view songName, std::string_view url,
                             std::string_view id);
    // Removes the first element of the first folder whose id equals id (ignoring case); an
    // element without an id never matches. Saves whether or not anything was removed.
    void DeleteSong(std::string_view id);
    // Empties the first folder of root (the folder itself stays), then saves.
    void ClearSongs();
    // Records the song started last in bakMedia and saves; without bakMedia it does nothing.
    void SetLastSong(std::string_view id);
    // The id of bakMedia; none when there is no bakMedia.
    std::optional<std::string> GetLastSongId() const;
    // Writes the value ("%d") to bakVolume and saves; without bakVolume it does nothing.
    void SetVolume(int value);
    // bakVolume's value read as atoi does (no digits: 0), then below 0 or above 100 → 100;
    // none when there is no bakVolume.
    std::optional<int> GetVolume() const;
    // A fresh song id: a GUID as "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", or ""
    // when none could be made.
    static std::string NewSongId();

    // The element tree, for the list view.
    TiXmlElement* Root();
    const TiXmlElement* Root() const;
    const TiXmlDocument& Document() const;
    const std::string& Path() const { return path; }
    const OpenReport& LastOpen() const { return lastOpen; }

    // Whether Save flushes the file and its folder to the disk (default true). Off only for
    // measurements and tests that need many quick saves.
    void SetSyncOnSave(bool sync) { syncOnSave = sync; }

    // Attribute access with the document's rules. Reading matches the attribute name
    // ignoring ASCII case; a missing attribute reads as "". The value is limited to 259
    // bytes on a character boundary and ends at an embedded zero, as a copy into the
    // program's buffers would.
    static const TiXmlAttribute* FindAttr(const TiXmlElement* element, std::string_view name);
    static std::string GetAttr(const TiXmlElement* element, std::string_view name);
    // Setting matches the name exactly: an existing attribute keeps its place, a new one is
    // appended after the others. The value is made valid UTF-8 (U+FFFD for bad bytes) and
    // limited to 259 bytes on a character boundary.
    static void SetAttr(TiXmlElement* element, const char* name, std::string_view value);

    // Equality ignoring ASCII case: ids, folder and element names. Multi-byte UTF-8
    // characters compare byte for byte, as code page 936's double-byte characters did.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    // The volume rule of GetVolume for one value text.
    static int VolumeFromText(std::string_view text);
    // The default document as text (UTF-8): declaration, root, bakVolume, bakMedia and the
    // empty default folder.
    static const char* DefaultDocumentText();

private:
    TiXmlElement* FirstChild(const char* name) const;
    void LoadDefault();

    std::unique_ptr<TiXmlDocument> document;
    std::string path;
    OpenReport lastOpen;
    bool syncOnSave = true;
};
