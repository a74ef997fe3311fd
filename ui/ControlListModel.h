#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QVector>

class DataManagement;

/// The controls of one kind in the chosen bank, for the scene's editors: one row per control
/// (a pad, a knob, a fader with its three buttons, a transport button, or the one row of the
/// parameter pane), one role per setting, named by the value-type key `DataMgt`'s getter gives
/// it ("padData", "bqmLsbMax", "clipperAtData1", "wbCh", "seqTempo").
///
/// Reads and writes go through DataManagement, so the undo history, the unsaved marker and the
/// table of settings see every edit exactly as they see the scene's direct calls. The model
/// follows DataManagement's change observer: one field written is one dataChanged of its row
/// and role; a whole-image load, an undo or a batch is one dataChanged over all rows. Choosing
/// another bank is also one dataChanged over all rows: the editors stay, their values change.
class ControlListModel : public QAbstractListModel
{
    Q_OBJECT
    /// The bank shown, 0 to bankCount - 1.
    Q_PROPERTY(int bank READ bank WRITE setBank NOTIFY bankChanged)
    Q_PROPERTY(int bankCount READ bankCount CONSTANT)
public:
    enum class Kind
    {
        Pads,
        Knobs,
        Faders,
        Transport,
        Parameters
    };

    /// The first role of the settings; `controlIndex` (the index across all banks that
    /// DataMgt takes) comes before it.
    static constexpr int ControlIndexRole = Qt::UserRole + 1;
    static constexpr int FirstSettingRole = Qt::UserRole + 2;

    ControlListModel(Kind kind, DataManagement& data, QObject* parent = nullptr);
    ~ControlListModel() override;

    int bank() const { return m_bank; }
    void setBank(int bank);
    int bankCount() const;

    /// The role of a setting's name ("padCh"); -1 when the model has none of that name.
    Q_INVOKABLE int roleOf(const QString& name) const;
    /// The value of one setting of one row, for the scene's scripts and tests.
    Q_INVOKABLE QVariant value(int row, const QString& name) const;
    /// Writes one setting of one row; false when the model has no writable setting of that
    /// name or the value lies outside the setting's range.
    Q_INVOKABLE bool setValue(int row, const QString& name, const QVariant& value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void bankChanged(int bank);

private:
    struct Field
    {
        /// The role's name: the getter's key.
        const char* name;
        /// What the setter takes; null for a setting that is read only here.
        const char* writeKey;
        /// What else the change observer may name the field by (the velocity keys of
        /// setCurveInten).
        const char* alias;
    };

    static const QVector<Field>& fieldsOf(Kind kind);
    int perBank() const;
    int controlIndexOf(int row) const;
    QVariantMap readControl(int controlIndex) const;
    void reloadAll();
    void onImageChanged(const QString& fieldKey);
    QVector<int> rolesNamedBy(const QString& key) const;

    Kind m_kind;
    DataManagement& m_data;
    int m_bank = 0;
    QVector<QVariantMap> m_rows;
};
