#pragma once

// What every fuzz target shares: a silent Qt application made once per process, the check
// that ends the run on a broken rule, and a reader that hands out the input's bytes as the
// choices a target makes (split points, kinds of message).

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

/// Made on first use; diagnostics are dropped, formatting them would dominate each run. The
/// logging rules turn the default category off too, so that code which asks it before it
/// formats a line skips the formatting.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QLoggingCategory::setFilterRules(
            QStringLiteral("default.debug=false\ndefault.info=false\ndefault.warning=false"));
        return new QCoreApplication(argc, argv);
    }();
    (void)application;
}

/// Ends the run with the broken rule named; libFuzzer keeps the input that broke it.
inline void check(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken rule: %s\n", rule);
    std::abort();
}

/// The fuzz input read front to back; once it is used up every choice is 0 and every piece
/// empty, so a target never reads past it.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_position >= m_size; }
    size_t remaining() const { return m_size - m_position; }

    uint8_t byte() { return atEnd() ? 0 : m_data[m_position++]; }

    /// Up to `length` bytes (fewer at the end).
    QByteArray bytes(size_t length)
    {
        const size_t count = length < remaining() ? length : remaining();
        const QByteArray piece(reinterpret_cast<const char*>(m_data + m_position), int(count));
        m_position += count;
        return piece;
    }

    QByteArray rest() { return bytes(remaining()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

/// True when no byte between the first and the last is 80 to FF. Asked of Qt's ASCII scan: a
/// loop here over every byte of every 1008-byte write, traced by the fuzzer, cost more than
/// the write.
inline bool bodyIsSevenBit(const QByteArray& message)
{
    return message.size() <= 2 ||
           QtPrivate::isAscii(QLatin1String(message.constData() + 1, message.size() - 2));
}

} // namespace Fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
