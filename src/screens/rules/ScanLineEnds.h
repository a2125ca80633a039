#pragma once
// The line ends a licence scanner types as a keyboard: the scan's memo breaks each line once.
#include <QString>

namespace licence
{
// The line ends of a scan as the keyboard delivers them: the Enter key or Ctrl+M (CR), Ctrl+J (LF), or CR and
// LF in a row, each one line break. A scanner set to end its lines with LF only types Ctrl+J, which a memo
// would drop and so run the lines together.
class TLineEnds
{
public:
    enum class Key { Other, Break, Swallow };
    // What a key press does to the memo: breaks the line, is swallowed (the LF of a CR LF), or is typed as it is.
    // Key presses without text (Ctrl, Shift) leave the state alone.
    Key Typed(bool enterKey, const QString& text);

private:
    bool m_afterCr = false;
};
} // namespace licence
