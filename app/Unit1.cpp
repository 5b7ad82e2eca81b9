#include "Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

std::span<const TPublishedMethod> TForm1::PublishedMethods() const {
    static const TPublishedMethod published[] = {FOLVANE_PUBLISHED(TForm1, FormCreate)};
    return published;
}

void TForm1::FormCreate(TObject* Sender) {}

void TForm1::TreeViewOnChange(TObject* Sender, TTreeNode* Node) {}
