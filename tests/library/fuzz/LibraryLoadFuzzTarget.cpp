#include "LibraryLoadFuzzTarget.h"

#include "library/LibraryCodec.h"
#include "library/LibraryStore.h"
#include "platform/TextCodec.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tinyxml.h>

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "library load fuzz: %s\n", what);
        std::abort();
    }
}

// True when the tree holds only what the program's own documents hold: a declaration,
// elements and attributes. TinyXML's printer is only promised to read back as the same
// tree for those; text, comments and unknown nodes may be reformatted.
bool IsPlainTree(const TiXmlNode* node) {
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToDeclaration() && node->ToDocument()) {
            continue;
        }
        if (!child->ToElement() || !IsPlainTree(child)) {
            return false;
        }
    }
    return true;
}

// Reads every attribute the way the list view does.
void ReadAll(const TiXmlElement* element, int depth) {
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
         attribute = attribute->Next()) {
        const std::string value = LibraryStore::GetAttr(element, attribute->Name());
        Check(value.size() <= TEXT_MAX_BYTES, "attribute value past 259 bytes");
        const int volume = LibraryStore::VolumeFromText(value);
        Check(volume >= 0 && volume <= 100, "volume outside 0..100");
    }
    if (depth > 64) {
        return;
    }
    for (const TiXmlElement* child = element->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        ReadAll(child, depth + 1);
    }
}

// The printed form of every top-level node but declarations. TinyXML prints a declaration's
// values without escaping them, so a foreign file's odd declaration ("&" or a quote in its
// encoding) may come back changed; the library's data never lives there.
std::string PrintWithoutDeclarations(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    for (const TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (!node->ToDeclaration()) {
            node->Accept(&printer);
        }
    }
    return printer.Str();
}

} // namespace

void RunLibraryLoadInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    LibraryCodec::Decode(bytes, document);
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        return;
    }
    ReadAll(root, 0);

    // What a save writes must load whole, as the same tree.
    const std::string printed = PrintWithoutDeclarations(document);
    const std::string saved = LibraryCodec::Encode(document);
    TiXmlDocument reloaded;
    const bool whole = LibraryCodec::Decode(saved, reloaded);
    Check(reloaded.RootElement() != nullptr, "a saved document lost its root element");
    if (IsPlainTree(&document) && IsValidUtf8(printed)) {
        Check(whole, "a saved document did not load whole");
        Check(PrintWithoutDeclarations(reloaded) == printed, "a saved document loaded as another tree");
    }
}
