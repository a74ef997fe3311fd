/*
 * Asks for file names with QFileDialog's static functions, which return only after the user has
 * finished, and reports failures in a message box that does not wait. Both error methods prepare
 * their texts and leave the box to showFailure(). A cancelled file dialog yields an empty string,
 * which callers must tell from a path.
 */
#include "app/WidgetPresetDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

WidgetPresetDialogs::WidgetPresetDialogs(QWidget* owner) : m_owner(owner) {}

QString WidgetPresetDialogs::askSaveFileName()
{
    // The texts belong to the main window's translation context, where the scene's file
    // commands live.
    return QFileDialog::getSaveFileName(
        m_owner, QCoreApplication::translate("MainWindow", "Save File"), QString(),
        QCoreApplication::translate("MainWindow", "stm (*.stm)"));
}

// Qt splits the filter string at each double semicolon, and the patterns in parentheses select the
// files.
QString WidgetPresetDialogs::openFilter()
{
    // Both forms first, as quintrel-cli's export writes them; the file's contents, not its
    // name, decide how it is read.
    return QStringList{QCoreApplication::translate("MainWindow", "Presets (*.stm *.json)"),
                       QCoreApplication::translate("MainWindow", "stm (*.stm)"),
                       QCoreApplication::translate("MainWindow", "JSON (*.json)"),
                       QCoreApplication::translate("MainWindow", "All files (*)")}
        .join(QStringLiteral(";;"));
}

QString WidgetPresetDialogs::askOpenFileName()
{
    return QFileDialog::getOpenFileName(m_owner, QString(), QString(), openFilter());
}

void WidgetPresetDialogs::showSaveError(const QString& path, const QString& reason)
{
    // The path is filled in after the translation, because the lookup needs the literal text with
    // its %1 placeholder.
    showFailure(QCoreApplication::translate("MainWindow", "Save File"),
                QCoreApplication::translate("MainWindow", "The preset could not be saved to %1.")
                    .arg(QDir::toNativeSeparators(path)),
                reason);
}

void WidgetPresetDialogs::showOpenError(const QString& path, const QString& reason)
{
    showFailure(QCoreApplication::translate("MainWindow", "Open File"),
                QCoreApplication::translate("MainWindow", "The preset %1 could not be opened.")
                    .arg(QDir::toNativeSeparators(path)),
                reason);
}

void WidgetPresetDialogs::showFailure(const QString& title, const QString& text,
                                      const QString& reason)
{
    // The box must outlive this method, since open() returns while it is still showing; it is
    // therefore on the heap and deletes itself on closing. If the owner window is already gone,
    // m_owner is null and the box has no parent.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, m_owner);
    box->setInformativeText(reason);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
