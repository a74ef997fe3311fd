/*
 * Computes each row on request from its number alone, storing no list, so the rows never change
 * and no change signals are needed.
 */
#include "ui/NoteDataModel.h"

namespace {

constexpr int kNoteCount = 128;

} // namespace

NoteDataModel::NoteDataModel(QObject* parent) : QAbstractListModel(parent) {}

QString NoteDataModel::noteName(int note)
{
    static const char* const pitchClasses[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                               "F#", "G",  "G#", "A",  "A#", "B"};
    // 61 gives index 1 and octave 61 / 12 - 1 = 4, so "C#4"; a negative remainder would index
    // before the table.
    return QLatin1String(pitchClasses[note % 12]) + QString::number(note / 12 - 1);
}

int NoteDataModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kNoteCount;
}

QVariant NoteDataModel::data(const QModelIndex& index, int role) const
{
    // Also keeps the row within rowCount(), so noteName() gets 0 to 127.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case KeyRole:
        return noteName(index.row());
    case ValueRole:
        return index.row();
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteDataModel::roleNames() const
{
    return {{KeyRole, "key"}, {ValueRole, "value"}};
}
