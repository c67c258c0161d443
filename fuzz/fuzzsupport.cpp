/*
 * Input consumes the fuzzer's bytes from the front, moving its pointer and remaining size
 * together, so successive reads never overlap. The other functions set up Qt for a target and end
 * the process with abort() when a rule breaks, which the fuzzer sees as a crash.
 */
#include "fuzzsupport.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

uint8_t Input::byte()
{
    if (m_size == 0)
        return 0;
    --m_size;
    return *m_data++;
}

uint16_t Input::word()
{
    // Read in its own statement because the operands of | have no fixed order. Bytes 01 02 give
    // 258; a lone 01 gives 256.
    const uint16_t high = byte();
    return uint16_t(high << 8 | byte());
}

double Input::real()
{
    // Zeroed first, so with fewer than eight bytes left the missing ones read as zero.
    unsigned char raw[sizeof(double)] = {};
    const size_t n = m_size < sizeof raw ? m_size : sizeof raw;
    std::memcpy(raw, m_data, n);
    m_data += n;
    m_size -= n;
    double value = 0;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

QString Input::rest()
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(m_data),
                                           qsizetype(m_size));
    m_data += m_size;
    m_size = 0;
    return text;
}

QStringList Input::restLines()
{
    return rest().split(QLatin1Char('\n'));
}

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void quietQt()
{
    qInstallMessageHandler(quietHandler);
}

void startApplication()
{
    static QApplication *app = [] {
        quietQt();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void broken(const char *rule, const QString &detail)
{
    std::fprintf(stderr, "Broken rule: %s\n%s\n", rule, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
