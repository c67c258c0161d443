#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// What the fuzz targets share: reading the raw input as values and text, a quiet Qt, and a
// way to report a broken rule so the fuzzer keeps the input.
namespace fuzz {

// Takes typed values off the front of the input; past its end they read as zero.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte();
    uint16_t word();
    double real();      // eight raw bytes: any double, NaN and infinities included
    QString rest();     // the remaining bytes as UTF-8 text
    QStringList restLines();

private:
    const uint8_t *m_data;
    size_t m_size;
};

// Starts, once, the application object the widget and report code needs (offscreen), and
// silences Qt's messages except fatal ones.
void startApplication();
// Silences Qt's messages for targets without an application object.
void quietQt();

// A rule the code under test must keep was broken: prints what and aborts.
[[noreturn]] void broken(const char *rule, const QString &detail);

} // namespace fuzz
