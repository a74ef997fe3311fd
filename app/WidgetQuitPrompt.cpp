/*
 * Builds a message box with three choices, shows it without waiting, and passes the user's answer
 * to the callback once the box finishes.
 */
#include "app/WidgetQuitPrompt.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

void WidgetQuitPrompt::ask(std::function<void(Answer)> answered)
{
    auto* box = new QMessageBox(
        QMessageBox::Question, QCoreApplication::translate("MainWindow", "Unsaved Changes"),
        QCoreApplication::translate("MainWindow",
                                    "The configuration has changes that were neither saved "
                                    "to a preset nor sent to the controller."),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_owner);
    box->setObjectName(QStringLiteral("quitPrompt"));
    box->setInformativeText(
        QCoreApplication::translate("MainWindow", "Save them as a preset before quitting?"));
    // Only the labels change: each button keeps its standard identity, which the handler below
    // relies on to recognise the choice.
    box->button(QMessageBox::Save)
        ->setText(QCoreApplication::translate("MainWindow", "Save As Preset"));
    box->button(QMessageBox::Discard)
        ->setText(QCoreApplication::translate("MainWindow", "Quit Without Saving"));
    box->button(QMessageBox::Cancel)->setText(QCoreApplication::translate("MainWindow", "Cancel"));
    box->setDefaultButton(QMessageBox::Save);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is captured by copy because ask() has returned by the time it runs. Whatever
    // ends the box other than Save or Discard, such as the Escape key, is answered as Cancel, so
    // the callback still gets an answer.
    QObject::connect(box, &QMessageBox::finished, box, [box, answered](int) {
        const QMessageBox::StandardButton button = box->standardButton(box->clickedButton());
        if (button == QMessageBox::Save)
            answered(Answer::Save);
        else if (button == QMessageBox::Discard)
            answered(Answer::Discard);
        else
            answered(Answer::Cancel);
    });
    box->open();
}
