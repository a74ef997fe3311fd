#include "model/ConfigImageLayout.h"

#include <QtGlobal>
#include <algorithm>

namespace {

// Default pad colours per bank (A red, B green, C blue, D yellow), at 90 of 127 so that the
// brightness can still be raised.
constexpr char DefaultBankColors[ConfigImageLayout::BankCount][3] = {
    {90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {90, 90, 0}};

// Knob and fader records share their first seven bytes: type, number, channel, LSB lower and
// upper bound, MSB lower and upper bound.
void writeDefaultRange(char* record, int number)
{
    record[0] = 0;
    record[1] = char(number);
    record[2] = 1;
    record[3] = 0;
    record[4] = 127;
    record[5] = 0;
    record[6] = 127;
}

} // namespace

void ConfigImageLayout::writeFrame(QByteArray& image)
{
    Q_ASSERT(image.size() == ImageSize);
    static const char header[HeaderSize] = {char(0xF0), 0x01, 0x00, 0x00, 0x00, 0x20, 0x6F};
    std::copy(header, header + HeaderSize, image.data());
    image[EndOffset] = char(0xF7);
}

void ConfigImageLayout::writeDefaults(QByteArray& image)
{
    Q_ASSERT(image.size() == ImageSize);
    char* bytes = image.data();
    std::fill(bytes + SettingsBegin, bytes + SettingsEnd, 0);
    bytes[CurveOffset] = 2; // "LIN"
    bytes[FixedVelocityOffset] = 127;
    writeDefaultPads(bytes);
    writeDefaultKnobs(bytes);
    writeDefaultFaders(bytes);
    writeDefaultTransport(bytes);
    writeDefaultSequencer(bytes);
}

void ConfigImageLayout::writeDefaultPads(char* image)
{
    for (int pad = 0; pad < PadCount; ++pad) {
        char* record = image + padRecord(pad);
        record[0] = 0;
        record[1] = char(36 + pad);
        record[2] = 1;
        record[3] = 0;
        const char* color = DefaultBankColors[pad / PadsPerBank];
        std::copy(color, color + 3, record + PadRedByte);
    }
}

void ConfigImageLayout::writeDefaultKnobs(char* image)
{
    for (int knob = 0; knob < KnobCount; ++knob)
        writeDefaultRange(image + knobRecord(knob), 1 + knob);
}

void ConfigImageLayout::writeDefaultFaders(char* image)
{
    for (int fader = 0; fader < FaderCount; ++fader) {
        char* record = image + faderRecord(fader);
        writeDefaultRange(record, 33 + fader);
        for (int button = 0; button < FaderButtonCount; ++button) {
            char* buttonBytes = record + FaderButtonOffset + button * FaderButtonSize;
            buttonBytes[0] = 0;                             // CC
            buttonBytes[1] = char(49 + 3 * fader + button); // number
            buttonBytes[2] = 1;                             // channel
            buttonBytes[3] = 1;                             // toggle
        }
    }
}

void ConfigImageLayout::writeDefaultTransport(char* image)
{
    for (int button = 0; button < TransportCount; ++button) {
        char* record = image + transportRecord(button);
        record[0] = 0;
        record[1] = char(97 + button);
        record[2] = 1;
        record[3] = 0;
    }
}

void ConfigImageLayout::writeDefaultSequencer(char* image)
{
    // Both tempos default to 120 beats per minute, stored as the nibble pair 07 08.
    image[SeqTempoOffset] = 0x07;
    image[SeqTempoOffset + 1] = 0x08;
    image[NoteRepeatTempoOffset] = 0x07;
    image[NoteRepeatTempoOffset + 1] = 0x08;
    image[NoteRepeatGateOffset] = 4; // 50 %
}
