#pragma once

#include <QAbstractListModel>

/// The 128 MIDI note numbers with their names, for the note picker of the pad editor: row v
/// has the role `key` (the name, "C-1" to "G9", sharps only) and the role `value` (v).
class NoteDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1,
        ValueRole
    };

    explicit NoteDataModel(QObject* parent = nullptr);

    /// Pitch class and octave of a note number: 60 is "C4", 69 is "A4".
    static QString noteName(int note);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};
