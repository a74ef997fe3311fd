#pragma once

#include "app/PresetSession.h"
#include "app/WidgetPresetDialogs.h"
#include "firmware/FirmwareUpdate.h"
#include "firmware/MyFtp.h"
#include "model/ImageHistory.h"
#include "ui/ControlListModel.h"
#include "ui/FunctionProperty.h"

#include <QByteArray>
#include <QMainWindow>
#include <QQmlApplicationEngine>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class CloseGuard;
class DataManagement;
class QuitPrompt;
class DetectionDevice;
class DeviceExchange;
class HidFirmwareUpdate;
class MidiBackend;
class QTimer;
class ScreenScaling;
class Trans;
class UpdateReturnWatch;
class WriteMismatchBox;

/// The one object that creates and owns every long-lived object, publishes them to the scene
/// and carries the scene-facing operations. It is never shown: the visible window is the
/// scene's own. Each responsibility lives in a small class of its own; this class forwards.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    /// Undo, redo and the unsaved-changes state of the configuration image.
    Q_PROPERTY(ImageHistory* history READ imageHistory CONSTANT)
    /// The presets last opened or saved, newest first (File's recent entries).
    Q_PROPERTY(QStringList recentPresets READ recentPresets NOTIFY recentPresetsChanged)
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// "#rrggbb" of an opaque colour; "#000000" when a component lies outside 0 to 255.
    static QString colorText(int r, int g, int b);

    DataManagement* dataManagement() const { return m_dataMgt; }
    ImageHistory* imageHistory() const { return m_history; }
    /// The names the scene's list models are published under ("PadModel", "KnobModel", ...).
    QStringList listModelNames() const;
    /// Replaces the preset file dialogs and the question asked on closing with unsaved
    /// changes (tests answer them).
    void setPresetDialogs(std::unique_ptr<PresetDialogs> dialogs);
    void setQuitPrompt(std::unique_ptr<QuitPrompt> prompt);
    QQmlApplicationEngine* engine() { return &m_engine; }
    DeviceExchange* deviceExchange() const { return m_deviceExchange.get(); }
    DetectionDevice* detectionDevice() const { return m_detectionDevice; }
    HidFirmwareUpdate* hidFirmwareUpdate() const { return m_hidUpdate; }
    FirmwareUpdate* firmwareUpdate() { return &m_firmwareUpdate; }

    QStringList recentPresets() const;

signals:
    void recentPresetsChanged();
    void showHint(bool isSend, bool isSuccess);
    /// A copy of a system-exclusive message from the controller and the time it came off the
    /// driver (steady clock, nanoseconds); emitted on the GUI thread once the MIDI input has
    /// taken it off the driver's thread.
    void s_midiIndata(QByteArray message, qint64 arrivedAtNs);
    void screenChanged();
    void devStateChanged(bool state);
    void s_snNum(QString snStr);
    /// The controller's firmware version was read (DataMgt.getVerInfo()).
    void firmwareVersionChanged();

public slots:
    void sendData();
    void getData();
    /// Asks for the configuration without loading it (Help › About).
    void probeConfiguration();
    void getVerData();
    QString rgbtoStr(int r, int g, int b);
    void save();
    void saveAs();
    void openFile();
    /// Opens a preset without asking: one named on the command line or handed over by a
    /// later start.
    void openPath(const QString& path);
    void undo();
    void redo();
    /// Asked by the scene's window before it closes: true when it may. With unsaved changes
    /// the user is asked first, and the answer closes the window or keeps it.
    bool mayClose(QObject* window);
    double getScalingRate();
    void updateProgra(int x, int y);
    QString getSoftVersion();
    double getScreenScaleFactor();
    void deleteLaterThread();

    /// Opens the web address of the setting Links/<name> in the system's browser.
    void openLink(const QString& name);

private slots:
    void slotMidiIndata(QByteArray message, qint64 arrivedAtNs);
    void screenCountChange();
    void onDevArrivalOrRemove(QString devType, bool isArrival);
    void onFirmwareUpdate(QString path);
    bool openDev();
    void statUpadate(QString path);
    void eraseUpadate(QByteArray data, QString path);
    void sendFileDate(QString path);
    QByteArray getFileSize(QString path);
    void sendHidData(QByteArray fileData);
    QByteArray transmissionData(QString path);
    void timerUpdateSlot();

private:
    void publishScene();
    void createListModels();
    void createDeviceExchange();
    void passVersionToFtp();
    void createFirmwareUpdate();
    void createCloseGuard();

    DataManagement* m_dataMgt = nullptr;
    ImageHistory* m_history = nullptr;
    // The scene's list models, by the name the scene knows each by. They go before the model
    // (a child, deleted after every member) and after the engine, which is declared below.
    std::vector<std::pair<QString, std::unique_ptr<ControlListModel>>> m_listModels;
    QQmlApplicationEngine m_engine;
    MyFtp m_ftp;
    FirmwareUpdate m_firmwareUpdate;
    FunctionProperty m_functionProperty;
    PresetSession m_presetSession{std::make_unique<WidgetPresetDialogs>(this)};
    // The exchange uses the backend, so it is declared after it and goes first.
    std::unique_ptr<MidiBackend> m_midiBackend;
    std::unique_ptr<DeviceExchange> m_deviceExchange;
    DetectionDevice* m_detectionDevice = nullptr;
    Trans* m_trans = nullptr;
    ScreenScaling* m_screenScaling = nullptr;
    HidFirmwareUpdate* m_hidUpdate = nullptr;
    UpdateReturnWatch* m_returnWatch = nullptr;
    std::unique_ptr<CloseGuard> m_closeGuard;
    std::unique_ptr<WriteMismatchBox> m_mismatchBox;
};

/// The one MainWindow of the process; the MIDI input hand-over emits s_midiIndata on it.
extern MainWindow* mainWindowInstance;
