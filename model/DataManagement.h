#pragma once

#include "model/SettingNames.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <functional>
#include <utility>
#include <vector>

/// The configuration image of the controller and every way to read and change it.
///
/// The scene reaches this object as `DataMgt`: it names a control by its index across all
/// banks and a field by its value-type key. Setters store the low 8 bits of the value
/// unchecked; getters read the bytes back as signed 8-bit numbers. Only the whole-image and
/// batch operations emit s_updateDate, once when they are done.
class DataManagement : public QObject
{
    Q_OBJECT
public:
    /// One pad's red, green and blue, each a signed 8-bit value.
    using Color = std::array<qint8, 3>;

    explicit DataManagement(QObject* parent = nullptr);

    /// The 1008 bytes of the configuration image.
    const QByteArray& imageData() const { return m_image; }

    /// Full-brightness colour of a pad (0 to 63): its colour scaled so that the largest
    /// channel is 127. Black has 127, 127, 127. Out of range gives 0, 0, 0.
    Color padBaseColor(int index) const;

    /// Scales a colour so that its largest channel becomes 127 (black counts as 1, 1, 1).
    static Color normalizeColor(qint8 red, qint8 green, qint8 blue);

    /// Replaces the image with a configuration reply: zeroes all 1008 bytes, copies the
    /// first length - 1 bytes (at most 1007; the reply's end byte is left out) and emits
    /// s_updateDate.
    void loadDeviceData(const char* data, int length);

    /// Replaces the image with a 1010-byte preset record: zeroes all 1008 bytes, copies
    /// record bytes 10 to 1009 to image bytes 7 to 1006 (bytes missing from a shorter
    /// record count as zero) and emits s_updateDate.
    void loadPresetData(QByteArray record);

    /// What an undo step keeps: the image and the full-brightness colours, which a dimmed
    /// colour alone cannot give back.
    struct State
    {
        QByteArray image;
        std::array<Color, 64> baseColors{};
    };
    State state() const { return State{m_image, m_padBaseColor}; }
    /// Puts back a state taken with state(), emits s_updateDate, so that every page shows it,
    /// and tells the change observers of a whole-image change.
    void restoreState(const State& state);

    /// Called after every change of the image, by whatever operation, with the key of the one
    /// field a single-control setter wrote ("pad/3/padData"); the key is empty for the
    /// whole-image and batch operations. A plain callback rather than a signal: the scene's
    /// interface of this class stays as it is. Each owner (the undo history, every list model
    /// of the scene) has at most one observer; they are called in the order they were added, so
    /// the history has recorded a change before a model shows it.
    using ChangeObserver = std::function<void(const QString& fieldKey)>;
    void addChangeObserver(const void* owner, ChangeObserver observer);
    void removeChangeObserver(const void* owner);

    /// The setting a value-type key names, as the single-control setters take it ("padData",
    /// "bqmLsbMax", "clipperAtData1", "wbData", "SeqTempo", "uniStreng"); its range is the same
    /// for every control of a kind, so no index is needed. Null for a key no setter takes.
    static const SettingNames::Setting* settingOf(const QString& valueType);

    /// Stores the controller's firmware version (major, minor, patch); at most three bytes
    /// are taken, missing ones become 0. Emits nothing.
    void setVerInfo(const char* data, int length);

signals:
    void s_updateDate();

public slots:
    void initDefaultData();
    QVariantMap getPadInfo(int index);
    void setPadInfo(int index, QString valueType, int value);
    void setPadInfo(int index, QString valueType, QString value);
    void setPadBatch(int bank, QString mode, bool isDes, QString valueType, int value);
    void setPadBatchColor(int bank, QString color);
    void setCurveInten(QString valueType, int value);
    QVariantMap getBQMInfo(int index);
    void setBQMInfo(int index, QString valueType, int value);
    void setBQMBatch(int bank, QString mode, bool isDes, QString valueType, int value);
    QVariantMap getClipperInfo(int index);
    void setClipperInfo(int index, QString valueType, int value);
    void setClipperBatch(int bank, QString mode, bool isDes, QString valueType, int value);
    void splitChar(char input, char& highNibble, char& lowNibble);
    uchar combineNibbles(char highNibble, char lowNibble);
    QVariantMap getWalkingBeltInfo(int index);
    void setWalkingBeltInfo(int index, QString valueType, int value);
    QVariantMap getWalkingSequencerInfo();
    void setWalkingSequencer(QString mode, int value);
    void setLum(int bank, float value);
    QVariantList getVerInfo();

private:
    /// Which single-control setter a batch fill falls back to for keys other than its own.
    enum class Control
    {
        Pad,
        Knob,
        Fader
    };

    void fillBank(Control control, int bank, int typeCode, bool isDes, const QString& valueType,
                  int value);
    void writeColor(int pad, const QString& colorText);
    void recomputeAllBaseColors();
    void recomputeBaseColor(int pad);
    int readSigned(int offset) const;
    int readTempo(int offset) const;
    void writeLow8(int offset, int value);
    void writeTempo(int offset, int value);
    void changed(const QString& fieldKey);

    QByteArray m_image;
    std::array<qint8, 3> m_verInfo{{1, 0, 0}};
    std::array<Color, 64> m_padBaseColor{};
    std::vector<std::pair<const void*, ChangeObserver>> m_changeObservers;
    bool m_inBatch = false;
};
