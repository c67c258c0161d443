#pragma once

// The host's help (--help, -h, -?, --help-all): shown with no display too, and in Spanish
// whether or not Qt's own Spanish texts are installed.
namespace hostayuda {

// True when the command line asks for the help. Reads the raw arguments, so that it can be
// asked before the application (and its display) exists.
bool Pedida(int argc, char **argv);

// Spanish for the texts of Qt's command-line parser that Qt's Spanish translation lacks or
// that may not be installed ("Usage:", the help options, the parser's errors). Once the
// application exists and before the parser's options are added.
void TextosEnEspanol();

} // namespace hostayuda
