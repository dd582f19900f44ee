#include "library/LibraryCodec.h"

#include "platform/TextCodec.h"

#include <cstdio>
#include <cstring>
#include <tinyxml.h>

namespace {

// XML's own escape for a character the file's encoding lacks.
std::string CharacterReference(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "&#x%X;", unsigned(codePoint));
    return text;
}

// Whether TinyXML's printer writes the value so that it reads back the same: it prints a
// declaration's values as they are, inside double quotes, without escaping anything.
bool PrintsBackTheSame(const char* value) {
    for (const char* c = value; *c; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '&' || byte == '<' || byte == '>') {
            return false;
        }
    }
    return true;
}

// Replaces every top-level declaration whose values would not survive a save with the
// program's own. The text is GB18030 on disk whatever a declaration says, so nothing the
// library holds is lost; without this an odd declaration (a quote, an "&#x" or a control
// character in it) could print into text that no longer parses into the same tree.
void RepairDeclarations(TiXmlDocument& document) {
    for (TiXmlNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        const TiXmlDeclaration* declaration = node->ToDeclaration();
        if (declaration &&
            !(PrintsBackTheSame(declaration->Version()) && PrintsBackTheSame(declaration->Encoding()) &&
              PrintsBackTheSame(declaration->Standalone()))) {
            node = document.ReplaceChild(node, TiXmlDeclaration("1.0", "gb2312", "no"));
        }
    }
}

} // namespace

void LibraryCodec::Scramble(std::string& bytes) {
    for (char& byte : bytes) {
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ SCRAMBLE_KEY);
    }
}

std::string LibraryCodec::Print(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

std::string LibraryCodec::Encode(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    std::string bytes;
    Utf8ToGb18030(printer.Str(), bytes, &CharacterReference);
    Scramble(bytes);
    return bytes;
}

void LibraryCodec::NormaliseLineEnds(std::string& text) {
    size_t read = text.find('\r');
    if (read == std::string::npos) {
        return;
    }
    size_t write = read;
    while (read < text.size()) {
        const char c = text[read++];
        if (c == '\r') {
            text[write++] = '\n';
            if (read < text.size() && text[read] == '\n') {
                ++read;
            }
        } else {
            text[write++] = c;
        }
    }
    text.resize(write);
}

bool LibraryCodec::Decode(std::string_view fileBytes, TiXmlDocument& document) {
    document.Clear();
    document.ClearError();
    std::string text(fileBytes);
    Scramble(text);
    bool whole = true;
    if (const size_t zero = text.find('\0'); zero != std::string::npos) {
        text.resize(zero);
        whole = false;
    }
    NormaliseLineEnds(text);
    std::string utf8;
    if (!Gb18030ToUtf8(text, utf8)) {
        whole = false;
    }
    // The text is UTF-8 now, whatever its declaration says; a legacy parse would turn
    // character references past U+00FF into single bytes.
    // Parse returns where it stopped: null or the end of the text when it read everything
    // (TinyXML gives null when the text ends right after the last tag), anything else when
    // it met text that is no node and gave up there without an error.
    // Tab size 0 switches off TinyXML's row and column tracking, which nothing here reads
    // and which costs about a third of the parse.
    document.SetTabSize(0);
    const char* end = document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error() || (end && *end != '\0')) {
        whole = false;
    }
    RepairDeclarations(document);
    return whole;
}
