#pragma once

#include "frxpreparedpages.h"

#include <QByteArray>
#include <QString>

// A prepared report kept in a file of its own, so the preview can show it again without the
// data it came from. Version 1 of the format, all numbers big-endian:
//
//   offset  size  content
//   0       8     magic "VXRPREP" followed by 0x1A (stops a text viewer, shows a mangled copy)
//   8       4     format version (quint32)
//   12      8     payload length in bytes (quint64); the file ends right after the payload
//   20      32    SHA-256 of the payload
//   52      n     payload: a QDataStream (Qt 6.4 encoding) of
//                   QString  the report's name
//                   qint32   picture count, each a QByteArray of PNG bytes
//                   qint32   text style count, each: QString font name, qint32 height px,
//                            bool bold, italic, underline, colour font colour, qint32 alignment,
//                            bool word wrap, bool html, colour fill, qint32 frame sides,
//                            double frame width, colour frame colour, double gap x, gap y
//                   qint32   page count, each: double width px, height px, width mm,
//                            height mm, bool landscape, qint32 item count, each item:
//                            quint8 kind, double left, top, width, height, QString object
//                            name, QString text, qint32 style (-1 none), colour colour,
//                            colour fill, double line width, qint32 picture (-1 none),
//                            bool center, keep aspect, stretch
//
// A colour is a quint8 (1 valid, 0 none) and a quint32 ARGB value.
// Pictures and styles are stored once and referred to by index, as the pages share them.
// Reading checks everything before it trusts it (magic, version, length, checksum, every
// count against the bytes left, every index and number); any doubt is a damaged file.
class TfrxPreparedFile
{
public:
    static constexpr quint32 kVersion = 1;
    static QString extension() { return QStringLiteral("vxr"); }
    static QString fileFilter();      // for file dialogs

    struct Contents
    {
        QString reportName;
        TfrxPreparedPages pages;
    };

    // Writes atomically: a failed save leaves an earlier file as it was. EReportError with
    // the reason.
    static void save(const QString &path, const TfrxPreparedPages &pages,
                     const QString &reportName);
    // EReportError with a Spanish message for a missing, foreign, newer or damaged file.
    static Contents load(const QString &path);

    static QByteArray toBytes(const TfrxPreparedPages &pages, const QString &reportName);
    // origin names the file in messages.
    static Contents fromBytes(const QByteArray &bytes, const QString &origin);
};
