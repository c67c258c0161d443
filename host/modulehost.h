#pragma once

#include "CFasquel.h"

#include <QLibrary>
#include <QString>

struct THostSession;
class QWidget;

// A module loaded at run time through its exports.
class TModuleHost
{
public:
    TModuleHost() = default;
    ~TModuleHost();

    // The module beside the program: <bin>/CFasquel.vxmd.
    static QString defaultPath();

    // Loads the library and resolves the twelve exports; raises std::runtime_error with a
    // message when the file or an export is missing.
    void open(const QString &path);
    // Hands the session to the module and answers its process form.
    QWidget *load(const THostSession &session);
    void resize(int width, int height);
    // Releases the module's objects, then the library.
    void unload();
    bool loaded() const { return m_form != nullptr; }

    QString serverGuidNet() const;
    QString serverNameNet() const;
    QString serverPublicToken() const;

private:
    template <class F> F resolve(const char *name);

    QLibrary m_library;
    TVOpLoadDllW m_load = nullptr;
    TVOpUnLoadDll m_unload = nullptr;
    TCambiarTamano m_resize = nullptr;
    TGetServerTextW m_guidNet = nullptr;
    TGetServerTextW m_nameNet = nullptr;
    TGetServerTextW m_token = nullptr;
    QWidget *m_form = nullptr;
};
