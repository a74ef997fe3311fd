// The simulator's side of the MIDI exchange: bytes cut into events anywhere, joined by the
// SysEx assembler and handed to the simulated controller with a fault and a serial number
// the input chooses. Every message the assembler completes is one whole SysEx without a
// status byte inside; every reply is too (but the unfinished message that one fault sends
// before its reply); and the stored image changes only by a
// configuration write that the controller took.

#include "FuzzSupport.h"
#include "sim/SimController.h"
#include "sim/SimImage.h"
#include "sim/SysexAssembler.h"

namespace {

bool isWholeSysex(const QByteArray& message)
{
    return message.size() >= 2 && quint8(message.front()) == 0xF0 &&
           quint8(message.back()) == 0xF7 && Fuzz::bodyIsSevenBit(message);
}

void checkReaction(SimController& controller, const QByteArray& message)
{
    const QByteArray before = controller.image();
    const SimController::Reaction reaction = controller.handleMessage(message);
    for (size_t i = 0; i < size_t(reaction.replies.size()); ++i) {
        const QByteArray& reply = reaction.replies.at(int(i));
        // Garbage is what that fault sends, but never the start of a SysEx.
        if (controller.fault() == SimController::Fault::GarbageReply)
            Fuzz::check(!reply.contains(char(0xF0)), "garbage never starts a SysEx");
        // That fault's first message is left unfinished, and only that one.
        else if (controller.fault() == SimController::Fault::PrefixedReply && i == 0 &&
                 !reply.endsWith(char(0xF7)))
            Fuzz::check(isWholeSysex(reply + char(0xF7)),
                        "the unfinished message is a SysEx without its end byte");
        else
            Fuzz::check(isWholeSysex(reply),
                        "every reply is one SysEx without a status byte inside");
    }
    if (!reaction.configurationTaken) {
        Fuzz::check(controller.image() == before, "a message not taken leaves the image untouched");
        return;
    }
    Fuzz::check(controller.image().size() == SimController::imageSize, "the image keeps its size");
    if (controller.fault() != SimController::Fault::CorruptStore)
        Fuzz::check(controller.image() == message, "a write taken is stored as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::ensureApplication();
    static const QByteArray builtIn = SimImage::builtIn();
    Fuzz::Input input(data, size);

    SimController controller(builtIn);
    static const QStringList faults = SimController::faultNames();
    controller.setFault(*SimController::faultFromName(faults.at(input.byte() % faults.size())));
    // A serial number comes through the same check as --serial and the serial command.
    const QByteArray serial = input.bytes(input.byte() % (SimController::serialMaxBytes + 1));
    if (SimController::isSerialText(serial))
        controller.setSerial(serial);

    SysexAssembler assembler;
    while (!input.atEnd()) {
        const QByteArray event = input.bytes(input.byte());
        for (const QByteArray& message : assembler.feed(event)) {
            Fuzz::check(isWholeSysex(message), "the assembler completes whole SysEx messages only");
            Fuzz::check(message.size() <= SysexAssembler::maxLength,
                        "no message is longer than the assembler keeps");
            checkReaction(controller, message);
        }
    }
    return 0;
}
