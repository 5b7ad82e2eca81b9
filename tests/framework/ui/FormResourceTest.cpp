// Form resources: what a malformed one reports. The message is all a user (or the developer who broke
// the resource) gets to see, so it must name the resource and the line.
#include "support/TestControls.h"

#include "form.h"
#include "form_resource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Here the line is always 3, because each case's text is put in after the header line and a valid
// Caption line.
struct Malformed {
    const char* what;
    const wchar_t* text;
    int line;
};

// A form whose class publishes one method, to bind OnCreate against.
class TTestForm : public TForm {
public:
    using TForm::TForm;
    // This name is what a header's class must match. The resource for TForm1 is refused against
    // it.
    std::wstring ClassName() const override { return L"TTestForm"; }
    // It counts its runs, so a test can see whether OnCreate was called and how many times.
    void FormCreate(TObject*) { ++created; }
    // It has the handler's signature but is missing from PublishedMethods, so binding it by name
    // has to fail.
    void NotPublished(TObject*) {}
    int created = 0;

protected:
    // The array is static, so the span it returns stays valid after the call. FormCreate is the
    // only entry, which makes it the only name OnCreate can bind to.
    std::span<const TPublishedMethod> PublishedMethods() const override {
        static const TPublishedMethod published[] = {FOLVANE_PUBLISHED(TTestForm, FormCreate)};
        return published;
    }
};

// Well-formed text whose values the form cannot take: the property's own line is named.
TEST(FormResourceValues, ValuesTheFormCannotTakeAreReportedWithTheirLine) {
    const Malformed cases[] = {
        {"an unknown property", L"Colour = clBtnFace", 3},
        {"a negative width", L"Width = -5", 3},
        {"a size out of range", L"ClientHeight = 100001", 3},
        {"a caption that is not a string", L"Caption = Form1", 3},
        {"an unknown colour", L"Color = clPurple", 3},
        {"an unknown font style", L"Font.Style = {fsBold, fsShiny}", 3},
        {"a font name without quotes", L"Font.Name = Segoe", 3},
        {"an empty font name", L"Font.Name = \"\"", 3},
        {"a font name too long for the system",
         L"Font.Name = \"A font name of more than thirty-one letters\"", 3},
        {"a font height that is a string", L"Font.Height = \"-12\"", 3},
        {"an unknown position", L"Position = poSomewhere", 3},
        {"a Scaled that is neither True nor False", L"Scaled = Maybe", 3},
        {"a DPI too small", L"PixelsPerInch = 10", 3},
        {"a DPI that is no number", L"PixelsPerInch = High", 3},
        {"an unknown handler", L"OnCreate = FormCreated", 3},
        {"a method that is not published", L"OnCreate = NotPublished", 3},
        {"a handler that is a number", L"OnCreate = 5", 3},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so nothing an earlier, failed load set carries over.
        auto form = std::make_unique<TTestForm>(nullptr);
        std::wstring text =
            std::wstring(L"[Test: TTestForm]\nCaption = \"Test\"\n") + c.text + L"\nWidth = 100\n";
        try {
            form->LoadFromText(text, L"TTESTFORM");
            ADD_FAILURE() << "accepted";
        } catch (const EFormResourceError& e) {
            EXPECT_NE(e.Message().find(L"TTESTFORM, line 3,"), std::wstring::npos) << Narrow(e.Message());
        }
        // Even for the OnCreate cases, a load that throws must not have run a handler.
        EXPECT_EQ(form->created, 0) << "OnCreate ran for a form that did not load";
    }
}

// The header names TForm1, but the form is TTestForm. The message must name both the resource and
// the class it found.
TEST(FormResourceValues, AResourceForAnotherClassIsRefused) {
    auto form = std::make_unique<TTestForm>(nullptr);
    try {
        form->LoadFromText(L"[Form1: TForm1]\nCaption = \"Form1\"\n", L"TTESTFORM");
        ADD_FAILURE() << "accepted";
    } catch (const EFormResourceError& e) {
        EXPECT_NE(e.Message().find(L"TTESTFORM"), std::wstring::npos) << Narrow(e.Message());
        EXPECT_NE(e.Message().find(L"TForm1"), std::wstring::npos) << Narrow(e.Message());
    }
}

// OnCreate comes first in the text, yet the handler runs exactly once. The later properties are
// still applied and read back.
TEST(FormResourceValues, PublishedHandlerIsBoundAndRunOnce) {
    auto form = std::make_unique<TTestForm>(nullptr);
    form->LoadFromText(L"[Test: TTestForm]\nOnCreate = FormCreate\nCaption = \"T\"\nPixelsPerInch = 96\n"
                       L"Scaled = False\nClientWidth = 200\n",
                       L"TTESTFORM");
    EXPECT_EQ(form->created, 1);
    ASSERT_TRUE(form->OnCreate);
    EXPECT_EQ(Narrow(form->Name), "Test");
    EXPECT_EQ(Narrow(form->Caption()), "T");
    EXPECT_EQ(form->ClientWidth(), 200);
}

} // namespace
