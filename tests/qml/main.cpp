// Runs the Qt Quick tests against the editor's real context objects: the MainWindow of the
// program is built (with its DataManagement, Trans, MyFtp, FirmwareUpdate and
// FunctionProperty) and the six objects are published to each test's engine under the names
// the scene uses.

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "model/DataManagement.h"
#include "support/EnglishScene.h"
#include "support/FakePresetDialogs.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QtQuickTest>
#include <memory>
#include <vector>

// Test-only helper, published as "TestRig".
class TestRig : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    MainWindow* mainWindow = nullptr;
    QString dir;

    // The configuration image, as hexadecimal text.
    Q_INVOKABLE QString imageHex() const
    {
        return QString::fromLatin1(mainWindow->dataManagement()->imageData().toHex());
    }

    // Loads a configuration reply (hexadecimal) into the image, as a read from the controller
    // does once the exchange has taken it.
    Q_INVOKABLE void loadDeviceReply(const QString& hex)
    {
        const QByteArray reply = QByteArray::fromHex(hex.toLatin1());
        mainWindow->dataManagement()->loadDeviceData(reply.constData(), reply.size());
    }

    // A key press and release in `window`, made its application's focus window first, so that
    // the window's own shortcuts see the key.
    Q_INVOKABLE void keyClick(QObject* window, int key, int modifiers)
    {
        auto* target = qobject_cast<QWindow*>(window);
        if (!target)
            return;
        target->requestActivate();
        if (!QTest::qWaitForWindowActive(target))
            qWarning() << "window not active; its shortcuts may not see the key";
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }

    // A path in the tests' own folder.
    Q_INVOKABLE QString filePath(const QString& name) const
    {
        return dir + QLatin1Char('/') + name;
    }

    // The preset dialogs answer the next save with `saveAnswer` and the next open with
    // `openAnswer` (empty: cancelled).
    Q_INVOKABLE void answerPresetDialogs(const QString& saveAnswer, const QString& openAnswer)
    {
        auto dialogs = std::make_unique<FakePresetDialogs>();
        dialogs->saveAnswers << saveAnswer;
        dialogs->openAnswers << openAnswer;
        mainWindow->setPresetDialogs(std::move(dialogs));
    }

    // Creates `component` in a context of its own whose context objects (name to object)
    // stand in front of the real ones: a test can watch what a scene part calls.
    Q_INVOKABLE QObject* createInContext(QQmlComponent* component, QObject* parent,
                                         const QVariantMap& contextObjects)
    {
        QQmlContext* outer = parent ? qmlContext(parent) : nullptr;
        if (!outer)
            outer = component->creationContext();
        auto* context = new QQmlContext(outer);
        for (auto it = contextObjects.cbegin(); it != contextObjects.cend(); ++it)
            context->setContextProperty(it.key(), it.value());
        QObject* object = component->beginCreate(context);
        if (!object) {
            qWarning() << component->errorString();
            delete context;
            return nullptr;
        }
        if (auto* item = qobject_cast<QQuickItem*>(object))
            item->setParentItem(qobject_cast<QQuickItem*>(parent));
        component->completeCreate();
        context->setParent(object);
        QQmlEngine::setObjectOwnership(object, QQmlEngine::JavaScriptOwnership);
        return object;
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        // No JACK server is started on the tests' behalf; MIDI simply finds no controller.
        qputenv("JACK_NO_START_SERVER", "1");
        if (qEnvironmentVariableIsEmpty("QUINTREL_MIDI_API"))
            qputenv("QUINTREL_MIDI_API", "jack");
        AppSettings::setFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
        // The tests compare the scene's texts as written.
        rememberEnglishScene(m_dir.path());
        m_mainWindow = std::make_unique<MainWindow>();
        m_rig.mainWindow = m_mainWindow.get();
        m_rig.dir = m_dir.path();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QQmlContext* source = m_mainWindow->engine()->rootContext();
        QQmlContext* target = engine->rootContext();
        for (const char* name :
             {"Tran", "MainLogic", "DataMgt", "Ftp", "FirmwareUpdate", "FunctionProperty"}) {
            const QString key = QString::fromLatin1(name);
            target->setContextProperty(key, source->contextProperty(key));
        }
        for (const QString& key : m_mainWindow->listModelNames())
            target->setContextProperty(key, source->contextProperty(key));
        target->setContextProperty(QStringLiteral("TestRig"), &m_rig);
    }

    void cleanupTestCase() { m_mainWindow.reset(); }

private:
    QTemporaryDir m_dir;
    TestRig m_rig;
    std::unique_ptr<MainWindow> m_mainWindow;
};

// The MainWindow is a widget, so the runner needs a QApplication: "-widgets" asks for one.
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char widgets[] = "-widgets";
    arguments.push_back(widgets);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    Setup setup;
    return quick_test_main_with_setup(count, arguments.data(), "quintrel_qml", nullptr, &setup);
}

#include "main.moc"
