#pragma once

#include <QAccessibleInterface>
#include <QString>

/// The accessible side of the scene's window under a name a person understands. Qt Quick
/// names a window by its title, and the title stays what the single-instance lookup finds
/// ("kalvorDesk2widonw"); everything but the name is the one Qt Quick gives the window.
class NamedWindowAccessible : public QAccessibleInterface
{
public:
    /// Makes every QML Window that has the object name `objectName` read as `name`. Call once
    /// before the scene is loaded.
    static void install(const QString& objectName, const QString& name);

    NamedWindowAccessible(QAccessibleInterface* inner, const QString& name);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

private:
    // Owned by Qt's accessibility cache, as every interface it hands out.
    QAccessibleInterface* m_inner;
    QString m_name;
};
