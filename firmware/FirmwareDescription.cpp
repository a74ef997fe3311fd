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

} // namespace

bool FirmwareDescription::read(const QByteArray& json)
{
    name.clear();
    info.clear();
    hasSha256 = false;
    sha256Hex.clear();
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
    return true;
}

bool FirmwareDescription::isNewerVersion(const QString& current, const QString& offered)
{
    const QStringList currentParts = current.split('.', Qt::SkipEmptyParts);
    const QStringList offeredParts = offered.split('.', Qt::SkipEmptyParts);
    const int count = qMin(currentParts.size(), offeredParts.size());
    for (int i = 0; i < count; ++i) {
        const int order = QString::compare(offeredParts.at(i), currentParts.at(i));
        if (order != 0)
            return order > 0;
    }
    return false;
}

bool FirmwareDescription::isBareFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

bool FirmwareDescription::matchesHash(const QByteArray& sha256) const
{
    if (!hasSha256)
        return true;
    // A malformed hash text never matches, so a damaged description cannot pass a file.
    return sha256Hex.size() == 64 &&
           QByteArray::fromHex(sha256Hex.toLatin1()).toHex() == sha256Hex.toLower().toLatin1() &&
           QByteArray::fromHex(sha256Hex.toLatin1()) == sha256;
}
