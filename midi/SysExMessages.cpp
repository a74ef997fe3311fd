#include "midi/SysExMessages.h"

namespace SysExMessages {

namespace {

void stampFrame(QByteArray& message, Command command)
{
    message[0] = char(0xF0);
    message[1] = command;
    message[4] = 0x00;
    message[5] = 0x20;
    message[6] = 0x6F;
    message[message.size() - 1] = char(0xF7);
}

} // namespace

QByteArray request(Command command)
{
    QByteArray message(8, '\0');
    stampFrame(message, command);
    return message;
}

QByteArray configurationWrite(const QByteArray& image)
{
    QByteArray message = image.left(kImageSize);
    message.append(QByteArray(kImageSize - message.size(), '\0'));
    stampFrame(message, ConfigurationWrite);
    return message;
}

int firstStatusByteInBody(const QByteArray& message)
{
    for (int i = 1; i < message.size() - 1; ++i) {
        if (quint8(message.at(i)) >= 0x80)
            return i;
    }
    return -1;
}

} // namespace SysExMessages
