// A form moved to a monitor of another DPI (WM_DPICHANGED, sent here by hand): every window must end up
// with a live font of the new size, its own or its parent's, and the children's bounds scaled.
#include "support/TestControls.h"

#include "application.h"
#include "form.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The character height of the font the window really draws with; 0 if that font no longer exists.
int WindowFontHeight(HWND window) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof(lf), &lf) != sizeof(lf)) return 0;
    return lf.lfHeight;
}

// What the system sends when the window crosses to a monitor of another DPI. The suggested rectangle
// keeps the window's own frame, which a message sent by hand does not change.
void SendDpiChanged(TForm& form, int newPPI) {
    HWND window = form.Handle();
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int oldPPI = form.CurrentPPI();
    RECT suggested = outer;
    suggested.right += MulDiv(client.right, newPPI, oldPPI) - client.right;
    suggested.bottom += MulDiv(client.bottom, newPPI, oldPPI) - client.bottom;
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(newPPI, newPPI), reinterpret_cast<LPARAM>(&suggested));
}

TEST(DpiChange, EveryWindowGetsALiveFontOfTheNewSizeAndScaledBounds) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetClientWidth(480);
    form->SetClientHeight(360);
    ASSERT_EQ(form->Font().Height(), -12);

    auto* inherits = new TTestControl(form.get(), L"inherits", L"BUTTON");
    inherits->SetBounds(12, 24, 96, 36);
    inherits->SetParent(form.get());

    auto* own = new TTestControl(form.get(), L"own font", L"STATIC");
    own->SetParentFont(false);
    own->Font().SetHeight(-16);
    own->SetAlign(alTop);
    own->SetHeight(48);
    own->SetParent(form.get());

    auto* nested = new TTestControl(form.get(), L"inside the own font one", L"BUTTON");
    nested->SetBounds(6, 6, 60, 30);
    nested->SetParent(own);

    form->Show(SW_SHOWNORMAL);
    Application->ProcessMessages();
    ASSERT_EQ(form->CurrentPPI(), 96);

    // The form's own window class keeps no font, so only the controls' windows can be asked.
    struct Expect {
        TWinControl* control;
        int before, after;
    };
    const Expect fonts[] = {{inherits, -12, -18}, {own, -16, -24}, {nested, -16, -24}};
    for (const Expect& e : fonts)
        EXPECT_EQ(WindowFontHeight(e.control->Handle()), e.before) << Narrow(e.control->Name);

    SendDpiChanged(*form, 144);
    Application->ProcessMessages();

    EXPECT_EQ(form->CurrentPPI(), 144);
    EXPECT_EQ(form->Font().Height(), -18);
    EXPECT_EQ(form->ClientWidth(), 720);
    EXPECT_EQ(form->ClientHeight(), 540);
    for (const Expect& e : fonts) {
        SCOPED_TRACE(Narrow(e.control->Name));
        EXPECT_EQ(e.control->Font().Height(), e.after);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(e.control->Handle(), WM_GETFONT, 0, 0)),
                  e.control->FontHandle())
            << "the window was not given the rescaled font";
        EXPECT_EQ(WindowFontHeight(e.control->Handle()), e.after);
    }
    EXPECT_EQ(BoundsOf(*inherits), (Box{18, 36, 144, 54}));
    EXPECT_EQ(BoundsOf(*own), (Box{0, 0, 720, 72}));
    EXPECT_EQ(BoundsOf(*nested), (Box{9, 9, 90, 45}));
    EXPECT_EQ(WindowBoxOf(nested->Handle()), (Box{9, 9, 90, 45}));
}

} // namespace
