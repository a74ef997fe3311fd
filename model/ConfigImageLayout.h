#pragma once

#include <QByteArray>

/// Byte layout of the 1008-byte configuration image: the offsets and sizes of its regions and
/// records, and its default contents. The image is at the same time the system-exclusive
/// message that writes the configuration into the controller, so every settings byte
/// (offsets 7 to 1006) is a 7-bit data byte.
class ConfigImageLayout
{
public:
    static constexpr int ImageSize = 1008;

    static constexpr int HeaderSize = 7;
    static constexpr int CurveOffset = 7;
    static constexpr int FixedVelocityOffset = 8;
    /// First and one past the last settings byte (everything between header and end byte).
    static constexpr int SettingsBegin = 7;
    static constexpr int SettingsEnd = 1007;
    static constexpr int SettingsSize = SettingsEnd - SettingsBegin;
    static constexpr int EndOffset = 1007;

    static constexpr int PadOffset = 9;
    static constexpr int PadRecordSize = 7;
    static constexpr int PadCount = 64;
    static constexpr int PadsPerBank = 16;

    static constexpr int KnobOffset = 457;
    static constexpr int KnobRecordSize = 7;
    static constexpr int KnobCount = 32;
    static constexpr int KnobsPerBank = 8;

    static constexpr int FaderOffset = 681;
    static constexpr int FaderRecordSize = 19;
    static constexpr int FaderCount = 16;
    static constexpr int FadersPerBank = 4;
    static constexpr int FaderButtonCount = 3;
    static constexpr int FaderButtonOffset = 7; // first byte of button 0 inside a fader record
    static constexpr int FaderButtonSize = 4;

    static constexpr int TransportOffset = 985;
    static constexpr int TransportRecordSize = 4;
    static constexpr int TransportCount = 3;

    static constexpr int SeqTempoOffset = 997; // nibble pair
    static constexpr int SeqTimeDivOffset = 999;
    static constexpr int SeqSwingOffset = 1000;
    static constexpr int NoteRepeatTempoOffset = 1001; // nibble pair
    static constexpr int NoteRepeatTimeDivOffset = 1003;
    static constexpr int NoteRepeatSwingOffset = 1004;
    static constexpr int NoteRepeatGateOffset = 1005;

    static constexpr int BankCount = 4;

    /// Byte 0 of each record of the pads, knobs and faders is its type.
    static constexpr int TypeByte = 0;
    /// Byte 1 of each record of the pads, knobs and faders is its number.
    static constexpr int DataByte = 1;
    /// Bytes 4 to 6 of a pad record are its red, green and blue.
    static constexpr int PadRedByte = 4;

    static constexpr int padRecord(int index) { return PadOffset + index * PadRecordSize; }
    static constexpr int knobRecord(int index) { return KnobOffset + index * KnobRecordSize; }
    static constexpr int faderRecord(int index) { return FaderOffset + index * FaderRecordSize; }
    static constexpr int transportRecord(int index)
    {
        return TransportOffset + index * TransportRecordSize;
    }

    /// Writes the message header F0 01 00 00 00 20 6F and the end byte F7.
    static void writeFrame(QByteArray& image);
    /// Writes the default settings into bytes 7 to 1006; header and end byte stay as they are.
    static void writeDefaults(QByteArray& image);

private:
    static void writeDefaultPads(char* image);
    static void writeDefaultKnobs(char* image);
    static void writeDefaultFaders(char* image);
    static void writeDefaultTransport(char* image);
    static void writeDefaultSequencer(char* image);
};
