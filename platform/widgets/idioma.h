#pragma once

#include <QLocale>

// The suite speaks Colombian Spanish, whatever the machine's locale is.
namespace vxidioma {

// The suite's locale: Spanish of Colombia.
QLocale Locale();

// Makes Qt's own texts Spanish (its dialogs, buttons, calendar): Qt's Spanish translations
// installed once in the running Qt application, and the default locale set to Locale().
// The host and the module may both call it; without the translation files Qt's own texts
// stay as they are.
void UsarEspanol();

// True once Qt's Spanish translations are installed in the running Qt application.
bool TraduccionesInstaladas();

} // namespace vxidioma
