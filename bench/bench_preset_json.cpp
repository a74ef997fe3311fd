// The JSON form of a preset: how long the export, the import of a whole document and the
// refusal of a document that lacks a bank take, each the median of many rounds.
#include "BenchRounds.h"
#include "model/DataManagement.h"
#include "model/PresetJson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

const int s_rounds = 300;

template <typename Work> double medianMicroseconds(Work work)
{
    QVector<double> times;
    for (int round = 0; round < s_rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e3;
    }
    return Bench::median(times);
}

/// The document without one of its banks: refused, with one line saying so.
QByteArray withoutBank(const QByteArray& document)
{
    QJsonObject root = QJsonDocument::fromJson(document).object();
    root.remove(QStringLiteral("bank C"));
    return QJsonDocument(root).toJson();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DataManagement data;
    data.initDefaultData();
    const QByteArray image = data.imageData();
    QString error;
    const QByteArray document = PresetJson::toJson(image, &error);
    const QByteArray lacking = withoutBank(document);

    QByteArray read;
    QStringList errors;
    const double exportUs = medianMicroseconds([&] { PresetJson::toJson(image, &error); });
    const double importUs =
        medianMicroseconds([&] { PresetJson::fromJson(document, &read, &errors); });
    const double parseUs = medianMicroseconds([&] { QJsonDocument::fromJson(document); });
    const double refuseUs =
        medianMicroseconds([&] { PresetJson::fromJson(lacking, &read, &errors); });

    std::printf("preset JSON, default preset, %d-byte document, median of %d rounds\n",
                document.size(), s_rounds);
    std::printf("  export:  %8.1f us\n", exportUs);
    std::printf("  import:  %8.1f us (Qt's parse alone %.1f us)\n", importUs, parseUs);
    std::printf("  refusal: %8.1f us (a document without bank C)\n", refuseUs);
    return 0;
}
