/*
 * Drives Trans through its constructor, setLanguage and reTrans and checks what an application
 * would notice: the signal, the installed translation, the text of a live QML object and the
 * setting file. The locale is passed in where a test depends on it, so the outcome does not hang
 * on the machine. LanguageSetting holds the file path statically, so initTestCase() points it into
 * a temporary folder before the first Trans is built, and init() removes the file before each test
 * and data row. The last tests do without Trans and ask LanguageSetting::placeFor() or a
 * QTranslator directly.
 */
#include "i18n/LanguageSetting.h"
#include "i18n/Trans.h"
#include "support/EmissionRecorder.h"
#include "support/WithoutFileOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <memory>

namespace {

// Expected both as entries of languageList and as the translation of "TargetLanguage", so the two
// must agree to the letter.
const QString kEnglish = QStringLiteral("English");
const QString kChinese = QStringLiteral("简体中文");

// What the installed translation calls its language; the source text when none is installed.
QString installedLanguage()
{
    return QCoreApplication::translate("Trans", "TargetLanguage");
}

// Handed to the recorder as a meta method because a signal sent inside the constructor is over
// before a QSignalSpy could be attached to the object.
QMetaMethod currentLanguageChangedSignal()
{
    return QMetaMethod::fromSignal(&Trans::currentLanguageChanged);
}

// A scene object whose text is translated in the context "Trans", as a document named
// Trans.qml would be.
std::unique_ptr<QObject> createSceneText(QQmlEngine& engine)
{
    QQmlComponent component(&engine);
    // `text` is a binding and keeps its value until the engine evaluates it again. A changed text
    // therefore shows that the scene was retranslated, not merely that a translator was installed.
    component.setData("import QtQml 2.15\nQtObject { property string text: "
                      "qsTr(\"TargetLanguage\") }",
                      QUrl(QStringLiteral("qrc:/scene/Trans.qml")));
    // create() returns null when the QML does not compile; callers check for that. They also
    // declare the engine before the object, so that the object is destroyed first.
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning() << component.errorString();
    return object;
}

// Null when the file cannot be opened.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The tests share only the temporary folder and the static setting path. Those that need a Trans
// build their own, after the engine it points to, so that the engine outlives it.
class tst_Trans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void languageListFollowsFileOrder();
    void constructionChoosesSystemLanguage_data();
    void constructionChoosesSystemLanguage();
    void getLanguageReadsSetting_data();
    void getLanguageReadsSetting();
    void setLanguageWritesKnownNames_data();
    void setLanguageWritesKnownNames();
    void reTransSwitchesSceneAndBack();
    void reTransIgnoresCurrentAndEmpty_data();
    void reTransIgnoresCurrentAndEmpty();
    void reTransUnknownNameShowsSourceTexts();
    void settingFileLiesBesideWritableExecutable_data();
    void settingFileLiesBesideWritableExecutable();
    void settingFileNeverLiesInASystemFolder_data();
    void aboutTitleNamesTheSystemInBothLanguages_data();
    void aboutTitleNamesTheSystemInBothLanguages();
    void settingFileNeverLiesInASystemFolder();

private:
    QString settingPath() const { return m_dir.filePath(QStringLiteral("Profiles/setting.ini")); }

    QTemporaryDir m_dir;
};

void tst_Trans::initTestCase()
{
    // Moves the standard writable locations to a test folder, so that the fallback place for
    // settings is not the user's real one.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    LanguageSetting::setFilePath(settingPath());
}

void tst_Trans::init()
{
    // Fails harmlessly when there is no file. The Profiles folder stays, so it may be left from an
    // earlier row.
    QFile::remove(settingPath());
}

void tst_Trans::languageListFollowsFileOrder()
{
    QQmlEngine engine;
    Trans trans(&engine, nullptr, QStringLiteral("en_US"));
    QCOMPARE(trans.languageList(), QStringList({kEnglish, kChinese}));
    // Read through the property system too, the way a QML binding gets it.
    QCOMPARE(trans.property("languageList").toStringList(), QStringList({kEnglish, kChinese}));
}

void tst_Trans::constructionChoosesSystemLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("sceneText");
    QTest::addColumn<QString>("hintText");
    // Neither translation matches: English, and the scene is told at once.
    QTest::newRow("de_DE") << "de_DE" << kEnglish << QStringList{kEnglish} << kEnglish
                           << "Failed to send data";
    // A matching translation is installed quietly; the scene has not been built yet.
    QTest::newRow("zh_CN") << "zh_CN" << kChinese << QStringList{} << "TargetLanguage"
                           << "发送数据失败";
    // Ends in the same language as de_DE but by the other way: English matches, so nothing is
    // announced and the text built earlier keeps its source form.
    QTest::newRow("en_US") << "en_US" << kEnglish << QStringList{} << "TargetLanguage"
                           << "Failed to send data";
}

void tst_Trans::constructionChoosesSystemLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QStringList, changes);
    QFETCH(QString, sceneText);
    QFETCH(QString, hintText);
    QQmlEngine engine;
    // Built before Trans on purpose: only a retranslation during construction can turn its
    // "TargetLanguage" into "English", which is what the de_DE row expects.
    const std::unique_ptr<QObject> text = createSceneText(engine);
    QVERIFY(text);
    EmissionRecorder recorder(currentLanguageChangedSignal());
    Trans trans(&engine, nullptr, locale);
    QCOMPARE(recorder.arguments(), changes);
    QCOMPARE(trans.currentLanguage(), language);
    QCOMPARE(installedLanguage(), language);
    // One translation only: the other one's texts do not show through.
    QCOMPARE(QCoreApplication::translate("main", "Failed to send data"), hintText);
    QCOMPARE(text->property("text").toString(), sceneText);
}

void tst_Trans::getLanguageReadsSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("language");
    // A null value means that no file is written. Anything but an exact "en" reads as Chinese, a
    // missing file and "EN" included.
    QTest::newRow("no file") << QString() << kChinese;
    QTest::newRow("en") << "en" << kEnglish;
    QTest::newRow("EN") << "EN" << kChinese;
    QTest::newRow("zh") << "zh" << kChinese;
}

void tst_Trans::getLanguageReadsSetting()
{
    QFETCH(QString, value);
    QFETCH(QString, language);
    if (!value.isNull()) {
        QDir().mkpath(QFileInfo(settingPath()).absolutePath());
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the value is on disk before Trans is built.
        QSettings(settingPath(), QSettings::IniFormat).setValue("Setting/Language", value);
    }
    QQmlEngine engine;
    Trans trans(&engine);
    QCOMPARE(trans.getLanguage(), language);
}

void tst_Trans::setLanguageWritesKnownNames_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after");
    // The whole file is compared, so an additional key or section would fail the row too.
    const QString english = QStringLiteral("[Setting]\nLanguage=en\n");
    const QString chinese = QStringLiteral("[Setting]\nLanguage=zh\n");
    QTest::newRow("English") << QString() << kEnglish << english;
    QTest::newRow("Chinese") << english << kChinese << chinese;
    QTest::newRow("Chinese to English") << chinese << kEnglish << english;
    // A null `after` stands for no file at all: an unknown name must not even create one.
    QTest::newRow("unknown name, no file") << QString() << "Deutsch" << QString();
    QTest::newRow("unknown name") << english << "Deutsch" << english;
    QTest::newRow("lower case") << english << "english" << english;
    QTest::newRow("empty") << chinese << QString() << chinese;
}

void tst_Trans::setLanguageWritesKnownNames()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, after);
    if (!before.isNull()) {
        QDir().mkpath(QFileInfo(settingPath()).absolutePath());
        // Ends with this block, which flushes and closes the file before Trans can read it.
        QFile file(settingPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before.toUtf8());
    }
    QQmlEngine engine;
    Trans trans(&engine);
    // Attached after construction, so a signal from choosing the first language is not counted.
    QSignalSpy changes(&trans, &Trans::currentLanguageChanged);
    // No locale is given here, so the language depends on the system; it is remembered rather than
    // written down as a constant.
    const QString language = trans.currentLanguage();
    trans.setLanguage(name);
    QCOMPARE(fileText(settingPath()), after);
    // A null string equals an empty one, so the comparison above would take an empty file for a
    // missing one.
    QCOMPARE(QFile::exists(settingPath()), !after.isNull());
    // Remembering is not switching.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(trans.currentLanguage(), language);
}

void tst_Trans::reTransSwitchesSceneAndBack()
{
    QQmlEngine engine;
    Trans trans(&engine, nullptr, QStringLiteral("en_US"));
    // Built after Trans this time, so its first value is already the translated one.
    const std::unique_ptr<QObject> text = createSceneText(engine);
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), kEnglish);
    QSignalSpy changes(&trans, &Trans::currentLanguageChanged);

    trans.reTrans(kChinese);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), kChinese);
    QCOMPARE(trans.property("currentLanguage").toString(), kChinese);
    QCOMPARE(text->property("text").toString(), kChinese);
    // A text of another context, to see that the whole translation is in place and not just the
    // language's name.
    QCOMPARE(QCoreApplication::translate("MyMenuBar", "File"), QStringLiteral("文件"));

    trans.reTrans(kEnglish);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toString(), kEnglish);
    QCOMPARE(text->property("text").toString(), kEnglish);
    // A Chinese translator left installed beneath the English one would still answer with "文件" if
    // the English file has no entry for this text.
    QCOMPARE(QCoreApplication::translate("MyMenuBar", "File"), QStringLiteral("File"));
}

void tst_Trans::reTransIgnoresCurrentAndEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("current") << kChinese;
    QTest::newRow("empty") << QString();
}

void tst_Trans::reTransIgnoresCurrentAndEmpty()
{
    QFETCH(QString, name);
    QQmlEngine engine;
    // Starts in Chinese, which makes kChinese the "current" row.
    Trans trans(&engine, nullptr, QStringLiteral("zh_CN"));
    const std::unique_ptr<QObject> text = createSceneText(engine);
    QVERIFY(text);
    QSignalSpy changes(&trans, &Trans::currentLanguageChanged);
    trans.reTrans(name);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(trans.currentLanguage(), kChinese);
    QCOMPARE(installedLanguage(), kChinese);
}

void tst_Trans::reTransUnknownNameShowsSourceTexts()
{
    QQmlEngine engine;
    Trans trans(&engine, nullptr, QStringLiteral("zh_CN"));
    const std::unique_ptr<QObject> text = createSceneText(engine);
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), kChinese);
    QSignalSpy changes(&trans, &Trans::currentLanguageChanged);
    // The name is not held against the list of languages: it becomes the current one and is
    // announced, though no translation belongs to it, and lookups fall back to the source texts.
    trans.reTrans(QStringLiteral("Deutsch"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(trans.currentLanguage(), QStringLiteral("Deutsch"));
    QCOMPARE(installedLanguage(), QStringLiteral("TargetLanguage"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("TargetLanguage"));
    // The known languages are still there to come back to.
    trans.reTrans(kChinese);
    QCOMPARE(text->property("text").toString(), kChinese);
}

void tst_Trans::settingFileLiesBesideWritableExecutable_data()
{
    // Both folders are relative to install/ in the temporary folder. `portable` tells whether the
    // file is expected in Profiles beside the executable or in the user's configuration folder.
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QString>("readOnly");
    QTest::addColumn<bool>("portable");
    QTest::newRow("writable folder") << "bin" << QString() << true;
    // An existing Profiles folder decides by its own permissions, whatever its parent allows; the
    // next row shows the reverse.
    QTest::newRow("writable Profiles in a read-only folder") << "bin-ro"
                                                             << "bin-ro" << true;
    QTest::newRow("read-only Profiles") << "bin-ro-profiles"
                                        << "bin-ro-profiles/Profiles" << false;
    // Has no Profiles folder, and none could be created in it.
    QTest::newRow("read-only folder") << "bin-ro-plain"
                                      << "bin-ro-plain" << false;
    QTest::newRow("missing folder") << "missing/bin" << QString() << false;
}

void tst_Trans::settingFileLiesBesideWritableExecutable()
{
    QFETCH(QString, executableDir);
    QFETCH(QString, readOnly);
    QFETCH(bool, portable);
    const QString dir = m_dir.filePath(QStringLiteral("install/") + executableDir);
    if (!executableDir.startsWith(QLatin1String("missing"))) {
        QVERIFY(QDir().mkpath(dir));
        // Has to happen before the permissions change, since nothing can be created in a read-only
        // folder.
        if (executableDir != QLatin1String("bin-ro-plain"))
            QVERIFY(QDir().mkpath(dir + QStringLiteral("/Profiles")));
    }
    const QString readOnlyPath = m_dir.filePath(QStringLiteral("install/") + readOnly);
    // Writable again afterwards, so that the temporary folder can be removed.
    const auto restore = qScopeGuard([&] {
        // Runs also when a QVERIFY below leaves the function early. With an empty `readOnly` the
        // path would be install/ itself, which is left alone.
        if (!readOnly.isEmpty())
            QFile::setPermissions(readOnlyPath,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // Execute permission stays, as without it the Profiles folder inside could not be reached.
    if (!readOnly.isEmpty())
        QVERIFY(QFile::setPermissions(readOnlyPath, QFile::ReadOwner | QFile::ExeOwner));
    const QString expected =
        portable ? dir + QStringLiteral("/Profiles/setting.ini")
                 : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                       QStringLiteral("/setting.ini");
    // Root writes into read-only folders; the place is asked as a user would ask it.
    QString place;
    QVERIFY(runWithoutFileOverride([&] { place = LanguageSetting::placeFor(dir); }));
    QCOMPARE(place, expected);
}

void tst_Trans::settingFileNeverLiesInASystemFolder_data()
{
    QTest::addColumn<QString>("executableDir");
    QTest::newRow("/usr/bin") << "/usr/bin";
    QTest::newRow("/usr/local/bin") << "/usr/local/bin";
    QTest::newRow("/usr") << "/usr";
    // A marker only; the test replaces it with the path of a link it makes in the temporary
    // folder.
    QTest::newRow("a link to /usr/bin") << "link";
}

// Run as root from an install, the folder beside the executable is writable, but it belongs
// to the package system.
void tst_Trans::settingFileNeverLiesInASystemFolder()
{
    QFETCH(QString, executableDir);
    if (executableDir == QLatin1String("link")) {
        executableDir = m_dir.filePath(QStringLiteral("bin-link"));
        // By its own path the link lies outside /usr, so the row passes only if the link is
        // resolved. link() fails when the name exists already, and then an existing link will do.
        QVERIFY(QFile::link(QStringLiteral("/usr/bin"), executableDir) ||
                QFileInfo(executableDir).isSymLink());
    }
    // A missing folder leads to the same fallback, so without this check a row could pass for the
    // wrong reason.
    QVERIFY(QFileInfo(executableDir).isDir());
    QCOMPARE(LanguageSetting::placeFor(executableDir),
             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                 QStringLiteral("/setting.ini"));
}

void tst_Trans::aboutTitleNamesTheSystemInBothLanguages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << ":/i18n/i18n_en.qm"
                             << "Kalvor PC Control for Linux";
    QTest::newRow("Simplified Chinese") << ":/i18n/i18n_zh.qm"
                                        << "Kalvor PC控制面板 Linux客户端";
}

// The help dialog fills in the system's name; no translation may name another one.
void tst_Trans::aboutTitleNamesTheSystemInBothLanguages()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QTranslator translator;
    QVERIFY(translator.load(file));
    // QTranslator returns an empty string for a text it does not know, unlike
    // QCoreApplication::translate(), which returns the source text.
    QString text = translator.translate("HelpDialog", "Kalvor PC Control for %1");
    if (text.isEmpty()) // the English file leaves out texts shown as written
        text = QStringLiteral("Kalvor PC Control for %1");
    // A translation with a system's name written in place of %1 gives arg() nothing to fill, so
    // that name stays and the comparison fails.
    QCOMPARE(text.arg(QStringLiteral("Linux")), title);
}

QTEST_MAIN(tst_Trans)
#include "tst_Trans.moc"
