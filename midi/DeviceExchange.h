#pragma once

#include "midi/MidiInPort.h"
#include "midi/MidiOutPort.h"
#include "midi/PendingRequests.h"
#include "midi/SysExMessages.h"
#include "midi/WriteVerifier.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class DataManagement;
class DeviceWarning;
class MidiBackend;

/// The system-exclusive exchange with the controller: owns its two MIDI ports and what is known
/// about them, writes the configuration and the requests, and acts on the replies.
///
/// Another program (quintrel-cli) may talk to the controller beside the editor, and every
/// program that listens hears every answer. A configuration or version reply is therefore
/// taken only as the answer to one of this editor's own requests: while one is pending and
/// when it arrived after that request was written. Any other such reply is logged and
/// ignored, so that another program's read never replaces unsaved edits. The serial number,
/// which the controller may send at any time, is always taken.
///
/// A configuration reply is loaded or compared only when SysExMessages::configurationReply
/// takes it; a refused one is logged with its reason and counts as a failed read.
class DeviceExchange : public QObject
{
    Q_OBJECT
public:
    /// The controller's device name, which its MIDI ports carry.
    static QString controllerName();

    DeviceExchange(MidiBackend& backend, DataManagement* data,
                   std::unique_ptr<DeviceWarning> warning, QObject* parent = nullptr);
    /// Closes the input port, then the output port.
    ~DeviceExchange() override;

    /// Replaces the hand-over of received messages (by default parseMidiData). Called on the
    /// GUI thread with a copy of each message and the time it came off the driver.
    void setReceiver(MidiInPort::TimedReceiver receiver);

    /// Opens both controller ports (or closes them with `open` false); does nothing while no
    /// controller is known. A port that cannot be opened brings up the "occupied" warning.
    void openMidiPorts(bool open);
    /// Writes the stamped configuration image. An image that would put a status byte (80 to
    /// FF) inside the message is not written. Without verification emits showHint(true,
    /// written); with it, asks for the configuration back and emits showHint(true, matched)
    /// once the read-back was compared (WriteVerifier; a read-back that differs is read once
    /// more first), or false when no valid one came in time.
    void sendData();
    /// Turns the read-back after each write on or off (off until called; the editor follows
    /// the setting Device/VerifyWrites).
    void setVerifyWrites(bool on) { m_verifyWrites = on; }
    /// How long every request waits for its answer (default 2000 ms).
    void setReplyWaitMs(int ms);
    /// Asks for the configuration. Emits showHint(false, true) once a valid reply was loaded,
    /// and showHint(false, false) when the request was not written, the reply was refused or
    /// none came within PendingRequests::kExpiryNs.
    void getData();
    /// Asks for the configuration without loading the answer, as Help › About does: the
    /// controller answers with its configuration and its serial number, and the image keeps
    /// the user's unsent edits. No hint.
    void probeConfiguration();
    /// Asks for the firmware version, awaited as long.
    void getVerData();
    /// Asks the controller to enter its update mode; true when the request was written.
    bool requestUpdateMode();

    /// Acts on one received message that came off the driver at `arrivedAtNs` (steady clock,
    /// as MidiInPort stamps it): configuration (byte 1 = 02, taken only as the answer to a
    /// pending request and only when it is a valid reply), version (04, taken only as
    /// the answer to a pending request) or serial number (06); anything else is ignored.
    void parseMidiData(const QByteArray& message, qint64 arrivedAtNs);

    /// Rescans the MIDI devices after the controller (`devType` its name) arrived or left;
    /// the coming and going of any other device changes nothing.
    void onDevArrivalOrRemove(const QString& devType, bool isArrival);

    bool isConnected() const { return m_isConnected; }
    int inDevIndex() const { return m_inDevIndex; }
    int outDevIndex() const { return m_outDevIndex; }
    bool isInputOpen() const { return m_midiIn.isOpen(); }
    /// True while a read (getData, or the one an arrival starts) still owes its hint.
    bool isReading() const { return m_readHintsOwed > 0; }
    bool isOutputOpen() const { return m_midiOut.isOpen(); }

signals:
    void showHint(bool isSend, bool isSuccess);
    void devStateChanged(bool state);
    void s_snNum(QString snStr);
    /// The controller's configuration was read into the image.
    void configurationLoaded();
    /// The controller's firmware version was taken (DataManagement::getVerInfo).
    void versionTaken();
    /// The image was written to the controller (and, when writes are verified, read back
    /// the same).
    void configurationWritten();
    /// The read-back after a write differs from what was written: one line per setting.
    void writeMismatch(const QStringList& lines);

private:
    bool send(const QByteArray& message);
    bool sendRequest(SysExMessages::Command command, PendingRequests* pending);
    void requestConfiguration();
    void connectController();
    void disconnectController();
    PendingRequests* requestsAnsweredBy(qint64 arrivedAtNs);
    void takeConfiguration(const QByteArray& message, qint64 arrivedAtNs);
    void takeRead(const SysExMessages::ConfigurationReply& reply);
    void takeReadBack(const SysExMessages::ConfigurationReply& reply);
    void watchReads();
    void reportExpiredReads(qint64 atNs);
    void verifyWrite();
    void readBackAgain();
    void connectVerifier();
    void takeSerialNumber(const QByteArray& message);
    void takeVersion(const QByteArray& message, qint64 arrivedAtNs);

    MidiBackend& m_backend;
    DataManagement* m_data;
    std::unique_ptr<DeviceWarning> m_warning;
    MidiInPort m_midiIn;
    MidiOutPort m_midiOut;
    MidiInPort::TimedReceiver m_receiver;
    PendingRequests m_configurationRequests;
    // Reads whose hint is still to be shown: one per request written, until it was answered
    // or expired.
    int m_readHintsOwed = 0;
    QTimer m_readTimer;
    // Help › About's requests: answered, heard and never loaded.
    PendingRequests m_probeRequests;
    PendingRequests m_versionRequests;
    // Read-backs after a write, compared and never loaded.
    PendingRequests m_verifyRequests;
    // Read-backs still owed to writes that a newer write has superseded.
    int m_supersededReadBacks = 0;
    WriteVerifier m_verifier;
    bool m_verifyWrites = false;
    bool m_isConnected = false;
    int m_inDevIndex = -1;
    int m_outDevIndex = -1;
};
