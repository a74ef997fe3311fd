// The store the function page copies a group's field values through: each value reached by
// name from the scene, with its own getter and setter, starting empty.

#include "ui/FunctionProperty.h"

#include <QMetaProperty>
#include <QtTest>

namespace {

// The values in the order of the groups' boxes, with a value of the right kind for each.
const QList<QPair<QByteArray, QVariant>> kValues = {{"knobs_cc_start", QStringLiteral("36")},
                                                    {"knobs_note_ad", true},
                                                    {"knobs_cc_min", QStringLiteral("1")},
                                                    {"knobs_cc_max", QStringLiteral("126")},
                                                    {"knobs_cc_ch", 9},
                                                    {"knobs_chn2_lsbmin", QStringLiteral("2")},
                                                    {"knobs_chn2_lsbmax", QStringLiteral("125")},
                                                    {"knobs_chn2_msbmin", QStringLiteral("3")},
                                                    {"knobs_chn2_msbmax", QStringLiteral("124")},
                                                    {"knobs_chn2_ch", 15},
                                                    {"clipper_cc_start", QStringLiteral("20")},
                                                    {"clipper_note_ad", true},
                                                    {"clipper_cc_min", QStringLiteral("4")},
                                                    {"clipper_cc_max", QStringLiteral("123")},
                                                    {"clipper_cc_ch", 3},
                                                    {"clipper_chn1_min", QStringLiteral("5")},
                                                    {"clipper_chn1_max", QStringLiteral("122")},
                                                    {"clipper_chn1_ch", 4},
                                                    {"clipper_chn2_lsbmin", QStringLiteral("6")},
                                                    {"clipper_chn2_lsbmax", QStringLiteral("121")},
                                                    {"clipper_chn2_msbmin", QStringLiteral("7")},
                                                    {"clipper_chn2_msbmax", QStringLiteral("120")},
                                                    {"clipper_chn2_ch", 5},
                                                    {"pads_note_note", QStringLiteral("48")},
                                                    {"pads_note_ad", true},
                                                    {"pads_note_ch", 6},
                                                    {"pads_cc_note", QStringLiteral("64")},
                                                    {"pads_cc_ad", true},
                                                    {"pads_cc_type", true},
                                                    {"pads_cc_ch", 7},
                                                    {"pads_pc_note", QStringLiteral("10")},
                                                    {"pads_pc_ad", true},
                                                    {"pads_pc_ch", 8},
                                                    {"pads_color_r", QStringLiteral("94")},
                                                    {"pads_color_g", QStringLiteral("23")},
                                                    {"pads_color_b", QStringLiteral("206")},
                                                    {"luminance", 0.42}};

// Reads a value through its invokable getter, found by signature: for "luminance" that is
// "get_luminance()". A getter that takes arguments or is not known to the meta-object is not
// found.
QVariant callGetter(QObject* object, const QByteArray& name)
{
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfMethod("get_" + name + "()");
    // A text that no entry of kValues holds stands in the result, so a missing getter shows up in
    // the failed comparison and no invalid method is invoked.
    if (index < 0)
        return QStringLiteral("<no getter>");
    const QMetaMethod getter = meta->method(index);
    // The variant is built with the getter's return type first, because invoke writes the result
    // straight into its storage. Without storage of the right type there would be nowhere to put
    // the value.
    QVariant result(QMetaType::Type(getter.returnType()), nullptr);
    getter.invoke(object, QGenericReturnArgument(getter.typeName(), result.data()));
    return result;
}

// Returns false when no setter matches the name and the type of the value. The type comes from the
// variant itself, so 0.42 asks for a setter that takes a double, and "36" for one that takes a
// QString.
bool callSetter(QObject* object, const QByteArray& name, const QVariant& value)
{
    // As the scene calls it: by name, the argument converted to the setter's type.
    return QMetaObject::invokeMethod(object, "set_" + name,
                                     QGenericArgument(value.typeName(), value.constData()));
}

} // namespace

// The order test looks at the declared properties as a list; the data-driven test takes them one
// at a time. Both are driven by kValues, so a new property needs an entry there, at its declared
// place.
class tst_FunctionProperty : public QObject
{
    Q_OBJECT
private slots:
    void valuesInTheGroupsOrder();
    void eachValueStartsEmptyAndKeepsWhatIsSet_data();
    void eachValueStartsEmptyAndKeepsWhatIsSet();
};

// The meta-object lists properties in the order of their declaration, so this pins that order, and
// a missing, extra or renamed property also fails.
void tst_FunctionProperty::valuesInTheGroupsOrder()
{
    FunctionProperty store;
    const QMetaObject* meta = store.metaObject();
    QList<QByteArray> names;
    // Starting at propertyOffset leaves out inherited properties such as QObject's objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << meta->property(i).name();
    QList<QByteArray> expected;
    for (const auto& value : kValues)
        expected << value.first;
    QCOMPARE(names, expected);
}

// One row per value, named after it. The samples all differ from the empty value of their type
// (true, a number above zero, a text with digits), so a setter that does nothing cannot pass.
void tst_FunctionProperty::eachValueStartsEmptyAndKeepsWhatIsSet_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    for (const auto& value : kValues)
        QTest::newRow(value.first.constData()) << value.first << value.second;
}

// Each value has its own storage: setting one leaves every other at its start.
void tst_FunctionProperty::eachValueStartsEmptyAndKeepsWhatIsSet()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    // A fresh store for each row, so no value set by an earlier row can hide a wrong start.
    FunctionProperty store;
    // A variant made from a type and a null pointer holds that type's default: an empty string,
    // false, 0 or 0.0.
    QVariant empty(value.userType(), nullptr);
    // The start is checked before the setter runs, since afterwards it could no longer be seen.
    QCOMPARE(callGetter(&store, name), empty);
    QVERIFY(callSetter(&store, name, value));
    QCOMPARE(callGetter(&store, name), value);
    // The property system is a second way to the same value, and it must agree with the getter.
    QCOMPARE(store.property(name.constData()), value);
    // Two names sharing one member would pass the checks above. With 37 entries, each row sets one
    // and finds the other 36 still at their defaults.
    for (const auto& other : kValues) {
        if (other.first != name)
            QCOMPARE(callGetter(&store, other.first), QVariant(other.second.userType(), nullptr));
    }
}

// The store needs no window, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(tst_FunctionProperty)
#include "tst_FunctionProperty.moc"
