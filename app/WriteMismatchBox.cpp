/*
 * Keeps one message box at a time: the first mismatch builds it, a later one only swaps its text,
 * and once a closed box is deleted the QPointer turns null, so the next call builds a new one.
 */
#include "app/WriteMismatchBox.h"

#include "midi/WriteVerifier.h"

#include <QCoreApplication>
#include <QMessageBox>

WriteMismatchBox::~WriteMismatchBox()
{
    // Null when no box exists, because none was shown or Qt already deleted it; deleting null does
    // nothing.
    delete m_box;
}

void WriteMismatchBox::show(const QStringList& lines)
{
    if (!m_box) {
        m_box = new QMessageBox(
            QMessageBox::Warning,
            QCoreApplication::translate("WriteVerifier", "Configuration Not Stored"),
            QCoreApplication::translate("WriteVerifier",
                                        "The controller holds other values than were sent:"),
            QMessageBox::Ok, m_parent);
        m_box->setObjectName(QStringLiteral("writeMismatchBox"));
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setWindowModality(Qt::WindowModal);
    }
    m_box->setInformativeText(WriteVerifier::listing(lines));
    m_box->open();
}
