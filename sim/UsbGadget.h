#pragma once

#include <QByteArray>
#include <QString>

/// One USB device that the simulator presents to this machine's own USB host through the
/// kernel's gadget configfs (/sys/kernel/config/usb_gadget) on the first USB device
/// controller, dummy_hcd's "dummy_udc.0" in the test guest: the kernel then enumerates it
/// like a controller on a desk and its own drivers (snd-usb-audio, usbhid) take it.
/// Binding the gadget to the controller plugs it in, unbinding pulls it out.
class UsbGadget
{
public:
    struct Identity
    {
        quint16 vendorId = 0;
        quint16 productId = 0;
        QString product;
        QString serial;
    };

    /// A gadget directory named after `role` and this process, so that the simulator's MIDI
    /// and update-mode devices never meet another run's.
    explicit UsbGadget(const QString& role);
    /// Pulls the device out and removes its directory.
    ~UsbGadget();
    UsbGadget(const UsbGadget&) = delete;
    UsbGadget& operator=(const UsbGadget&) = delete;

    /// Empty when gadgets can be made here; else why not (no configfs, no device controller).
    static QString unavailableReason();

    /// Lays out the device with one USB MIDI function (one in and one out jack); the gadget
    /// side's ALSA card then carries the id `cardId`.
    bool createMidi(const Identity& identity, const QString& cardId, QString* error);
    /// Lays out the device with one HID function of `reportLength`-byte reports.
    bool createHid(const Identity& identity, const QByteArray& reportDescriptor, int reportLength,
                   QString* error);
    bool isCreated() const { return !m_function.isEmpty(); }

    /// Plugs the device in. The kernel has enumerated it when this returns true.
    bool bind(QString* error);
    /// Pulls it out; does nothing when it is not plugged in.
    void unbind();
    bool isBound() const { return m_bound; }

    /// The function's configfs directory ("functions/hid.usb0" and so on).
    QString functionPath() const;

private:
    bool createDevice(const Identity& identity, const QString& function, QString* error);
    bool linkFunction(QString* error);
    void remove();
    static void removeLeftovers();

    QString m_path;
    QString m_function;
    bool m_bound = false;
};
