#include "frxtextstyle.h"

QFont TfrxFont::toQFont() const
{
    QFont f(name);
    f.setPixelSize(size > 0 ? size : 1);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Same glyph advances on screen, printer and PDF, so prepared layouts hold on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}
