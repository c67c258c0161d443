#pragma once

#include <QObject>
#include <QString>

// The suite's notes component: the form's title for its message boxes.
class TVNotas : public QObject
{
public:
    explicit TVNotas(QObject *owner = nullptr) : QObject(owner) {}
    QString TituloForma;
};
