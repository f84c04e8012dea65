/*
 * Puts modal Qt boxes and a file dialog over parent_ and hands back plain bool and std::string
 * results, so callers need no Qt types.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

bool QtDialogs::confirm(const std::string& title, const std::string& text) {
    // Just an explicit Yes gives true. No is the default button, so a stray Enter declines.
    return QMessageBox::question(parent_, QString::fromStdString(title),
                                 QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::message(const std::string& title, const std::string& text,
                        const std::string& detail) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    if (!detail.empty()) box.setInformativeText(QString::fromStdString(detail));
    box.exec();
}

std::optional<std::string> QtDialogs::choose_record_file() {
    // A typed name is allowed and need not exist; the dialog starts with a
    // blank name.
    QFileDialog dlg(parent_, QString(), QString(), RECORD_FILE_FILTER);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // An existing file's name comes back without a question here; the save mode would otherwise
    // ask before replacing it.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setDefaultSuffix("dvp");
    // With the suffix added the blank can come back as " .dvp", so the test below looks at the
    // trimmed base name.
    dlg.selectFile(" ");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    const QString name = dlg.selectedFiles().first();
    // The blank the dialog started with, accepted as it was.
    if (QFileInfo(name).completeBaseName().trimmed().isEmpty()) return std::nullopt;
    return name.toStdString();
}
