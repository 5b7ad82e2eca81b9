// Whether the program runs under Wine, whose controls and shell differ from Windows' in ways that some
// code has to route around. Each such place says what Wine does there.
#pragma once

bool RunningUnderWine() noexcept;
