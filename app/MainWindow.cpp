#include "app/MainWindow.h"

#include "Version.h"
#include "app/AppSettings.h"
#include "app/CloseGuard.h"
#include "app/DeviceWarningBox.h"
#include "app/LinkOpener.h"
#include "app/QtScreenInfo.h"
#include "app/RecentPresets.h"
#include "app/ScreenScaling.h"
#include "app/WidgetQuitPrompt.h"
#include "app/WriteMismatchBox.h"
#include "firmware/HidFirmwareUpdate.h"
#include "firmware/UpdateReturnWatch.h"
#include "i18n/Trans.h"
#include "midi/ControllerPortRule.h"
#include "midi/DetectionDevice.h"
#include "midi/DeviceExchange.h"
#include "midi/RtMidiBackend.h"
#include "model/DataManagement.h"
#include "ui/NamedWindowAccessible.h"
#include "ui/SceneTypes.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QQmlContext>
#include <QScreen>
#include <QTimer>
#include <QWindow>

MainWindow* mainWindowInstance = nullptr;

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_ftp([] { return AppSettings().firmwareServer(); })
{
    resize(1520, 780);
    mainWindowInstance = this;
    connect(this, &MainWindow::s_midiIndata, this, &MainWindow::slotMidiIndata);

    m_dataMgt = new DataManagement(this);
    m_dataMgt->initDefaultData();
    m_history = new ImageHistory(*m_dataMgt, this);
    createListModels();
    createCloseGuard();
    connect(m_dataMgt, &DataManagement::s_updateDate, this, &MainWindow::passVersionToFtp,
            Qt::DirectConnection);

    publishScene();

    createDeviceExchange();
    const DetectionSettings detection = AppSettings().detectionSettings();
    ControllerPortRule::setControllerIds(detection.controllerIds);
    m_detectionDevice = new DetectionDevice(*m_midiBackend, detection);
    connect(m_detectionDevice, &DetectionDevice::s_devTypeAndState, this,
            &MainWindow::onDevArrivalOrRemove);
    m_detectionDevice->probeAttachedDevice();

    connect(qApp, &QGuiApplication::screenAdded, this, &MainWindow::screenCountChange);
    connect(qApp, &QGuiApplication::screenRemoved, this, &MainWindow::screenCountChange);
    screenCountChange();
    // The session manager asks this before a power-off, a reboot or a log-out.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [] { qDebug() << "======system poweroff,reboot or logoff======"; });

    m_ftp.setLimits(AppSettings().firmwareLimits());
    connect(&m_ftp, &MyFtp::downloadComplete, this, &MainWindow::onFirmwareUpdate);
    // The version read from a controller that has gone says nothing about what is connected.
    connect(this, &MainWindow::devStateChanged, this, [this](bool connected) {
        if (!connected)
            m_ftp.setCurrentVersion(QString());
    });
    createFirmwareUpdate();
}

MainWindow::~MainWindow()
{
    m_deviceExchange->openMidiPorts(false);
    // Its watch uses the MIDI backend, which goes with this object.
    m_detectionDevice->stopWatching();
    // No event loop runs after this, so a deferred delete would never come.
    delete m_detectionDevice;
    // The history detaches itself from the model as it goes; as a child it would go after
    // the model, which was made first. Its stack still signals while it goes, and the scene's
    // bindings, which no disconnect reaches, must not read the half-gone history then.
    m_history->blockSignals(true);
    delete m_history;
    m_history = nullptr;
}

void MainWindow::createListModels()
{
    using Kind = ControlListModel::Kind;
    const std::pair<const char*, Kind> models[] = {{"PadModel", Kind::Pads},
                                                   {"KnobModel", Kind::Knobs},
                                                   {"FaderModel", Kind::Faders},
                                                   {"TransportModel", Kind::Transport},
                                                   {"ParameterModel", Kind::Parameters}};
    for (const auto& model : models)
        m_listModels.emplace_back(QString::fromLatin1(model.first),
                                  std::make_unique<ControlListModel>(model.second, *m_dataMgt));
}

QStringList MainWindow::listModelNames() const
{
    QStringList names;
    for (const auto& entry : m_listModels)
        names << entry.first;
    return names;
}

void MainWindow::publishScene()
{
    // Before the scene window exists, so the task bar shows the editor's own icon from the
    // start, wherever the program was started from.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quintrel-editor.png")));
    m_screenScaling = new ScreenScaling(this, new QtScreenInfo(), this);
    connect(m_screenScaling, &ScreenScaling::screenChanged, this, &MainWindow::screenChanged);
    m_screenScaling->takeInitialRate();
    m_trans = new Trans(&m_engine, this);
    // The remembered language before the scene exists: every text is then made once, in that
    // language, and the scene's own start finds the language already in place instead of
    // translating the whole scene again.
    m_trans->reTrans(m_trans->getLanguage());
    QQmlContext* context = m_engine.rootContext();
    context->setContextProperty(QStringLiteral("Tran"), m_trans);
    context->setContextProperty(QStringLiteral("MainLogic"), this);
    context->setContextProperty(QStringLiteral("DataMgt"), m_dataMgt);
    context->setContextProperty(QStringLiteral("Ftp"), &m_ftp);
    context->setContextProperty(QStringLiteral("FirmwareUpdate"), &m_firmwareUpdate);
    context->setContextProperty(QStringLiteral("FunctionProperty"), &m_functionProperty);
    for (const auto& entry : m_listModels)
        context->setContextProperty(entry.first, entry.second.get());
    SceneTypes::registerAll();
    NamedWindowAccessible::install(QStringLiteral("mainWindow"), QStringLiteral("Quintrel Editor"));
    m_engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
}

void MainWindow::passVersionToFtp()
{
    // The image's version numbers stay when the controller goes (and read 0.0.0 before any
    // came): they tell the check nothing then.
    if (!m_deviceExchange || !m_deviceExchange->isConnected()) {
        m_ftp.setCurrentVersion(QString());
        return;
    }
    QStringList parts;
    for (const QVariant& number : m_dataMgt->getVerInfo())
        parts << QString::number(number.toInt());
    m_ftp.setCurrentVersion(parts.join('.'));
}

QString MainWindow::colorText(int r, int g, int b)
{
    const QColor color(r, g, b);
    return color.isValid() ? color.name() : QStringLiteral("#000000");
}

QString MainWindow::rgbtoStr(int r, int g, int b)
{
    return colorText(r, g, b);
}

QString MainWindow::getSoftVersion()
{
    return QStringLiteral(QUINTREL_VERSION_STRING);
}

// Device exchange.

// The MIDI input's receiver: runs on the GUI thread with a copy of the message, which the input
// took off the driver's thread through its lock-free queue.
static void midiInDataReceived(const QByteArray& message, qint64 arrivedAtNs)
{
    emit mainWindowInstance->s_midiIndata(message, arrivedAtNs);
}

void MainWindow::createDeviceExchange()
{
    m_midiBackend = std::make_unique<RtMidiBackend>(AppSettings().midiApi());
    m_deviceExchange = std::make_unique<DeviceExchange>(*m_midiBackend, m_dataMgt,
                                                        std::make_unique<DeviceWarningBox>(this));
    m_deviceExchange->setReceiver(midiInDataReceived);
    connect(m_deviceExchange.get(), &DeviceExchange::showHint, this, &MainWindow::showHint);
    connect(m_deviceExchange.get(), &DeviceExchange::devStateChanged, this,
            &MainWindow::devStateChanged);
    connect(m_deviceExchange.get(), &DeviceExchange::s_snNum, this, &MainWindow::s_snNum);
    // Help › About loads no configuration, so the version is published as soon as it is in.
    connect(m_deviceExchange.get(), &DeviceExchange::versionTaken, this, [this] {
        passVersionToFtp();
        emit firmwareVersionChanged();
    });
    connect(m_deviceExchange.get(), &DeviceExchange::configurationLoaded, m_history,
            &ImageHistory::markSaved);
    connect(m_deviceExchange.get(), &DeviceExchange::configurationWritten, m_history,
            &ImageHistory::markSaved);
    m_deviceExchange->setVerifyWrites(AppSettings().verifyWrites());
    m_deviceExchange->setReplyWaitMs(AppSettings().replyWaitMs());
    m_mismatchBox = std::make_unique<WriteMismatchBox>(this);
    connect(m_deviceExchange.get(), &DeviceExchange::writeMismatch, this,
            [this](const QStringList& lines) { m_mismatchBox->show(lines); });
}
void MainWindow::sendData()
{
    m_deviceExchange->sendData();
}
void MainWindow::getData()
{
    m_deviceExchange->getData();
}
void MainWindow::probeConfiguration()
{
    m_deviceExchange->probeConfiguration();
}
void MainWindow::getVerData()
{
    m_deviceExchange->getVerData();
}
void MainWindow::slotMidiIndata(QByteArray message, qint64 arrivedAtNs)
{
    m_deviceExchange->parseMidiData(message, arrivedAtNs);
}
void MainWindow::onDevArrivalOrRemove(QString devType, bool isArrival)
{
    m_deviceExchange->onDevArrivalOrRemove(devType, isArrival);
}

// Preset files.
void MainWindow::save()
{
    if (m_presetSession.save(*m_dataMgt)) {
        m_history->markSaved();
        emit recentPresetsChanged();
    }
}
void MainWindow::saveAs()
{
    if (m_presetSession.saveAs(*m_dataMgt)) {
        m_history->markSaved();
        emit recentPresetsChanged();
    }
}
void MainWindow::openFile()
{
    if (m_presetSession.openFile(*m_dataMgt)) {
        m_history->markSaved();
        emit recentPresetsChanged();
    }
}
void MainWindow::openPath(const QString& path)
{
    if (m_presetSession.openPath(*m_dataMgt, path)) {
        m_history->markSaved();
        qDebug().noquote() << "opened the preset" << path;
    } else if (!QFileInfo(path).isFile()) {
        // A recent entry whose file has gone since it was listed.
        RecentPresets::remove(path);
    }
    emit recentPresetsChanged();
}
QStringList MainWindow::recentPresets() const
{
    return RecentPresets::paths();
}
void MainWindow::setPresetDialogs(std::unique_ptr<PresetDialogs> dialogs)
{
    m_presetSession.setDialogs(std::move(dialogs));
}

// Closing with unsaved changes.
void MainWindow::createCloseGuard()
{
    m_closeGuard = std::make_unique<CloseGuard>(*m_dataMgt, *m_history, m_presetSession,
                                                std::make_unique<WidgetQuitPrompt>(this));
}
void MainWindow::setQuitPrompt(std::unique_ptr<QuitPrompt> prompt)
{
    m_closeGuard->setPrompt(std::move(prompt));
}
bool MainWindow::mayClose(QObject* window)
{
    QPointer<QWindow> asking = qobject_cast<QWindow*>(window);
    return m_closeGuard->mayClose([asking] {
        if (asking)
            asking->close();
    });
}
void MainWindow::undo()
{
    m_history->undo();
}
void MainWindow::redo()
{
    m_history->redo();
}

// Screen scaling.
double MainWindow::getScalingRate()
{
    return m_screenScaling->scalingRate();
}
void MainWindow::updateProgra(int x, int y)
{
    m_screenScaling->followWindow(x, y);
}
double MainWindow::getScreenScaleFactor()
{
    return m_screenScaling->screenScaleFactor();
}
void MainWindow::screenCountChange()
{
    m_screenScaling->screenCountChange();
}
void MainWindow::openLink(const QString& name)
{
    LinkOpener::open(name);
}

// HID firmware update.
void MainWindow::createFirmwareUpdate()
{
    HidFirmwareUpdate::Controller controller;
    controller.configuration = [this] {
        return m_deviceExchange->isConnected() ? m_dataMgt->imageData() : QByteArray();
    };
    controller.requestUpdateMode = [this] {
        return m_deviceExchange->requestUpdateMode();
    };
    controller.closeMidiPorts = [this] {
        m_deviceExchange->openMidiPorts(false);
    };
    m_hidUpdate = new HidFirmwareUpdate(
        m_firmwareUpdate, controller, [] { return AppSettings().hidSettings(); }, this);
    m_hidUpdate->setMaxFileSize(AppSettings().maxFirmwareFileSize());
    m_returnWatch = new UpdateReturnWatch([this] { m_deviceExchange->getVerData(); }, this);
    connect(m_hidUpdate, &HidFirmwareUpdate::succeeded, m_returnWatch, &UpdateReturnWatch::arm);
    connect(this, &MainWindow::devStateChanged, m_returnWatch,
            &UpdateReturnWatch::onConnectionChanged);
    connect(this, &MainWindow::s_midiIndata, m_returnWatch,
            [this](const QByteArray& message) { m_returnWatch->onMessage(message); });
}
void MainWindow::deleteLaterThread()
{
    m_hidUpdate->deleteLaterThread();
}
void MainWindow::onFirmwareUpdate(QString path)
{
    m_hidUpdate->onFirmwareUpdate(path);
}
bool MainWindow::openDev()
{
    return m_hidUpdate->openDev();
}
void MainWindow::statUpadate(QString path)
{
    m_hidUpdate->statUpadate(path);
}
void MainWindow::eraseUpadate(QByteArray data, QString path)
{
    m_hidUpdate->eraseUpadate(data, path);
}
void MainWindow::sendFileDate(QString path)
{
    m_hidUpdate->sendFileDate(path);
}
QByteArray MainWindow::getFileSize(QString path)
{
    return HidFirmwareUpdate::getFileSize(path);
}
void MainWindow::sendHidData(QByteArray fileData)
{
    m_hidUpdate->sendHidData(fileData);
}
QByteArray MainWindow::transmissionData(QString path)
{
    return HidFirmwareUpdate::transmissionData(path);
}
void MainWindow::timerUpdateSlot()
{
    m_hidUpdate->timerUpdateSlot();
}
