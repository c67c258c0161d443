#pragma once

#include "frxcomponent.h"

#include <QImage>

// A picture: fixed, or read from a blob field of a report dataset at each print.
class TfrxPictureView : public TfrxComponent
{
    Q_OBJECT

public:
    explicit TfrxPictureView(const QString &name, QObject *parent = nullptr)
        : TfrxComponent(name, parent) {}

    QImage picture;           // the fixed picture, when no field is given
    QString dataSet;
    QString field;
    bool center = true;
    bool keepAspect = true;
    bool stretch = true;      // scaled to the box; otherwise drawn at its own size

    // Reads a picture from blob bytes; a leading graphic class name (as the platform stores
    // pictures) is skipped. A null image when the bytes hold no picture.
    static QImage imageFromBlob(const QByteArray &bytes);
};
