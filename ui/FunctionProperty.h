/*
 * Acts as a clipboard between the scene and itself: a copy writes the fields of a group through
 * the setters or properties, and a paste reads them back later. The fields are independent, so
 * they can be written in whatever order suits the scene, and no setter touches a second field.
 * Nothing is cleared between copies, so a field that a copy doesn't write keeps its earlier value
 * and a later paste can still read it. The properties have no NOTIFY signal, so a QML binding to
 * one isn't told when it changes; read the value at the moment of the paste.
 */
#pragma once

#include <QObject>
#include <QString>

/// The field values of one group of the function page, kept between a copy from one group
/// and the paste into another. Every value is a property with a get_ and a set_ operation
/// that the scene calls; a setter stores its argument and nothing else. Texts start empty,
/// numbers at 0 and flags false. Channels are combo-box entry indexes (channel - 1); the
/// "ad" flags are true for descending order, pads_cc_type is true for toggle ("TC").
class FunctionProperty : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString knobs_cc_start READ get_knobs_cc_start WRITE set_knobs_cc_start)
    Q_PROPERTY(bool knobs_note_ad READ get_knobs_note_ad WRITE set_knobs_note_ad)
    Q_PROPERTY(QString knobs_cc_min READ get_knobs_cc_min WRITE set_knobs_cc_min)
    Q_PROPERTY(QString knobs_cc_max READ get_knobs_cc_max WRITE set_knobs_cc_max)
    Q_PROPERTY(int knobs_cc_ch READ get_knobs_cc_ch WRITE set_knobs_cc_ch)
    Q_PROPERTY(QString knobs_chn2_lsbmin READ get_knobs_chn2_lsbmin WRITE set_knobs_chn2_lsbmin)
    Q_PROPERTY(QString knobs_chn2_lsbmax READ get_knobs_chn2_lsbmax WRITE set_knobs_chn2_lsbmax)
    Q_PROPERTY(QString knobs_chn2_msbmin READ get_knobs_chn2_msbmin WRITE set_knobs_chn2_msbmin)
    Q_PROPERTY(QString knobs_chn2_msbmax READ get_knobs_chn2_msbmax WRITE set_knobs_chn2_msbmax)
    Q_PROPERTY(int knobs_chn2_ch READ get_knobs_chn2_ch WRITE set_knobs_chn2_ch)
    Q_PROPERTY(QString clipper_cc_start READ get_clipper_cc_start WRITE set_clipper_cc_start)
    Q_PROPERTY(bool clipper_note_ad READ get_clipper_note_ad WRITE set_clipper_note_ad)
    Q_PROPERTY(QString clipper_cc_min READ get_clipper_cc_min WRITE set_clipper_cc_min)
    Q_PROPERTY(QString clipper_cc_max READ get_clipper_cc_max WRITE set_clipper_cc_max)
    Q_PROPERTY(int clipper_cc_ch READ get_clipper_cc_ch WRITE set_clipper_cc_ch)
    Q_PROPERTY(QString clipper_chn1_min READ get_clipper_chn1_min WRITE set_clipper_chn1_min)
    Q_PROPERTY(QString clipper_chn1_max READ get_clipper_chn1_max WRITE set_clipper_chn1_max)
    Q_PROPERTY(int clipper_chn1_ch READ get_clipper_chn1_ch WRITE set_clipper_chn1_ch)
    Q_PROPERTY(
        QString clipper_chn2_lsbmin READ get_clipper_chn2_lsbmin WRITE set_clipper_chn2_lsbmin)
    Q_PROPERTY(
        QString clipper_chn2_lsbmax READ get_clipper_chn2_lsbmax WRITE set_clipper_chn2_lsbmax)
    Q_PROPERTY(
        QString clipper_chn2_msbmin READ get_clipper_chn2_msbmin WRITE set_clipper_chn2_msbmin)
    Q_PROPERTY(
        QString clipper_chn2_msbmax READ get_clipper_chn2_msbmax WRITE set_clipper_chn2_msbmax)
    Q_PROPERTY(int clipper_chn2_ch READ get_clipper_chn2_ch WRITE set_clipper_chn2_ch)
    Q_PROPERTY(QString pads_note_note READ get_pads_note_note WRITE set_pads_note_note)
    Q_PROPERTY(bool pads_note_ad READ get_pads_note_ad WRITE set_pads_note_ad)
    Q_PROPERTY(int pads_note_ch READ get_pads_note_ch WRITE set_pads_note_ch)
    Q_PROPERTY(QString pads_cc_note READ get_pads_cc_note WRITE set_pads_cc_note)
    Q_PROPERTY(bool pads_cc_ad READ get_pads_cc_ad WRITE set_pads_cc_ad)
    Q_PROPERTY(bool pads_cc_type READ get_pads_cc_type WRITE set_pads_cc_type)
    Q_PROPERTY(int pads_cc_ch READ get_pads_cc_ch WRITE set_pads_cc_ch)
    Q_PROPERTY(QString pads_pc_note READ get_pads_pc_note WRITE set_pads_pc_note)
    Q_PROPERTY(bool pads_pc_ad READ get_pads_pc_ad WRITE set_pads_pc_ad)
    Q_PROPERTY(int pads_pc_ch READ get_pads_pc_ch WRITE set_pads_pc_ch)
    Q_PROPERTY(QString pads_color_r READ get_pads_color_r WRITE set_pads_color_r)
    Q_PROPERTY(QString pads_color_g READ get_pads_color_g WRITE set_pads_color_g)
    Q_PROPERTY(QString pads_color_b READ get_pads_color_b WRITE set_pads_color_b)
    Q_PROPERTY(double luminance READ get_luminance WRITE set_luminance)

public:
    // A QObject can't be copied, so the values move field by field through the accessors and not
    // by copying the object.
    explicit FunctionProperty(QObject* parent = nullptr);

    // The accessors are invokable as well as serving the properties, so the scene can call
    // get_knobs_cc_start() or read knobs_cc_start with the same result. The names are repeated in
    // the Q_PROPERTY lines, so a rename has to be made in both places.
    Q_INVOKABLE QString get_knobs_cc_start() const { return m_knobs_cc_start; }
    // Texts are kept as typed, with no parsing or trimming: "007" comes back as "007", and an
    // empty field comes back empty, not as "0".
    Q_INVOKABLE void set_knobs_cc_start(QString value) { m_knobs_cc_start = value; }
    Q_INVOKABLE bool get_knobs_note_ad() const { return m_knobs_note_ad; }
    // False means ascending order, which is also the starting value, so the flag alone can't tell
    // whether a copy has been made.
    Q_INVOKABLE void set_knobs_note_ad(bool value) { m_knobs_note_ad = value; }
    Q_INVOKABLE QString get_knobs_cc_min() const { return m_knobs_cc_min; }
    // A minimum is not compared with its maximum, here or in the other pairs, so a reversed pair
    // is stored as it is.
    Q_INVOKABLE void set_knobs_cc_min(QString value) { m_knobs_cc_min = value; }
    Q_INVOKABLE QString get_knobs_cc_max() const { return m_knobs_cc_max; }
    Q_INVOKABLE void set_knobs_cc_max(QString value) { m_knobs_cc_max = value; }
    Q_INVOKABLE int get_knobs_cc_ch() const { return m_knobs_cc_ch; }
    // Takes the entry index, so channel 10 is stored as 9. The number isn't clamped, and the -1
    // that a combo box has without a selection would be kept too.
    Q_INVOKABLE void set_knobs_cc_ch(int value) { m_knobs_cc_ch = value; }
    // The chn2 fields hold four separate bounds and a channel. They have no start value and no
    // order flag, unlike the cc fields above.
    Q_INVOKABLE QString get_knobs_chn2_lsbmin() const { return m_knobs_chn2_lsbmin; }
    Q_INVOKABLE void set_knobs_chn2_lsbmin(QString value) { m_knobs_chn2_lsbmin = value; }
    Q_INVOKABLE QString get_knobs_chn2_lsbmax() const { return m_knobs_chn2_lsbmax; }
    Q_INVOKABLE void set_knobs_chn2_lsbmax(QString value) { m_knobs_chn2_lsbmax = value; }
    Q_INVOKABLE QString get_knobs_chn2_msbmin() const { return m_knobs_chn2_msbmin; }
    Q_INVOKABLE void set_knobs_chn2_msbmin(QString value) { m_knobs_chn2_msbmin = value; }
    Q_INVOKABLE QString get_knobs_chn2_msbmax() const { return m_knobs_chn2_msbmax; }
    Q_INVOKABLE void set_knobs_chn2_msbmax(QString value) { m_knobs_chn2_msbmax = value; }
    Q_INVOKABLE int get_knobs_chn2_ch() const { return m_knobs_chn2_ch; }
    Q_INVOKABLE void set_knobs_chn2_ch(int value) { m_knobs_chn2_ch = value; }
    // The clipper fields are stored apart from the knobs fields even where the names match, so
    // copying one kind leaves the values of the other in place.
    Q_INVOKABLE QString get_clipper_cc_start() const { return m_clipper_cc_start; }
    Q_INVOKABLE void set_clipper_cc_start(QString value) { m_clipper_cc_start = value; }
    Q_INVOKABLE bool get_clipper_note_ad() const { return m_clipper_note_ad; }
    Q_INVOKABLE void set_clipper_note_ad(bool value) { m_clipper_note_ad = value; }
    Q_INVOKABLE QString get_clipper_cc_min() const { return m_clipper_cc_min; }
    Q_INVOKABLE void set_clipper_cc_min(QString value) { m_clipper_cc_min = value; }
    Q_INVOKABLE QString get_clipper_cc_max() const { return m_clipper_cc_max; }
    Q_INVOKABLE void set_clipper_cc_max(QString value) { m_clipper_cc_max = value; }
    Q_INVOKABLE int get_clipper_cc_ch() const { return m_clipper_cc_ch; }
    Q_INVOKABLE void set_clipper_cc_ch(int value) { m_clipper_cc_ch = value; }
    // The chn1 fields exist for the clipper only, with one pair of bounds where chn2 has two.
    Q_INVOKABLE QString get_clipper_chn1_min() const { return m_clipper_chn1_min; }
    Q_INVOKABLE void set_clipper_chn1_min(QString value) { m_clipper_chn1_min = value; }
    Q_INVOKABLE QString get_clipper_chn1_max() const { return m_clipper_chn1_max; }
    Q_INVOKABLE void set_clipper_chn1_max(QString value) { m_clipper_chn1_max = value; }
    Q_INVOKABLE int get_clipper_chn1_ch() const { return m_clipper_chn1_ch; }
    Q_INVOKABLE void set_clipper_chn1_ch(int value) { m_clipper_chn1_ch = value; }
    // The same four bounds and channel as the knobs have for chn2, in members of their own.
    Q_INVOKABLE QString get_clipper_chn2_lsbmin() const { return m_clipper_chn2_lsbmin; }
    Q_INVOKABLE void set_clipper_chn2_lsbmin(QString value) { m_clipper_chn2_lsbmin = value; }
    Q_INVOKABLE QString get_clipper_chn2_lsbmax() const { return m_clipper_chn2_lsbmax; }
    Q_INVOKABLE void set_clipper_chn2_lsbmax(QString value) { m_clipper_chn2_lsbmax = value; }
    Q_INVOKABLE QString get_clipper_chn2_msbmin() const { return m_clipper_chn2_msbmin; }
    Q_INVOKABLE void set_clipper_chn2_msbmin(QString value) { m_clipper_chn2_msbmin = value; }
    Q_INVOKABLE QString get_clipper_chn2_msbmax() const { return m_clipper_chn2_msbmax; }
    Q_INVOKABLE void set_clipper_chn2_msbmax(QString value) { m_clipper_chn2_msbmax = value; }
    Q_INVOKABLE int get_clipper_chn2_ch() const { return m_clipper_chn2_ch; }
    Q_INVOKABLE void set_clipper_chn2_ch(int value) { m_clipper_chn2_ch = value; }
    // The pads keep three sets side by side, note, cc and pc, each with its own text, order flag
    // and channel. Writing one set doesn't change the other two.
    Q_INVOKABLE QString get_pads_note_note() const { return m_pads_note_note; }
    Q_INVOKABLE void set_pads_note_note(QString value) { m_pads_note_note = value; }
    Q_INVOKABLE bool get_pads_note_ad() const { return m_pads_note_ad; }
    Q_INVOKABLE void set_pads_note_ad(bool value) { m_pads_note_ad = value; }
    Q_INVOKABLE int get_pads_note_ch() const { return m_pads_note_ch; }
    Q_INVOKABLE void set_pads_note_ch(int value) { m_pads_note_ch = value; }
    Q_INVOKABLE QString get_pads_cc_note() const { return m_pads_cc_note; }
    Q_INVOKABLE void set_pads_cc_note(QString value) { m_pads_cc_note = value; }
    Q_INVOKABLE bool get_pads_cc_ad() const { return m_pads_cc_ad; }
    Q_INVOKABLE void set_pads_cc_ad(bool value) { m_pads_cc_ad = value; }
    Q_INVOKABLE bool get_pads_cc_type() const { return m_pads_cc_type; }
    // Only the cc set carries this extra flag. It starts false, which stands for the choice other
    // than toggle.
    Q_INVOKABLE void set_pads_cc_type(bool value) { m_pads_cc_type = value; }
    Q_INVOKABLE int get_pads_cc_ch() const { return m_pads_cc_ch; }
    Q_INVOKABLE void set_pads_cc_ch(int value) { m_pads_cc_ch = value; }
    Q_INVOKABLE QString get_pads_pc_note() const { return m_pads_pc_note; }
    Q_INVOKABLE void set_pads_pc_note(QString value) { m_pads_pc_note = value; }
    Q_INVOKABLE bool get_pads_pc_ad() const { return m_pads_pc_ad; }
    Q_INVOKABLE void set_pads_pc_ad(bool value) { m_pads_pc_ad = value; }
    // As with the other channels, the starting 0 is the first entry, channel 1, and not a sign
    // that nothing was chosen.
    Q_INVOKABLE int get_pads_pc_ch() const { return m_pads_pc_ch; }
    Q_INVOKABLE void set_pads_pc_ch(int value) { m_pads_pc_ch = value; }
    // The colour is held as three texts, one per channel, and they aren't checked to be numbers or
    // in range. A paste that needs numbers has to convert them itself.
    Q_INVOKABLE QString get_pads_color_r() const { return m_pads_color_r; }
    Q_INVOKABLE void set_pads_color_r(QString value) { m_pads_color_r = value; }
    Q_INVOKABLE QString get_pads_color_g() const { return m_pads_color_g; }
    Q_INVOKABLE void set_pads_color_g(QString value) { m_pads_color_g = value; }
    Q_INVOKABLE QString get_pads_color_b() const { return m_pads_color_b; }
    Q_INVOKABLE void set_pads_color_b(QString value) { m_pads_color_b = value; }
    Q_INVOKABLE double get_luminance() const { return m_luminance; }
    // The one fractional value of the class. It is stored without rounding or limits, so the range
    // is up to the caller.
    Q_INVOKABLE void set_luminance(double value) { m_luminance = value; }

private:
    // A QString is empty from its own constructor, so the texts need no initialiser.
    QString m_knobs_cc_start;
    // Flags and numbers do need their initialisers: without them a paste before the first copy
    // would read indeterminate values.
    bool m_knobs_note_ad{false};
    QString m_knobs_cc_min;
    QString m_knobs_cc_max;
    // An entry index like the other _ch members, so code that needs the channel number must add 1.
    int m_knobs_cc_ch{0};
    QString m_knobs_chn2_lsbmin;
    QString m_knobs_chn2_lsbmax;
    QString m_knobs_chn2_msbmin;
    QString m_knobs_chn2_msbmax;
    int m_knobs_chn2_ch{0};
    QString m_clipper_cc_start;
    bool m_clipper_note_ad{false};
    QString m_clipper_cc_min;
    QString m_clipper_cc_max;
    int m_clipper_cc_ch{0};
    QString m_clipper_chn1_min;
    QString m_clipper_chn1_max;
    int m_clipper_chn1_ch{0};
    QString m_clipper_chn2_lsbmin;
    QString m_clipper_chn2_lsbmax;
    QString m_clipper_chn2_msbmin;
    QString m_clipper_chn2_msbmax;
    int m_clipper_chn2_ch{0};
    // A new field needs a member here, a getter and setter pair above and a Q_PROPERTY line;
    // without the last, the scene could call the pair but not use the name as a property.
    QString m_pads_note_note;
    bool m_pads_note_ad{false};
    int m_pads_note_ch{0};
    QString m_pads_cc_note;
    bool m_pads_cc_ad{false};
    bool m_pads_cc_type{false};
    int m_pads_cc_ch{0};
    QString m_pads_pc_note;
    bool m_pads_pc_ad{false};
    int m_pads_pc_ch{0};
    QString m_pads_color_r;
    QString m_pads_color_g;
    QString m_pads_color_b;
    // Starts at 0.0, which can't be told apart from a copied value of 0.
    double m_luminance{0.0};
};
