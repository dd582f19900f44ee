/*
 * Holds the library as one TinyXML document for the whole run and moves it to and from the data
 * file. Open resolves a link, reads the file through DataFile and decodes it with LibraryCodec.
 * When the file is missing, empty, unreadable or has no root element, it falls back to the
 * built-in default document. Save encodes the whole tree and has DataFile replace the file. The
 * song and setting methods find elements under the root and write values through SetAttr, which
 * applies the size and UTF-8 rules. Every changing method except AppendSong saves at once. Before
 * Open the path is empty and Save returns false.
 */
#include "library/LibraryStore.h"

#include "library/DataFile.h"
#include "library/LibraryCodec.h"
#include "platform/Guid.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <tinyxml.h>

namespace {

// Exactly the printed form of the default document, so parsing it and printing it again
// gives the same text.
constexpr const char* DEFAULT_DOCUMENT = "<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"no\" ?>\n"
                                         "<root>\n"
                                         "    <bakVolume value=\"100\" />\n"
                                         "    <bakMedia folder=\"\" id=\"\" />\n"
                                         "    <folder name=\"默认列表\" />\n"
                                         "</root>\n";

// Lowers only A to Z. Every other byte, including each byte of a multi-byte UTF-8 character,
// passes through unchanged. So "MEDIA" matches "media", but non-ASCII letters never match across
// case.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Saves replace the file a symbolic link points to, not the link.
std::string ResolveLink(const std::string& path) {
    // lstat looks at the link itself, and realpath follows the whole chain. If realpath fails, for
    // example on a dangling link, the path is returned as given. realpath allocates its result
    // with malloc, so it is freed here after the copy.
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

} // namespace

LibraryStore::LibraryStore() : document(std::make_unique<TiXmlDocument>()) {}

// Defined here, where TiXmlDocument is complete, because the unique_ptr member needs the full type
// to delete it.
LibraryStore::~LibraryStore() = default;

const char* LibraryStore::DefaultDocumentText() {
    return DEFAULT_DOCUMENT;
}

void LibraryStore::LoadDefault() {
    // ClearError drops any error state left by a failed Decode, so the default document does not
    // carry an old error. The constant is UTF-8 text, so it is parsed as UTF-8.
    document->Clear();
    document->ClearError();
    document->Parse(DEFAULT_DOCUMENT, nullptr, TIXML_ENCODING_UTF8);
}

void LibraryStore::Open(const std::string& dataPath) {
    // A fresh document drops the whole old tree, so every element pointer handed out before this
    // call is dead from here on.
    document = std::make_unique<TiXmlDocument>();
    path = ResolveLink(dataPath);
    lastOpen = {};
    DataFile::RemoveStaleTemporaries(path);

    std::string bytes;
    const DataFile::ReadStatus status =
        PathFileExists(path) ? DataFile::ReadAll(path, bytes) : DataFile::ReadStatus::Missing;
    if (status == DataFile::ReadStatus::Missing) {
        LoadDefault();
        lastOpen.outcome = OpenOutcome::Created;
        lastOpen.saved = Save();
        return;
    }

    bool whole = false;
    // Decode runs only for an Ok read with bytes. Otherwise the document stays empty from the line
    // above, so RootElement is null below.
    if (status == DataFile::ReadStatus::Ok && !bytes.empty()) {
        whole = LibraryCodec::Decode(bytes, *document);
    }
    // An empty file holds nothing to keep. Anything else not read whole, or without a root
    // element, is kept before a document can be saved over it.
    bool keptOrNothingToKeep = true;
    // Worked cases: an empty file reaches neither branch and is later replaced and saved. An
    // unreadable file is moved aside. A file with bytes that was read in part, or has no root, is
    // copied. If a move or copy returns "", the flag turns false and blocks the save below.
    if (status == DataFile::ReadStatus::Unreadable) {
        lastOpen.keptCopy = DataFile::MoveAside(path);
        keptOrNothingToKeep = !lastOpen.keptCopy.empty();
    } else if (!bytes.empty() && (!whole || !document->RootElement())) {
        lastOpen.keptCopy = DataFile::KeepCopy(path, bytes);
        keptOrNothingToKeep = !lastOpen.keptCopy.empty();
    }

    // Any root element is enough to use what was read. A partial file has already been copied, and
    // nothing is saved here, so the file stays as it was until the next change.
    if (document->RootElement()) {
        lastOpen.outcome = whole ? OpenOutcome::Loaded : OpenOutcome::LoadedPart;
        return;
    }
    LoadDefault();
    lastOpen.outcome = OpenOutcome::Replaced;
    // Without a kept copy the old bytes would be lost for good: leave them in place.
    if (keptOrNothingToKeep) {
        lastOpen.saved = Save();
    }
}

bool LibraryStore::Save() {
    // Before Open there is no path, so nothing touches the disk.
    if (path.empty()) {
        return false;
    }
    return DataFile::Replace(path, LibraryCodec::Encode(*document), syncOnSave);
}

TiXmlElement* LibraryStore::Root() {
    return document->RootElement();
}

const TiXmlElement* LibraryStore::Root() const {
    return document->RootElement();
}

const TiXmlDocument& LibraryStore::Document() const {
    return *document;
}

// TinyXML matches this name exactly, unlike FindFolder. With no root the result is null, so the
// setters and getters that use it do nothing before Open.
TiXmlElement* LibraryStore::FirstChild(const char* name) const {
    TiXmlElement* root = document->RootElement();
    return root ? root->FirstChildElement(name) : nullptr;
}

TiXmlElement* LibraryStore::FindFolder(std::string_view name) {
    TiXmlElement* root = Root();
    if (!root) {
        return nullptr;
    }
    // The wanted name is cut with the same Utf8Prefix that GetAttr applies to stored values, so
    // both sides are compared after the same cut.
    const std::string_view wanted = Utf8Prefix(name);
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (EqualsIgnoreCase(child->ValueStr(), "folder") &&
            EqualsIgnoreCase(GetAttr(child, "name"), wanted)) {
            return child;
        }
    }
    return nullptr;
}

TiXmlElement* LibraryStore::AppendSong(std::string_view listName, std::string_view songName,
                                       std::string_view url, std::string_view id) {
    TiXmlElement* root = Root();
    if (!root) {
        return nullptr;
    }
    // Songs always go into the first folder. listName is used only to name a folder created when
    // none exists, so a call with another list name still lands in that first folder.
    TiXmlElement* folder = root->FirstChildElement("folder");
    if (!folder) {
        auto* created = new TiXmlElement("folder");
        SetAttr(created, "name", listName);
        // LinkEndChild takes ownership of the new node and returns it, so ToElement yields the
        // created element.
        folder = root->LinkEndChild(created)->ToElement();
    }
    auto* media = new TiXmlElement("media");
    SetAttr(media, "id", id);
    SetAttr(media, "name", songName);
    SetAttr(media, "url", url);
    return folder->LinkEndChild(media)->ToElement();
}

void LibraryStore::DeleteSong(std::string_view id) {
    if (TiXmlElement* folder = FirstChild("folder")) {
        // FindAttr rules out elements without an id. GetAttr would read those as "", and they
        // would otherwise match an empty id.
        const std::string_view wanted = Utf8Prefix(id);
        for (TiXmlElement* song = folder->FirstChildElement(); song; song = song->NextSiblingElement()) {
            if (FindAttr(song, "id") && EqualsIgnoreCase(GetAttr(song, "id"), wanted)) {
                // RemoveChild deletes the node, so the loop stops at once rather than follow the
                // freed sibling pointer.
                folder->RemoveChild(song);
                break;
            }
        }
    }
    Save();
}

void LibraryStore::ClearSongs() {
    if (TiXmlElement* folder = FirstChild("folder")) {
        // The first element child is fetched again on each pass because the one before was
        // deleted. Comments and text nodes are not elements, so they stay.
        while (TiXmlElement* song = folder->FirstChildElement()) {
            folder->RemoveChild(song);
        }
    }
    Save();
}

void LibraryStore::SetLastSong(std::string_view id) {
    TiXmlElement* lastSong = FirstChild("bakMedia");
    if (!lastSong) {
        return;
    }
    // The folder attribute is always the default list name, whatever list the song came from.
    SetAttr(lastSong, "folder", DEFAULT_LIST_NAME);
    SetAttr(lastSong, "id", id);
    Save();
}

std::optional<std::string> LibraryStore::GetLastSongId() const {
    const TiXmlElement* lastSong = FirstChild("bakMedia");
    if (!lastSong) {
        return std::nullopt;
    }
    return GetAttr(lastSong, "id");
}

void LibraryStore::SetVolume(int value) {
    TiXmlElement* volume = FirstChild("bakVolume");
    if (!volume) {
        return;
    }
    // No clamp on writing. SetVolume(150) stores "150", and GetVolume then reads it as 100.
    SetAttr(volume, "value", std::to_string(value));
    Save();
}

std::optional<int> LibraryStore::GetVolume() const {
    const TiXmlElement* volume = FirstChild("bakVolume");
    if (!volume) {
        return std::nullopt;
    }
    return VolumeFromText(GetAttr(volume, "value"));
}

std::string LibraryStore::NewSongId() {
    return NewGuidString();
}

int LibraryStore::VolumeFromText(std::string_view text) {
    // atoi: leading white space, an optional sign, then the leading digits. Long digit
    // runs saturate instead of overflowing; the clamp below makes them 100 either way.
    size_t pos = 0;
    // The skipped characters are a space and tab through carriage return, the C-locale white
    // space. Traces: "42abc" gives 42, "abc" gives 0, "  -5" gives -5 and so 100.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Once value reaches INT_MAX it stops growing, while the remaining digits are still
        // consumed. The largest it can become fits easily in a long long.
        if (value < INT_MAX) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (negative) {
        value = -value;
    }
    if (value < 0 || value > 100) {
        return 100;
    }
    return static_cast<int>(value);
}

const TiXmlAttribute* LibraryStore::FindAttr(const TiXmlElement* element, std::string_view name) {
    if (!element) {
        return nullptr;
    }
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        // TinyXML's own lookup is exact, so this scan lets an attribute written as "ID" be read as
        // "id".
        if (EqualsIgnoreCase(attribute->NameTStr(), name)) {
            return attribute;
        }
    }
    return nullptr;
}

std::string LibraryStore::GetAttr(const TiXmlElement* element, std::string_view name) {
    const TiXmlAttribute* attribute = FindAttr(element, name);
    if (!attribute) {
        return {};
    }
    // Value() ends at an embedded zero (from "&#x0;"), as the program's buffers would.
    return std::string(Utf8Prefix(attribute->Value()));
}

void LibraryStore::SetAttr(TiXmlElement* element, const char* name, std::string_view value) {
    if (!element || !name) {
        return;
    }
    // With no zero byte, find gives npos and substr keeps the whole value.
    value = value.substr(0, value.find('\0'));
    std::string valid;
    // Bad bytes are repaired before Utf8Prefix cuts the text, so the cut runs on valid text. valid
    // owns the repaired text while value views it.
    if (!IsValidUtf8(value)) {
        valid = SanitizeUtf8(value);
        value = valid;
    }
    element->SetAttribute(name, std::string(Utf8Prefix(value)));
}

bool LibraryStore::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes differ means unequal. Folding keeps byte lengths, so no case-folded match could have a
    // different size.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}
