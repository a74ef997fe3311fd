#pragma once

#include "sim/MidiTransport.h"
#include "sim/SimController.h"

#include <QObject>
#include <QString>
#include <memory>

class SimOptions;
class UpdateModeService;

/// The running simulator: the controller logic on its MIDI ports (JACK or ALSA), the control
/// commands of the tests, and the hand-over to update mode.
class Simulator : public QObject
{
    Q_OBJECT
public:
    Simulator(const SimOptions& options, const QByteArray& image, UpdateModeService* updateMode,
              QObject* parent = nullptr);

    /// Registers the MIDI ports unless the options say unplugged. False, with `error` set,
    /// when the MIDI system refuses.
    bool start(QString* error);

    /// Runs one control line and returns its one-line answer, "ok..." or "error ...".
    QString execute(const QString& line);

signals:
    void quitRequested();
    /// A line for whoever watches standard output, such as "received config".
    void announced(const QString& line);
    /// The simulator cannot go on (the JACK server went away).
    void fatalError(const QString& message);

private:
    void onSysex(const QByteArray& message);
    void sendReplies(const QList<QByteArray>& replies);
    void enterUpdateMode();
    void leaveUpdateMode();
    QString plug();
    QString unplug();
    QString sendSerial(const QString& text);
    QString dump() const;
    QString switchFault(const QString& name);

    SimController m_controller;
    std::unique_ptr<MidiTransport> m_transport;
    MidiTransport& m_midi;
    UpdateModeService* m_updateMode;
    QString m_clientName;
    bool m_startUnplugged;
};
