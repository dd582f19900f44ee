#pragma once
// The library document <-> the bytes of the data file.
//
// On disk: TinyXML's printed text of the document, in GB18030, every byte XOR-ed with the
// scramble key; nothing before or after it. In memory the program holds UTF-8, so the text
// is converted at this boundary: GB18030 equals code page 936 for every character 936 has,
// so files move between this program and a code-page-936 one unchanged, and the
// declaration keeps saying "gb2312".
//
// Threads: any thread; the functions share no state.
#include <string>
#include <string_view>

class TiXmlDocument;

class LibraryCodec {
public:
    static constexpr unsigned char SCRAMBLE_KEY = 0x1D;

    // XORs every byte with the key; its own inverse.
    static void Scramble(std::string& bytes);

    // The document as TinyXML's printer (TiXmlPrinter, four-space indent, "\n" line ends)
    // writes it: UTF-8.
    static std::string Print(const TiXmlDocument& document);
    // The bytes of the data file for the document: Print, then GB18030, then Scramble.
    // The few private-use characters glibc's GB18030 cannot map are written as XML
    // character references ("&#xE78D;"), which read back as the same characters.
    static std::string Encode(const TiXmlDocument& document);

    // Fills the document (cleared first) from the bytes of a data file: unscramble, end the
    // text at the first zero byte, turn CR LF and lone CR into LF, GB18030 to UTF-8, parse.
    // Returns true when the whole file was read: no zero byte before its end, no invalid
    // GB18030, and a parse without error that reached the end of the text. Whatever the
    // result, the document holds what TinyXML built, except that a declaration whose values
    // TinyXML's printer could not write back (a quote, "&", a control or non-ASCII
    // character) is replaced with the program's own, so that a save never prints text
    // that reads back as another tree.
    static bool Decode(std::string_view fileBytes, TiXmlDocument& document);

    // CR LF pairs and lone CRs to LF, in place.
    static void NormaliseLineEnds(std::string& text);
};
