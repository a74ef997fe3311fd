/*
 * Reads the server's description of a firmware and answers questions about it: whether a version
 * is newer, whether a name is a plain file name, and whether a file has the stated hash and size.
 * read() fills the fields that matchesHash() and matchesSize() use, so it comes first; on a fresh
 * object both accept anything. A "sha256" or "size" key with a malformed value still counts as
 * present and matches no file, unlike an absent key.
 */
#include "firmware/FirmwareDescription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

QString stringOf(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// -1 for anything but a whole, non-negative number that a double holds exactly.
qint64 sizeOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double outside qint64 is
    // undefined; the negated form also refuses NaN. 1.5 becomes 1 in the cast, differs and gives
    // -1.
    if (!(number >= 0 && number <= 9007199254740992.0) || number != qint64(number))
        return -1;
    return qint64(number);
}

bool isNumber(const QString& part)
{
    for (const QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !part.isEmpty();
}

QStringRef withoutLeadingZeros(const QString& digits)
{
    // The last digit stays, so "000" gives "0" and not empty text. The result points into
    // `digits`, which must outlive it.
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.midRef(first);
}

// Digits compare by value however long they are, so no number can overflow the comparison.
int compareParts(const QString& a, const QString& b)
{
    const bool aNumber = isNumber(a);
    const bool bNumber = isNumber(b);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (!aNumber)
        return QString::compare(a, b);
    const QStringRef aDigits = withoutLeadingZeros(a);
    const QStringRef bDigits = withoutLeadingZeros(b);
    // Without leading zeros more digits mean a larger number: "10" beats "9" by length. At equal
    // length text order is number order.
    if (aDigits.size() != bDigits.size())
        return aDigits.size() < bDigits.size() ? -1 : 1;
    return aDigits.compare(bDigits);
}

} // namespace

bool FirmwareDescription::read(const QByteArray& json)
{
    name.clear();
    info.clear();
    hasSha256 = false;
    sha256Hex.clear();
    hasSize = false;
    size = -1;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    if (object.contains(QLatin1String("name")))
        name = stringOf(object, QStringLiteral("name"));
    if (object.contains(QLatin1String("ver")))
        ver = stringOf(object, QStringLiteral("ver"));
    if (object.contains(QLatin1String("info")))
        info = stringOf(object, QStringLiteral("info"));
    hasSha256 = object.contains(QLatin1String("sha256"));
    if (hasSha256)
        sha256Hex = stringOf(object, QStringLiteral("sha256"));
    hasSize = object.contains(QLatin1String("size"));
    if (hasSize)
        size = sizeOf(object.value(QLatin1String("size")));
    return true;
}

bool FirmwareDescription::isNewerVersion(const QString& current, const QString& offered)
{
    const QStringList currentParts = current.split('.', Qt::SkipEmptyParts);
    const QStringList offeredParts = offered.split('.', Qt::SkipEmptyParts);
    const int count = qMin(currentParts.size(), offeredParts.size());
    // From "1.0.4" to "1.0.10" two pairs are equal and 10 against 4 decides: newer. From "1.0" to
    // "1.0.1" both pairs are equal, so the offer is not newer.
    for (int i = 0; i < count; ++i) {
        const int order = compareParts(offeredParts.at(i), currentParts.at(i));
        if (order != 0)
            return order > 0;
    }
    return false;
}

bool FirmwareDescription::isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform, and so is a NUL, at which C file functions
    // would end the name.
    return !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

// fromHex() skips characters that are not hexadecimal, so the bytes are turned back into text and
// compared with the original. Upper case is accepted.
bool FirmwareDescription::matchesHash(const QByteArray& sha256) const
{
    if (!hasSha256)
        return true;
    // A malformed hash text never matches, so a damaged description cannot pass a file.
    return sha256Hex.size() == 64 &&
           QByteArray::fromHex(sha256Hex.toLatin1()).toHex() == sha256Hex.toLower().toLatin1() &&
           QByteArray::fromHex(sha256Hex.toLatin1()) == sha256;
}

bool FirmwareDescription::matchesSize(qint64 bytes) const
{
    return !hasSize || (size >= 0 && size == bytes);
}
