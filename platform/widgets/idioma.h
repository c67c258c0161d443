#pragma once

#include <QLocale>

// The suite speaks Colombian Spanish, whatever the machine's locale is.
namespace vxidioma {

// The suite's locale: Spanish of Colombia.
QLocale Locale();

// Makes Qt's own texts Spanish (its dialogs, buttons, calendar): Qt's Spanish translations
// installed once in the running Qt application, then the suite's own catalogue of what
// Qt's lacks (the print dialog's texts), and the default locale set to Locale(). File
// dialogs list sizes and dates as Locale() writes them, whatever the system's locale is.
// The host and the module may both call it; without the translation files Qt's own texts
// stay as they are.
void UsarEspanol();

// True once Qt's Spanish translations are installed in the running Qt application.
bool TraduccionesInstaladas();
// True once the suite's own catalogue is installed; false also in a build made without
// Qt's lrelease, which has no catalogue to install.
bool TraduccionPropiaInstalada();

} // namespace vxidioma
