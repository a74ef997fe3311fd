#include "model/ImageHistory.h"

#include <QTimer>
#include <QUndoCommand>

namespace {

bool sameState(const DataManagement::State& a, const DataManagement::State& b)
{
    return a.image == b.image && a.baseColors == b.baseColors;
}

} // namespace

/// One change of the image: the state before and after it.
class ImageStep : public QUndoCommand
{
public:
    ImageStep(ImageHistory& history, DataManagement::State before, DataManagement::State after,
              QString fieldKey, qint64 atMs, bool startsAfresh)
        : m_history(history), m_before(std::move(before)), m_after(std::move(after)),
          m_fieldKey(std::move(fieldKey)), m_atMs(atMs), m_startsAfresh(startsAfresh)
    {
    }

    int id() const override { return 1; }

    bool mergeWith(const QUndoCommand* command) override
    {
        const auto* next = static_cast<const ImageStep*>(command);
        if (next->m_startsAfresh || m_fieldKey.isEmpty() || next->m_fieldKey != m_fieldKey ||
            next->m_atMs - m_atMs > ImageHistory::kMergeWindowMs)
            return false;
        m_after = next->m_after;
        m_atMs = next->m_atMs;
        // Typed and taken back: the step changes nothing and leaves the stack.
        setObsolete(sameState(m_before, m_after));
        return true;
    }

    void undo() override { m_history.apply(m_before); }

    void redo() override
    {
        // The first redo is the push of a change that has already happened.
        if (m_pushed)
            m_history.apply(m_after);
        m_pushed = true;
    }

private:
    ImageHistory& m_history;
    DataManagement::State m_before;
    DataManagement::State m_after;
    QString m_fieldKey;
    qint64 m_atMs;
    bool m_startsAfresh;
    bool m_pushed = false;
};

ImageHistory::~ImageHistory()
{
    m_data.removeChangeObserver(this);
}

ImageHistory::ImageHistory(DataManagement& data, QObject* parent)
    : QObject(parent), m_data(data), m_recorded(data.state()), m_savedImage(data.imageData())
{
    m_stack.setUndoLimit(kStepLimit);
    m_clock.start();
    connect(&m_stack, &QUndoStack::indexChanged, this, &ImageHistory::stateChanged);
    m_data.addChangeObserver(this, [this](const QString& fieldKey) { onImageChanged(fieldKey); });
}

bool ImageHistory::isModified() const
{
    return m_data.imageData() != m_savedImage;
}

void ImageHistory::markSaved()
{
    flush();
    m_savedImage = m_data.imageData();
    emit stateChanged();
}

void ImageHistory::onImageChanged(const QString& fieldKey)
{
    // The pages write what they show back while they refresh after an undo; that is no edit.
    if (m_applying)
        return;
    if (!m_pending) {
        m_pending = true;
        m_pendingKey = fieldKey;
        QTimer::singleShot(0, this, &ImageHistory::flush);
    } else if (fieldKey != m_pendingKey) {
        m_pendingKey.clear();
    }
}

void ImageHistory::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    DataManagement::State now = m_data.state();
    if (sameState(now, m_recorded))
        return;
    m_stack.push(
        new ImageStep(*this, m_recorded, now, m_pendingKey, m_clock.elapsed(), m_mergeClosed));
    m_mergeClosed = false;
    m_recorded = std::move(now);
    emit stateChanged();
}

void ImageHistory::undo()
{
    flush();
    m_stack.undo();
}

void ImageHistory::redo()
{
    flush();
    m_stack.redo();
}

void ImageHistory::apply(const DataManagement::State& state)
{
    m_applying = true;
    m_data.restoreState(state);
    m_applying = false;
    m_pending = false;
    m_recorded = m_data.state();
    // An edit after an undo is a step of its own, never part of the one undone before it.
    m_mergeClosed = true;
    emit stateChanged();
}
