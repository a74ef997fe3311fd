#pragma once

#include <QLocale>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

class QQmlEngine;
class QTranslator;

/// The interface language: lists the translations in ":/i18n", installs the chosen one in the
/// application, makes the scene evaluate its texts again and remembers the user's choice.
/// A language is named by its display name, the text each translation gives "TargetLanguage"
/// in the context "Trans": "English" or "简体中文".
class Trans : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList languageList READ languageList NOTIFY languageListChanged)
    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY currentLanguageChanged)
public:
    /// Installs the translation whose file matches the system locale's language, else the
    /// English one. `systemLocaleName` stands in for QLocale::system().name() in tests.
    explicit Trans(QQmlEngine* engine, QObject* parent = nullptr,
                   const QString& systemLocaleName = QLocale::system().name());

    QStringList languageList() const { return m_languageList; }
    QString currentLanguage() const { return m_currentLanguage; }

signals:
    void languageListChanged();
    void currentLanguageChanged(QString currentLanguage);

public slots:
    /// The remembered language: "English" for the setting "en", "简体中文" for anything else,
    /// a missing setting included.
    QString getLanguage();
    /// Remembers "English" or "简体中文" without switching to it; other names change nothing.
    void setLanguage(QString language);

public:
    /// Switches the interface to `lang`; a name without translation shows the source texts.
    /// The current language or an empty name changes nothing.
    Q_INVOKABLE void reTrans(QString lang);

private:
    /// Adds the language of one file; true when it is the system's language.
    bool addTranslation(const QString& filePath, const QString& systemLocaleName);
    void install(const QSharedPointer<QTranslator>& translator);
    void retranslateScene();

    QMap<QString, QSharedPointer<QTranslator>> m_translators;
    QSharedPointer<QTranslator> m_current;
    QStringList m_languageList;
    QQmlEngine* m_engine;
    QString m_currentLanguage;
};
