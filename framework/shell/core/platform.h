// What the platform under the program does differently from Windows, found out at run time: each such
// check is made here, once, so that the code that works around a quirk says which one it is.
#pragma once

#include "under_wine.h" // RunningUnderWine(), which the ui layer needs as well

// Whether the shell's own drop targets of file-system folders carry out a drop. Wine's (8.0) do not:
// they answer DragEnter and DragOver and return S_OK from Drop having moved nothing, so there the
// panes' drops and pastes into file-system folders are carried out by the program itself.
bool ShellDropsIntoFileSystem();
