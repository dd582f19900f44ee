/*
 * Turns layout XML into a tree of controls. CreateFromText first runs a light scan that rejects
 * text nested deeper than MAX_NESTING, then parses the text with TinyXML. A top `Window` element
 * gives its attributes and its `Font` children to the paint manager, and its first child that can
 * be built becomes the root; any other top element is built as the root itself. Build makes each
 * control through ControlFactory, falling back to the callback, then applies the control's
 * attributes and recurses into its children. Create only loads the resource and hands the text to
 * CreateFromText.
 */
#include "ui/CDialogBuilder.h"

#include <algorithm>
#include <cstring>

#include <tinyxml.h>

#include "ui/CContainerUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/ControlFactory.h"
#include "ui/UIAttribute.h"

namespace {

// Layouts nest a dozen levels; the limit keeps a hostile file from exhausting the stack of
// the XML parser (which recurses per level) and of the tree builder.
constexpr int MAX_NESTING = 100;

// Returns the index just past the first `terminator` at or after `from`, or the text's size when
// there is none, so an unterminated comment or tag ends the scan. For example, "a-->b" from 0 with
// "-->" finds 1 and returns 4.
size_t SkipPast(const std::string& text, size_t from, const char* terminator) {
    const size_t found = text.find(terminator, from);
    return found == std::string::npos ? text.size() : found + std::strlen(terminator);
}

// The deepest element nesting of the text, counted by a scan that builds nothing. Stops
// counting as soon as `limit` is passed.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    // The scan stops once `deepest` passes `limit`, so the result only needs to exceed the limit,
    // not be exact.
    while (i < text.size() && deepest <= limit) {
        if (text[i] != '<') {
            ++i;
        } else if (text.compare(i, 4, "<!--") == 0) {
            // Comments, CDATA sections and processing instructions are skipped whole, so a '<'
            // inside them is never taken for a tag.
            i = SkipPast(text, i + 4, "-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            i = SkipPast(text, i + 9, "]]>");
        } else if (text.compare(i, 2, "<?") == 0) {
            i = SkipPast(text, i + 2, "?>");
        } else if (text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "</") == 0) {
            // Declarations such as `<!DOCTYPE` leave the depth alone; a closing tag lowers it by
            // one.
            depth -= text[i + 1] == '/' ? 1 : 0;
            i = SkipPast(text, i + 2, ">");
        } else {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // A tag ending in "/>" opens and closes at once, so it adds no depth; a tag left
            // unterminated at the end of the text counts as opening. For example, "<a><b/></a>"
            // reaches a depth of 1.
            if (j >= text.size() || text[j - 1] != '/') {
                deepest = std::max(deepest, ++depth);
            }
            // This can step past the end of the text, which ends the loop.
            i = j + 1;
        }
    }
    return deepest;
}

// Attribute names match case-insensitively, and each one is applied only when its value parses;
// unknown names and bad values are ignored.
void ApplyWindowAttributes(const TiXmlElement& window, CPaintManagerUI& manager) {
    for (const TiXmlAttribute* attribute = window.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const char* name = attribute->Name();
        const char* value = attribute->Value();
        SIZE size;
        RECT rect;
        uint32_t color = 0;
        if (UIEqualNoCase(name, "size") && ParseUISize(value, size)) {
            manager.SetInitSize(size.cx, size.cy);
        } else if (UIEqualNoCase(name, "mininfo") && ParseUISize(value, size)) {
            manager.SetMinInfo(size.cx, size.cy);
        } else if (UIEqualNoCase(name, "roundcorner") && ParseUISize(value, size)) {
            manager.SetRoundCorner(size.cx, size.cy);
        } else if (UIEqualNoCase(name, "caption") && ParseUIRect(value, rect)) {
            manager.SetCaptionRect(rect);
        } else if (UIEqualNoCase(name, "sizebox") && ParseUIRect(value, rect)) {
            manager.SetSizeBox(rect);
        } else if (UIEqualNoCase(name, "defaultfontcolor") && ParseUIColor(value, color)) {
            manager.SetDefaultTextColor(color);
        } else if (UIEqualNoCase(name, "disabledfontcolor") && ParseUIColor(value, color)) {
            manager.SetDefaultDisabledColor(color);
        }
    }
}

// False when the attribute is missing or does not parse, so only an explicit true value enables
// the flag.
bool BoolAttribute(const TiXmlElement& element, const char* name) {
    bool value = false;
    const char* text = element.Attribute(name);
    return text != nullptr && ParseUIBool(text, value) && value;
}

// A font whose id is missing or does not parse is not registered by id, but it can still become
// the default font. A size that is missing, does not parse, or is not positive becomes 0, and a
// missing name becomes an empty family.
void AddFont(const TiXmlElement& font, CPaintManagerUI& manager) {
    int id = 0;
    int size = 0;
    const char* idText = font.Attribute("id");
    const char* sizeText = font.Attribute("size");
    const char* family = font.Attribute("name");
    const bool hasId = idText != nullptr && ParseUIInt(idText, id);
    if (sizeText == nullptr || !ParseUIInt(sizeText, size) || size <= 0) {
        size = 0; // the toolkit's default size
    }
    const CStdString familyName = family != nullptr ? family : "";
    const bool bold = BoolAttribute(font, "bold");
    const bool underline = BoolAttribute(font, "underline");
    const bool italic = BoolAttribute(font, "italic");
    if (hasId) {
        manager.AddFont(id, familyName, size, bold, underline, italic);
    }
    if (BoolAttribute(font, "default")) {
        manager.SetDefaultFont(familyName, size, bold, underline, italic);
    }
}

// One element and its subtree; null for an element no one can make (skipped whole).
CControlUI* Build(const TiXmlElement& element, IDialogBuilderCallback* callback) {
    // The factory is asked first, so the callback only sees tags the factory does not know.
    CControlUI* control = ControlFactory::Create(element.Value());
    if (control == nullptr && callback != nullptr) {
        control = callback->CreateControl(element.Value());
    }
    if (control == nullptr) {
        return nullptr;
    }
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        control->SetAttribute(attribute->Name(), attribute->Value());
    }
    // Whether the control can hold children is decided by its "Container" interface, not by its
    // tag.
    auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // A child that cannot be made comes back null, and its whole subtree is dropped; its
        // siblings are still built.
        CControlUI* built = Build(*child, callback);
        if (built != nullptr && (container == nullptr || !container->Add(built))) {
            delete built; // only containers hold children
        }
    }
    return control;
}

} // namespace

// The type argument is ignored. A resource that fails to load gives null.
CControlUI* CDialogBuilder::Create(const CStdString& file, const char* /*type: layouts are skin files*/,
                                   IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    std::string xml;
    if (!CPaintManagerUI::LoadResource(file, xml)) {
        return nullptr;
    }
    return CreateFromText(xml, callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateFromText(const CStdString& xml, IDialogBuilderCallback* callback,
                                           CPaintManagerUI* manager, CControlUI* parent) {
    // Checked before parsing so that deep text never reaches the recursive parser or Build.
    if (NestingDepth(xml, MAX_NESTING) > MAX_NESTING) {
        return nullptr;
    }
    TiXmlDocument document;
    document.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* top = document.RootElement();
    // A parse error or a document with no element gives null, and nothing is applied to the
    // manager.
    if (document.Error() || top == nullptr) {
        return nullptr;
    }
    CControlUI* root = nullptr;
    // The match is case-sensitive: a top element named "window" is built as a control.
    if (std::strcmp(top->Value(), "Window") != 0) {
        root = Build(*top, callback);
    } else {
        // Without a manager, window attributes and fonts are skipped, but the tree is still built.
        if (manager != nullptr) {
            ApplyWindowAttributes(*top, *manager);
        }
        // Stops at the first child that builds. Fonts before it are applied; fonts and elements
        // after it are ignored. A child that fails to build is passed over and the next one is
        // tried.
        for (const TiXmlElement* child = top->FirstChildElement(); child != nullptr && root == nullptr;
             child = child->NextSiblingElement()) {
            if (std::strcmp(child->Value(), "Font") == 0) {
                if (manager != nullptr) {
                    AddFont(*child, *manager);
                }
            } else {
                root = Build(*child, callback);
            }
        }
    }
    if (root != nullptr && parent != nullptr) {
        auto* container = static_cast<CContainerUI*>(parent->GetInterface("Container"));
        // When the parent cannot take the root, the tree is deleted and null is returned, so the
        // caller never gets a tree that is only half attached.
        if (container == nullptr || !container->Add(root)) {
            delete root;
            return nullptr;
        }
    }
    return root;
}
