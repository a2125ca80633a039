/*
 * Classifies key presses as line breaks, remembering between calls only whether a CR came just
 * before.
 */
#include "screens/rules/ScanLineEnds.h"

namespace licence
{

TLineEnds::Key TLineEnds::Typed(bool enterKey, const QString& text)
{
    const bool cr = enterKey || text == u"\r";
    const bool lf = !enterKey && text == u"\n";
    if (!cr && !lf) {
        if (!text.isEmpty())
            m_afterCr = false;
        return Key::Other;
    }
    const bool secondHalf = lf && m_afterCr;
    // An LF clears the flag, so CR LF LF gives Break, Swallow, Break.
    m_afterCr = cr;
    return secondHalf ? Key::Swallow : Key::Break;
}

} // namespace licence
