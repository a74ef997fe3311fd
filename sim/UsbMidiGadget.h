#pragma once

#include "sim/MidiTransport.h"
#include "sim/SysexAssembler.h"
#include "sim/UsbGadget.h"

class QSocketNotifier;

/// The controller's MIDI as the kernel sees a controller on a desk: a USB gadget with one USB
/// MIDI function, which this machine's snd-usb-audio takes as a sound card whose sequencer
/// client carries the product name. The simulator plays the device side on the gadget's own
/// ALSA card, a raw MIDI device; open() plugs the device in, close() pulls it out.
class UsbMidiGadget : public MidiTransport
{
    Q_OBJECT
public:
    /// The controller's first normal-mode identity, the default of Usb/ControllerIds.
    static constexpr quint16 VendorId = 0x4B51;
    static constexpr quint16 ProductId = 0x0070;

    UsbMidiGadget(quint16 vendorId, quint16 productId, const QString& serial,
                  QObject* parent = nullptr);
    ~UsbMidiGadget() override;

    /// `clientName` becomes the USB product name, which snd-usb-audio makes the client name.
    bool open(const QString& clientName) override;
    void close() override;
    bool isOpen() const override { return m_fd >= 0; }
    /// Queues the bytes for the raw MIDI device; the USB MIDI function cuts them into event
    /// packets of three bytes on their way to the host.
    bool send(const QByteArray& message) override;
    QString errorText() const override { return m_error; }

    /// The id of the gadget side's ALSA card.
    static QString cardId();

private:
    bool openRawMidi();
    void readIncoming();
    void writePending();

    UsbGadget m_gadget;
    UsbGadget::Identity m_identity;
    int m_fd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_pending;
    SysexAssembler m_assembler;
    QString m_error;
};
