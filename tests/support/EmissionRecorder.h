#pragma once

#include <QMetaMethod>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>

// Qt's signal-spy hook (the one QtTest's -vs option uses); Qt 5.14 and later take a pointer.
struct QSignalSpyCallbackSet
{
    typedef void (*BeginCallback)(QObject* caller, int signalOrMethodIndex, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callback_set);

/// Records every emission of one signal while it lives, by objects of the signal's class,
/// those sent from a constructor included, which a QSignalSpy cannot see: it needs the
/// sender before the sender exists. Only signals with one QString argument or none.
/// One recorder at a time.
class EmissionRecorder
{
public:
    explicit EmissionRecorder(const QMetaMethod& signal)
        : m_class(signal.enclosingMetaObject()), m_signalIndex(signalIndexOf(signal)),
          m_hasTextArgument(signal.parameterCount() == 1 &&
                            signal.parameterType(0) == QMetaType::QString)
    {
        current() = this;
        static QSignalSpyCallbackSet callbacks = {&EmissionRecorder::onSignal, nullptr, nullptr,
                                                  nullptr};
        qt_register_signal_spy_callbacks(&callbacks);
    }
    ~EmissionRecorder()
    {
        qt_register_signal_spy_callbacks(nullptr);
        current() = nullptr;
    }
    EmissionRecorder(const EmissionRecorder&) = delete;
    EmissionRecorder& operator=(const EmissionRecorder&) = delete;

    /// The text argument of each emission so far (empty texts for a signal without one).
    QStringList arguments() const
    {
        QMutexLocker lock(&m_mutex);
        return m_arguments;
    }

private:
    // The hook numbers a class's signals after those of its base classes.
    static int signalIndexOf(const QMetaMethod& signal)
    {
        const QMetaObject* metaObject = signal.enclosingMetaObject();
        int index = 0;
        for (int i = 0; i < signal.methodIndex(); ++i) {
            if (metaObject->method(i).methodType() == QMetaMethod::Signal)
                ++index;
        }
        return index;
    }

    static void onSignal(QObject* caller, int signalIndex, void** argv)
    {
        EmissionRecorder* recorder = current();
        if (!recorder || signalIndex != recorder->m_signalIndex ||
            caller->metaObject() != recorder->m_class)
            return;
        QMutexLocker lock(&recorder->m_mutex);
        recorder->m_arguments << (recorder->m_hasTextArgument
                                      ? *static_cast<const QString*>(argv[1])
                                      : QString());
    }

    static EmissionRecorder*& current()
    {
        static EmissionRecorder* recorder = nullptr;
        return recorder;
    }

    const QMetaObject* m_class;
    int m_signalIndex;
    bool m_hasTextArgument;
    mutable QMutex m_mutex;
    QStringList m_arguments;
};
