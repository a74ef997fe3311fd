/*
 * Holds the loaded translators by display name and keeps at most one installed in the application.
 * The constructor hands every translation file to addTranslation, which installs the one for the
 * system's language; reTrans later swaps it by display name. The remembered setting is a separate
 * path: getLanguage and setLanguage touch only the settings file, so a remembered language shows
 * only once its name is passed to reTrans.
 */
#include "i18n/Trans.h"

#include "i18n/LanguageSetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QQmlEngine>
#include <QTranslator>

namespace {

const char* const kContext = "Trans";
// Each translation names its own language here; lupdate keeps the entry in both files.
const char* const kDisplayNameSource = QT_TRANSLATE_NOOP("Trans", "TargetLanguage");

const QString kEnglish = QStringLiteral("English");
const QString kChinese = QStringLiteral("简体中文");
const QString kFolder = QStringLiteral(":/i18n");
const QString kFilePrefix = QStringLiteral("i18n_");

// The two letters after "i18n_" in the file's path: the language code of the file.
QString languageCodeOf(const QString& filePath)
{
    // For ":/i18n/i18n_zh_CN.qm" the prefix is found at 7, and the two letters from 12 on give
    // "zh"; the folder name lacks the underscore and does not match.
    const int prefix = filePath.lastIndexOf(kFilePrefix);
    return prefix < 0 ? QString() : filePath.mid(prefix + kFilePrefix.size(), 2);
}

} // namespace

Trans::Trans(QQmlEngine* engine, QObject* parent, const QString& systemLocaleName)
    : QObject(parent), m_engine(engine)
{
    const QStringList files =
        QDir(kFolder).entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    // The |= below calls addTranslation for each file even after a match, so the list of languages
    // is complete.
    bool systemLanguageFound = false;
    for (const QString& file : files)
        systemLanguageFound |= addTranslation(kFolder + QLatin1Char('/') + file, systemLocaleName);

    // No translation for the system's language: English, and the scene shows it at once.
    if (!systemLanguageFound && m_currentLanguage != kEnglish) {
        m_currentLanguage = kEnglish;
        install(m_translators.value(kEnglish));
        retranslateScene();
        emit currentLanguageChanged(m_currentLanguage);
    }
    emit languageListChanged();
}

bool Trans::addTranslation(const QString& filePath, const QString& systemLocaleName)
{
    auto translator = QSharedPointer<QTranslator>::create();
    if (!translator->load(filePath)) {
        qWarning() << Q_FUNC_INFO << "cannot load" << filePath;
        return false;
    }
    // Asked of the translator itself, so the name is known before anything is installed.
    const QString displayName = translator->translate(kContext, kDisplayNameSource);
    m_languageList << displayName;
    m_translators.insert(displayName, translator);
    if (languageCodeOf(filePath) != systemLocaleName.left(2))
        return false;
    install(translator);
    m_currentLanguage = displayName;
    return true;
}

void Trans::install(const QSharedPointer<QTranslator>& translator)
{
    // The application keeps only a plain pointer, so the old translator is removed while m_current
    // still holds it alive. A name without translation arrives here as null, and nothing is
    // installed in its place.
    if (m_current)
        QCoreApplication::removeTranslator(m_current.data());
    m_current = translator;
    if (m_current)
        QCoreApplication::installTranslator(m_current.data());
}

void Trans::retranslateScene()
{
    if (m_engine)
        m_engine->retranslate();
}

QString Trans::getLanguage()
{
    const QString code = LanguageSetting::read();
    qDebug() << Q_FUNC_INFO << "Setting/Language" << code;
    return code == QLatin1String("en") ? kEnglish : kChinese;
}

void Trans::setLanguage(QString language)
{
    qDebug() << Q_FUNC_INFO << language;
    if (language == kEnglish)
        LanguageSetting::write(QStringLiteral("en"));
    else if (language == kChinese)
        LanguageSetting::write(QStringLiteral("zh"));
}

void Trans::reTrans(QString lang)
{
    if (lang.isEmpty() || lang == m_currentLanguage)
        return;
    // Set before the scene is retranslated, so that texts evaluated again already read the new
    // name.
    m_currentLanguage = lang;
    install(m_translators.value(lang));
    retranslateScene();
    emit currentLanguageChanged(m_currentLanguage);
}
