// Layout-file attributes and the value parsers behind them: each attribute that carries
// meaning reaches its control, and malformed values are ignored rather than guessed.
#include <gtest/gtest.h>

#include <functional>

#include "ui/CButtonUI.h"
#include "ui/CContainerUI.h"
#include "ui/CLabelUI.h"
#include "ui/COptionUI.h"
#include "ui/CSliderUI.h"
#include "ui/UIAttribute.h"

namespace {

// RECT has no equality operator of its own, so the fields are compared one by one.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ControlValueParse, ColoursInEveryFormAndMalformedOnesIgnored) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t argb;
    };
    // Accepted forms: "#" with eight hex digits as ARGB, "#" with six digits (alpha becomes FF), a
    // "0x" or "0X" prefix, any letter case, and surrounding spaces. Rejected: three digits,
    // non-hex digits, no prefix, nine digits, an empty string and a bare prefix.
    const Case cases[] = {
        {"#FF666666", true, 0xFF666666},
        {"#666666", true, 0xFF666666},
        {"0x80123456", true, 0x80123456},
        {"0X00FFFFFF", true, 0x00FFFFFF},
        {" #ff00ff00 ", true, 0xFF00FF00},
        {"#FFF", false, 0},
        {"#GG000000", false, 0},
        {"FF666666", false, 0},
        {"#FF6666661", false, 0},
        {"", false, 0},
        {"0x", false, 0},
    };
    for (const Case& c : cases) {
        // The output is preset to a sentinel, so a failed parse is proven to leave it untouched.
        uint32_t argb = 0xDEADBEEF;
        EXPECT_EQ(ParseUIColor(c.text, argb), c.ok) << c.text;
        EXPECT_EQ(argb, c.ok ? c.argb : 0xDEADBEEF) << c.text;
    }
}

TEST(ControlValueParse, RectsAndSizesNeedExactlyTheirNumbers) {
    RECT rect{9, 9, 9, 9};
    // Spaces around the commas are tolerated and negative values are kept.
    EXPECT_TRUE(ParseUIRect("1, 2,3 ,-4", rect));
    EXPECT_TRUE(SameRect(rect, RECT{1, 2, 3, -4}));
    // Rejected inputs are too few or too many numbers, an empty field, letters, trailing junk, an
    // empty string and a value too large for a long. Each must leave the rectangle unchanged.
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,,3,4", "a,b,c,d", "1,2,3,4x", "", "99999999999,0,0,0"}) {
        RECT untouched{7, 7, 7, 7};
        EXPECT_FALSE(ParseUIRect(bad, untouched)) << bad;
        EXPECT_TRUE(SameRect(untouched, RECT{7, 7, 7, 7})) << bad;
    }
    SIZE size{5, 5};
    EXPECT_TRUE(ParseUISize("10,20", size));
    EXPECT_EQ(size.cx, 10);
    EXPECT_EQ(size.cy, 20);
    EXPECT_FALSE(ParseUISize("10", size));
    // A null string is rejected rather than read.
    EXPECT_FALSE(ParseUISize(nullptr, size));
}

TEST(ControlImageInfo, PlainNamesAndDescriptions) {
    // A string with no key='value' pairs is a plain file name and is trimmed; no placement flags
    // are set.
    TImageInfoUI plain = TImageInfoUI::Parse("  icons/play.svg ");
    EXPECT_EQ(plain.file, "icons/play.svg");
    EXPECT_FALSE(plain.xCentered || plain.yCentered || plain.hasDest);

    TImageInfoUI full =
        TImageInfoUI::Parse("file='MusicIcon_nor.png' xcentered='true' ycentered='true' dest='4,4,28,28'");
    EXPECT_EQ(full.file, "MusicIcon_nor.png");
    EXPECT_TRUE(full.xCentered);
    EXPECT_TRUE(full.yCentered);
    ASSERT_TRUE(full.hasDest);
    EXPECT_TRUE(SameRect(full.dest, RECT{4, 4, 28, 28}));

    // Double quotes can hold spaces. A dest with only two numbers leaves hasDest false, and an
    // unknown key is ignored without spoiling the file.
    TImageInfoUI badDest = TImageInfoUI::Parse("file=\"a b.png\" dest='4,4' unknown='x'");
    EXPECT_EQ(badDest.file, "a b.png");
    EXPECT_FALSE(badDest.hasDest);

    // A description cut off inside a quote keeps what came before it.
    TImageInfoUI cut = TImageInfoUI::Parse("file='x.png' xcentered='tr");
    EXPECT_EQ(cut.file, "x.png");
    EXPECT_FALSE(cut.xCentered);
}

TEST(ControlAttributeList, QuotesEscapesAndMalformedTails) {
    CLabelUI label;
    // Values may use either quote. A backslash escapes the quote character inside a value, and a
    // double-quoted value keeps single quotes as plain text, as bkimage shows.
    label.ApplyAttributeList(
        R"(name="songname" text='say \'hi\'' tooltip="a \"b\" c" bkimage="file='MusicIcon_nor.png' xcentered='true'")");
    EXPECT_EQ(label.GetName(), "songname");
    EXPECT_EQ(label.GetText(), "say 'hi'");
    EXPECT_EQ(label.GetToolTip(), "a \"b\" c");
    EXPECT_EQ(label.GetBkImage(), "file='MusicIcon_nor.png' xcentered='true'");

    // Everything from the first malformed pair on is ignored, and nothing reads past the end.
    CLabelUI other;
    // width=80 has no quotes, so it and the height after it are dropped, while the userdata before
    // it still applies.
    other.ApplyAttributeList(R"(userdata="u" width=80 height="35")");
    EXPECT_EQ(other.GetUserData(), "u");
    EXPECT_EQ(other.GetFixedWidth(), 0);
    EXPECT_EQ(other.GetFixedHeight(), 0);
    other.ApplyAttributeList(R"(text="unterminated)");
    EXPECT_EQ(other.GetText(), "");
    // The backslash escapes the closing quote, leaving the value unterminated, so nothing is
    // applied.
    other.ApplyAttributeList(R"(text="trailing backslash\")");
    EXPECT_EQ(other.GetText(), "");
    // A null list must be accepted; the test only requires the call to return.
    other.ApplyAttributeList(nullptr);
}

// One attribute on a fresh control, and what it must change.
struct AttributeCase {
    const char* attributes;
    // Checks the state the attributes should have produced on the control.
    std::function<bool(CControlUI&)> holds;
};

TEST(ControlAttributes, CommonAttributesReachTheControl) {
    // Malformed values keep the default: a negative width, non-numeric height, a two-number
    // padding, "maybe" for visible and "red" for a colour all leave the control as it was. A pos
    // whose right is left of its left is rejected whole, so neither the size nor float is set.
    const AttributeCase cases[] = {
        {R"(width="80" height="35")",
         [](CControlUI& c) { return c.GetFixedWidth() == 80 && c.GetFixedHeight() == 35; }},
        {R"(width="-3" height="abc")",
         [](CControlUI& c) { return c.GetFixedWidth() == 0 && c.GetFixedHeight() == 0; }},
        {R"(minwidth="10" maxwidth="90" minheight="5" maxheight="50")",
         [](CControlUI& c) {
             return c.GetMinWidth() == 10 && c.GetMaxWidth() == 90 && c.GetMinHeight() == 5 &&
                    c.GetMaxHeight() == 50;
         }},
        {R"(padding="1,2,3,4")",
         [](CControlUI& c) {
             return SameRect(c.GetPadding(), RECT{1, 2, 3, 4});
         }},
        {R"(padding="1,2")", [](CControlUI& c) { return SameRect(c.GetPadding(), RECT{}); }},
        {R"(float="true" pos="10,20,110,60")",
         [](CControlUI& c) {
             // A float pos also fixes the size: 110 - 10 = 100 wide and 60 - 20 = 40 high.
             return c.IsFloat() && SameRect(c.GetFloatPos(), RECT{10, 20, 110, 60}) &&
                    c.GetFixedWidth() == 100 && c.GetFixedHeight() == 40;
         }},
        {R"(pos="10,20,5,60")", [](CControlUI& c) { return c.GetFixedWidth() == 0 && !c.IsFloat(); }},
        {R"(visible="false")", [](CControlUI& c) { return !c.IsVisible(); }},
        {R"(visible="maybe")", [](CControlUI& c) { return c.IsVisible(); }},
        {R"(enabled="false")", [](CControlUI& c) { return !c.IsEnabled(); }},
        {R"(mouse="false")", [](CControlUI& c) { return !c.IsMouseEnabled(); }},
        {R"(menu="true")", [](CControlUI& c) { return c.IsContextMenuUsed(); }},
        {R"(bkcolor="#FF112233")", [](CControlUI& c) { return c.GetBkColor() == 0xFF112233; }},
        {R"(bkcolor="#112233")", [](CControlUI& c) { return c.GetBkColor() == 0xFF112233; }},
        {R"(bkcolor="0x40112233")", [](CControlUI& c) { return c.GetBkColor() == 0x40112233; }},
        {R"(bkcolor="red")", [](CControlUI& c) { return c.GetBkColor() == 0; }},
        {R"(bordercolor="#FF000000" bordersize="2" borderround="6,8")",
         [](CControlUI& c) {
             return c.GetBorderColor() == 0xFF000000 && c.GetBorderSize() == 2 &&
                    c.GetBorderRound().cx == 6 && c.GetBorderRound().cy == 8;
         }},
        {R"(textcolor="#FF666666" disabledtextcolor="#FFAAAAAA" font="2")",
         [](CControlUI& c) {
             return c.GetTextColor() == 0xFF666666 && c.GetDisabledTextColor() == 0xFFAAAAAA &&
                    c.GetFont() == 2;
         }},
        {R"(align="right" valign="bottom")",
         [](CControlUI& c) {
             const unsigned s = c.GetTextStyle();
             // align and valign replace the earlier horizontal and vertical bits rather than
             // adding to them, so neither LEFT nor VCENTER may remain.
             return (s & UI_ALIGN_RIGHT) && (s & UI_ALIGN_BOTTOM) &&
                    !(s & (UI_ALIGN_LEFT | UI_ALIGN_VCENTER));
         }},
        {R"(align="center" valign="center")",
         [](CControlUI& c) {
             const unsigned s = c.GetTextStyle();
             // "center" in align sets the horizontal centre bit and clears LEFT, and in valign it
             // sets VCENTER.
             return (s & UI_ALIGN_CENTER) && (s & UI_ALIGN_VCENTER) && !(s & UI_ALIGN_LEFT);
         }},
        {R"(endellipsis="true" textpadding="4,0,4,0")",
         [](CControlUI& c) {
             return (c.GetTextStyle() & UI_ALIGN_END_ELLIPSIS) &&
                    SameRect(c.GetTextPadding(), RECT{4, 0, 4, 0});
         }},
        {R"(userdata="http://x/a.mp3" tooltip="tip")",
         [](CControlUI& c) { return c.GetUserData() == "http://x/a.mp3" && c.GetToolTip() == "tip"; }},
    };
    // Each case gets a fresh label so that no attribute carries over from an earlier case.
    for (const AttributeCase& c : cases) {
        CLabelUI label;
        label.ApplyAttributeList(c.attributes);
        EXPECT_TRUE(c.holds(label)) << c.attributes;
    }
}

TEST(ControlAttributes, EachControlKindTakesItsOwnAttributes) {
    CContainerUI container;
    // The container handles its own attributes and passes unknown ones such as width on to the
    // base control.
    container.ApplyAttributeList(R"(inset="1,2,3,4" childpadding="5" vscrollbar="true" width="9")");
    EXPECT_TRUE(SameRect(container.GetInset(), RECT{1, 2, 3, 4}));
    EXPECT_EQ(container.GetChildPadding(), 5);
    EXPECT_TRUE(container.IsVScrollEnabled());
    EXPECT_EQ(container.GetFixedWidth(), 9); // falls back to the base

    CSliderUI slider;
    slider.ApplyAttributeList(
        R"(min="10" max="50" value="70" thumbsize="14,20" step="5" allowcrossmid="false")");
    EXPECT_EQ(slider.GetMinValue(), 10);
    EXPECT_EQ(slider.GetMaxValue(), 50);
    // value 70 exceeds max 50 and is clamped to it.
    EXPECT_EQ(slider.GetValue(), 50); // clamped to max
    EXPECT_EQ(slider.GetThumbSize().cx, 14);
    EXPECT_EQ(slider.GetThumbSize().cy, 20);
    EXPECT_EQ(slider.GetStep(), 5);
    EXPECT_FALSE(slider.IsAllowCrossMid());
    // A zero step and a negative thumb width are rejected, so the earlier values of 5 and 14 stay.
    slider.ApplyAttributeList(R"(step="0" thumbsize="-1,4")");
    EXPECT_EQ(slider.GetStep(), 5);
    EXPECT_EQ(slider.GetThumbSize().cx, 14);

    COptionUI option;
    // A grouped option selected by attribute outside any window must still report the group and
    // the selection.
    option.ApplyAttributeList(R"(group="tabs" selected="true" text="Web")");
    EXPECT_EQ(option.GetGroup(), "tabs");
    EXPECT_TRUE(option.IsSelected());
    EXPECT_EQ(option.GetText(), "Web");
}

} // namespace
