/*
 * Gives one Quick window a chosen accessible name by wrapping the interface that Qt makes for it.
 * install stores the two names and registers the factory, which Qt then asks when it needs an
 * interface. For the matching window the factory fetches Qt's own interface and wraps it; the
 * wrapper answers the name itself and passes the other calls on.
 */
#include "ui/NamedWindowAccessible.h"

#include <QQuickWindow>

namespace {

QString s_objectName;
QString s_name;
bool s_creatingInner = false;

// Asked first with the object's own class name; Qt Quick's factory answers only for
// "QQuickWindow", later in the chain. Asking Qt for the window's interface from here gives
// Qt Quick's own, which the wrapper then carries.
QAccessibleInterface* namedWindowFactory(const QString& className, QObject* object)
{
    // While the inner query runs, this factory is asked again for the same object; declining then
    // lets Qt's own factory answer and prevents endless recursion.
    if (s_creatingInner || !object || className != object->metaObject()->className())
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    // Other Quick windows are left to the factories further on.
    if (!window || window->objectName() != s_objectName)
        return nullptr;
    s_creatingInner = true;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    s_creatingInner = false;
    return inner ? new NamedWindowAccessible(inner, s_name) : nullptr;
}

} // namespace

void NamedWindowAccessible::install(const QString& objectName, const QString& name)
{
    // The names are set before the factory is registered, so it can't run without them. A later
    // call affects new wrappers only, as each keeps its own copy.
    s_objectName = objectName;
    s_name = name;
    QAccessible::installFactory(namedWindowFactory);
}

NamedWindowAccessible::NamedWindowAccessible(QAccessibleInterface* inner, const QString& name)
    : m_inner(inner), m_name(name)
{
}

bool NamedWindowAccessible::isValid() const
{
    return m_inner->isValid();
}
QObject* NamedWindowAccessible::object() const
{
    return m_inner->object();
}
QWindow* NamedWindowAccessible::window() const
{
    return m_inner->window();
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
NamedWindowAccessible::relations(QAccessible::Relation match) const
{
    return m_inner->relations(match);
}

QAccessibleInterface* NamedWindowAccessible::focusChild() const
{
    return m_inner->focusChild();
}

QAccessibleInterface* NamedWindowAccessible::childAt(int x, int y) const
{
    return m_inner->childAt(x, y);
}

QAccessibleInterface* NamedWindowAccessible::parent() const
{
    return m_inner->parent();
}
QAccessibleInterface* NamedWindowAccessible::child(int index) const
{
    return m_inner->child(index);
}
int NamedWindowAccessible::childCount() const
{
    return m_inner->childCount();
}

int NamedWindowAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_inner->indexOfChild(child);
}

QString NamedWindowAccessible::text(QAccessible::Text t) const
{
    // Only Name is replaced; a description, for instance, still comes from the inner interface.
    return t == QAccessible::Name ? m_name : m_inner->text(t);
}

void NamedWindowAccessible::setText(QAccessible::Text t, const QString& text)
{
    m_inner->setText(t, text);
}

QRect NamedWindowAccessible::rect() const
{
    return m_inner->rect();
}
QAccessible::Role NamedWindowAccessible::role() const
{
    return m_inner->role();
}
QAccessible::State NamedWindowAccessible::state() const
{
    return m_inner->state();
}

void* NamedWindowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result belongs to the inner interface, so calls made through it bypass this wrapper.
    return m_inner->interface_cast(type);
}
