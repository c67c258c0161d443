/*
 * Decodes picture bytes directly first, then retries past a length-prefixed class name.
 */
#include "frxpictureview.h"

QImage TfrxPictureView::imageFromBlob(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || image.loadFromData(bytes))
        return image;
    const int n = static_cast<unsigned char>(bytes.at(0));
    // A length byte of 7 and a seven-letter name put the image data at offset 8.
    if (n > 0 && n < 64 && bytes.size() > n + 1 && bytes.at(1) == 'T')
        image.loadFromData(bytes.mid(n + 1));
    return image;
}
