// The text that describes a form: a header naming the form and its class, then one property a line.
//
//   # comment
//   [Form1: TForm1]
//   Caption = "Form1"
//   ClientWidth = 734
//   Color = clBtnFace
//   Font.Style = {}
//   OnCreate = FormCreate
//
// Values are whole numbers, "strings" (with \" and \\), identifiers, or sets of identifiers in braces.
#pragma once

#include "error.h"

#include <string>
#include <vector>

struct FormValue {
    enum Kind { Integer, String, Identifier, Set } kind = Integer;
    long long integer = 0;
    std::wstring text;               // String and Identifier
    std::vector<std::wstring> items; // Set
};

struct FormProperty {
    std::wstring name;
    FormValue value;
    int line = 0;
};

struct FormDescription {
    std::wstring objectName;
    std::wstring className;
    std::vector<FormProperty> properties;
};

class EFormResourceError : public Exception {
public:
    EFormResourceError(const std::wstring& resource, int line, const std::wstring& problem);
};

// Throws EFormResourceError, naming the resource and the line, for anything that does not parse.
FormDescription ParseFormResource(const std::wstring& text, const std::wstring& resourceName);
