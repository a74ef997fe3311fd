#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

/// The name of every setting of the configuration image, in the model's own terms ("bank B /
/// pad 5 / note", "transport / record / type", "note repeat / tempo"), with the bytes that hold
/// it, its range and how it is shown. The command-line program, the JSON form and the
/// difference reports all read this one table, so that a name always means the same bytes.
/// Together the settings hold every byte from 7 to 1006 of the image, each byte once.
class SettingNames
{
public:
    /// How a value is shown: a number, a note number with its name, a switch, a pad colour
    /// ("#rrggbb" with the 8-bit channels) or one of a few labels.
    enum class Display
    {
        Number,
        Note,
        OnOff,
        Colour,
        Choice
    };

    /// What a setting belongs to.
    enum class Control
    {
        Velocity,
        Pad,
        Knob,
        Fader,
        FaderButton,
        Transport,
        Sequencer,
        NoteRepeat,
        Reserved
    };

    struct Setting
    {
        /// The parts of the name joined by " / ".
        QString name;
        Control control = Control::Reserved;
        /// The last part of the name ("note", "channel", "type").
        QString field;
        /// The first image byte of the setting.
        int offset = 0;
        /// 1: one byte; 2: a nibble pair, high nibble first; 3: red, green, blue.
        int size = 1;
        /// The allowed stored values (for a colour: of each channel).
        int minimum = 0;
        int maximum = 127;
        Display display = Display::Number;
        /// The labels of the values 0, 1, ... of a choice.
        QStringList choices;

        QStringList path() const;
        bool accepts(int value) const;
        /// What accepts() allows, for messages: "1 to 16", "one of note, cc, pc".
        QString rangeText() const;
    };

    /// Every setting in image order.
    static const QVector<Setting>& all();
    /// The setting of that name; null when there is none.
    static const Setting* find(const QString& name);
    /// The setting that holds image byte `offset`; null outside bytes 7 to 1006.
    static const Setting* at(int offset);

    /// The value of a setting in a 1008-byte image: the byte; a tempo joined from its nibble
    /// pair; a colour as red << 16 | green << 8 | blue with the stored 7-bit channels.
    static int read(const QByteArray& image, const Setting& setting);
    /// Writes a value as read() gives it.
    static void write(QByteArray& image, const Setting& setting, int value);

    /// A value as people read it: "60 (C4)", "on", "#b40000", "pitch bend", "120".
    static QString valueText(const Setting& setting, int value);
    /// "C4" for 60, "C-1" for 0, "G9" for 127.
    static QString noteName(int note);
    /// "#rrggbb" of a colour value as read() gives it: each 7-bit channel doubled.
    static QString colourText(int value);
};
