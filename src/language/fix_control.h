#pragma once

namespace zqt {

// Converts the backslash escapes of a text in place: \E ESC, \N LF, \R CR
// (either case). The byte after every backslash is removed; a backslash not
// followed by one of the escape letters stays. Returns the text.
char* fix_control(char* text);

}  // namespace zqt
