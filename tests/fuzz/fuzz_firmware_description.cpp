// The firmware server's description and the file name it names: any document either reads
// as a JSON object or leaves nothing of an earlier description but its version; a name the
// check passes stays inside the download folder and, on the server, beside the description; the
// version order never calls two versions each newer than the other; and a hash matches only the
// bytes it spells.

#include "FuzzSupport.h"
#include "firmware/FirmwareDescription.h"
#include "firmware/MyFtp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString downloadFolder = QStringLiteral("/downloads/firmware");

void checkFileName(const QString& name)
{
    if (!FirmwareDescription::isBareFileName(name))
        return;
    Fuzz::check(!name.contains(QChar(0)), "a file name the check passes holds no NUL");
    // On the server, as MyFtp asks for it: the file beside the description, nothing else.
    QUrl url(QStringLiteral("ftp://firmware.example"));
    url.setPath(MyFtp::firmwarePath(name), QUrl::DecodedMode);
    const QString serverFolder = QFileInfo(MyFtp::describePath()).path();
    Fuzz::check(!url.hasQuery() && !url.hasFragment(), "a file name never adds a query");
    Fuzz::check(QFileInfo(QDir::cleanPath(url.path(QUrl::FullyDecoded))).path() == serverFolder &&
                    url.fileName(QUrl::FullyDecoded) == name,
                "a file name the check passes names a file beside the description");
    // Saved as MyFtp saves it: the last part of the server path, in the download folder.
    const QString saved = downloadFolder + '/' + QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    Fuzz::check(QFileInfo(QDir::cleanPath(saved)).path() == downloadFolder &&
                    QFileInfo(saved).fileName() == name,
                "a file name the check passes is saved under that name in the download folder");
}

void checkVersions(const QString& current, const QString& offered)
{
    Fuzz::check(!(FirmwareDescription::isNewerVersion(current, offered) &&
                  FirmwareDescription::isNewerVersion(offered, current)),
                "of two versions at most one is newer");
    Fuzz::check(!FirmwareDescription::isNewerVersion(offered, offered),
                "a version is not newer than itself");
}

void checkHash(const FirmwareDescription& description, const QByteArray& file)
{
    const QByteArray sha256 = QCryptographicHash::hash(file, QCryptographicHash::Sha256);
    if (!description.hasSha256) {
        Fuzz::check(description.matchesHash(sha256), "without a hash any file passes");
        return;
    }
    if (description.matchesHash(sha256))
        Fuzz::check(description.sha256Hex.toLower() == QString::fromLatin1(sha256.toHex()),
                    "a hash matches only the bytes it spells");
    const QByteArray spelled = QByteArray::fromHex(description.sha256Hex.toLatin1());
    if (description.sha256Hex.size() == 64 &&
        spelled.toHex() == description.sha256Hex.toLower().toLatin1())
        Fuzz::check(description.matchesHash(spelled), "a well-formed hash matches its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    const QByteArray document(reinterpret_cast<const char*>(data), int(size));
    FirmwareDescription description;
    description.ver = QStringLiteral("1.0.3");
    description.name = QStringLiteral("stale.bin");
    description.info = QStringLiteral("stale notes");
    if (!description.read(document)) {
        Fuzz::check(description.name.isEmpty() && description.info.isEmpty() &&
                        !description.hasSha256 && description.sha256Hex.isEmpty(),
                    "a refused description leaves nothing of the last one");
        Fuzz::check(description.ver == QLatin1String("1.0.3"),
                    "a refused description keeps the version");
        return 0;
    }
    checkFileName(description.name);
    checkVersions(QStringLiteral("1.0.3"), description.ver);
    checkVersions(description.info, description.ver);
    checkHash(description, document);
    return 0;
}
