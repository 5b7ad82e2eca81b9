// The main window.
#pragma once

#include "form.h"

class TTreeNode;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);
    std::wstring ClassName() const override { return L"TForm1"; }

    // Published: bound by name from the form resource.
    void FormCreate(TObject* Sender);

    // The folder named on the command line, shown as a location typed into the location box is (never
    // run): a text that names no folder is told once, and the panes stay at the desktop.
    void ShowStartFolder(const std::wstring& typed);

protected:
    std::span<const TPublishedMethod> PublishedMethods() const override;

private:
    void TreeViewOnChange(TObject* Sender, TTreeNode* Node);
};

extern TForm1* Form1;
