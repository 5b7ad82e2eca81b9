// Form resources as text: what a malformed one reports, and what a well-formed one holds. The message
// is all a user (or the developer who broke the resource) gets to see, so it must name the resource and
// the line.
#include "support/TestControls.h"

#include "form_resource.h"

#include <gtest/gtest.h>

namespace {

// One broken resource: a label for the trace, the text to parse, and the single line, counted from
// 1, that the error message has to name.
struct Malformed {
    const char* what;
    const wchar_t* text;
    int line;
};

// Each text is broken on exactly one line, which is the one the message must name.
const Malformed kUnparsable[] = {
    {"a property before the header", L"Caption = \"x\"\n[Form1: TForm1]\n", 1},
    {"a property before the header, after comments", L"# the main window\n\n  # indented\nWidth = 3\n", 4},
    {"a header without a colon", L"[Form1 TForm1]\n", 1},
    {"a header not closed", L"# x\n[Form1: TForm1\n", 2},
    {"a header with text after it", L"[Form1: TForm1] x\n", 1},
    {"a header without a name", L"[: TForm1]\n", 1},
    {"a header with a class that is not a name", L"[Form1: T-Form]\n", 1},
    {"a second header", L"[Form1: TForm1]\nWidth = 1\n[Form2: TForm2]\n", 3},
    {"no equals sign", L"[Form1: TForm1]\nCaption \"Form1\"\n", 2},
    {"a property name that is not a name", L"[Form1: TForm1]\n1st = 1\n", 2},
    {"a property name with an empty part", L"[Form1: TForm1]\nFont..Height = 1\n", 2},
    {"no property name", L"[Form1: TForm1]\n= 1\n", 2},
    {"no value", L"[Form1: TForm1]\nWidth = 1\nCaption =\n", 3},
    {"a string not closed", L"[Form1: TForm1]\nCaption = \"Form1\n", 2},
    {"a string whose last quote is escaped", L"[Form1: TForm1]\nCaption = \"Form1\\\"\n", 2},
    {"an unknown escape", L"[Form1: TForm1]\nCaption = \"a\\nb\"\n", 2},
    {"text after a string", L"[Form1: TForm1]\nCaption = \"a\" \"b\"\n", 2},
    {"a set not closed", L"[Form1: TForm1]\nFont.Style = {fsBold\n", 2},
    {"a set holding a number", L"[Form1: TForm1]\nFont.Style = {fsBold, 3}\n", 2},
    {"a set with an empty item", L"[Form1: TForm1]\nFont.Style = {fsBold,,fsItalic}\n", 2},
    {"a number with a tail", L"[Form1: TForm1]\nWidth = 12px\n", 2},
    {"a minus sign alone", L"[Form1: TForm1]\nWidth = -\n", 2},
    {"a number too big for any integer", L"[Form1: TForm1]\nWidth = 99999999999999999999\n", 2},
    {"a value that is no value", L"[Form1: TForm1]\nColor = #FF0000\n", 2},
    {"lines ended with CR LF", L"[Form1: TForm1]\r\nWidth = 1\r\n\r\nHeight = x y\r\n", 4},
    {"a byte order mark before the header", L"\xFEFF[Form1: TForm1]\nWidth = 1\nHeight\n", 3},
};

TEST(FormResourceParser, EachMalformedLineIsReportedWithItsNumber) {
    for (const Malformed& m : kUnparsable) {
        SCOPED_TRACE(m.what);
        try {
            ParseFormResource(m.text, L"TFORM1");
            // ADD_FAILURE rather than FAIL, so one accepted text is reported and the loop still
            // runs the cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const EFormResourceError& e) {
            const std::wstring& message = e.Message();
            // The name searched for is the second argument to ParseFormResource, so the message
            // names the resource even when the header is the broken line.
            EXPECT_NE(message.find(L"TFORM1"), std::wstring::npos) << Narrow(message);
            EXPECT_NE(message.find(L"line " + std::to_wstring(m.line) + L","), std::wstring::npos)
                << Narrow(message);
        }
    }
}

TEST(FormResourceParser, NoHeaderAtAllNamesTheResource) {
    // Three texts with no header: empty, only a comment and a blank line, and only a byte order
    // mark. Comments, blank lines and the mark never count as a header. The message must still
    // name the resource and say that the header is missing.
    for (const wchar_t* text : {L"", L"# only a comment\n\n", L"\xFEFF"}) {
        try {
            ParseFormResource(text, L"TFORM1");
            ADD_FAILURE() << "accepted " << Narrow(text);
        } catch (const EFormResourceError& e) {
            EXPECT_NE(e.Message().find(L"TFORM1"), std::wstring::npos) << Narrow(e.Message());
            EXPECT_NE(e.Message().find(L"header"), std::wstring::npos) << Narrow(e.Message());
        }
    }
}

TEST(FormResourceParser, ReadsEachKindOfValue) {
    FormDescription d = ParseFormResource(L"\xFEFF# comment\r\n[Main: TMain]\r\n"
                                          L"  Caption = \"say \\\"hi\\\" \\\\ there\"  \r\n"
                                          L"Font.Height = -12\n"
                                          L"Color = clBtnFace\n"
                                          L"Font.Style = { fsBold , fsItalic }\n"
                                          L"Empty = {}\n",
                                          L"TMAIN");
    EXPECT_EQ(Narrow(d.objectName), "Main");
    EXPECT_EQ(Narrow(d.className), "TMain");
    // Five, because neither the comment nor the header is a property; the properties keep the
    // order in which they appear.
    ASSERT_EQ(d.properties.size(), 5u);
    const FormProperty& caption = d.properties[0];
    EXPECT_EQ(caption.line, 3);
    EXPECT_EQ(caption.value.kind, FormValue::String);
    EXPECT_EQ(Narrow(caption.value.text), "say \"hi\" \\ there");
    EXPECT_EQ(d.properties[1].value.kind, FormValue::Integer);
    EXPECT_EQ(d.properties[1].value.integer, -12);
    EXPECT_EQ(d.properties[2].value.kind, FormValue::Identifier);
    EXPECT_EQ(Narrow(d.properties[2].value.text), "clBtnFace");
    EXPECT_EQ(d.properties[3].value.kind, FormValue::Set);
    // Spaces around the items and the commas are trimmed, so "{ fsBold , fsItalic }" gives exactly
    // two items.
    EXPECT_EQ(d.properties[3].value.items, (std::vector<std::wstring>{L"fsBold", L"fsItalic"}));
    EXPECT_EQ(d.properties[4].value.kind, FormValue::Set);
    // An empty pair of braces is a Set with no items, while an empty item between two commas is an
    // error in kUnparsable.
    EXPECT_TRUE(d.properties[4].value.items.empty());
    // Counting the lines: comment 1, header 2, Caption 3, Font.Height 4, Color 5, Font.Style 6,
    // Empty 7.
    EXPECT_EQ(d.properties[4].line, 7);
}

} // namespace
