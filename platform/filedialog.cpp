#include "platform/filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>

#include <utility>

namespace platform {

namespace {

FileDialogHandler g_handler;

std::optional<QString> Show(QWidget* owner, const FileDialogRequest& request, bool save)
{
    QFileDialog dialog(owner, request.title, request.directory, request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog adds it itself, so that it asks before overwriting the file really written.
    if (save && !request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.maxSize.isEmpty()) {
        // Qt's own dialog, so that the limit holds; a desktop's native one sizes itself.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (dialog.minimumSizeHint().width() > request.maxSize.width()) {
            // Too narrow for the places beside the files: the folder box above them is enough.
            if (auto* sidebar = dialog.findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->hide();
        }
        if (QLayout* layout = dialog.layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
        dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(request.maxSize));
        dialog.setMaximumSize(request.maxSize);
        dialog.resize(dialog.sizeHint().boundedTo(request.maxSize));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front();
}

std::optional<QString> Ask(QWidget* owner, const FileDialogRequest& request, bool save)
{
    std::optional<QString> chosen;
    if (g_handler)
        chosen = g_handler(request, save);
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        chosen = Show(owner, request, save);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    return save ? WithDefaultSuffix(*chosen, request.defaultSuffix) : *chosen;
}

} // namespace

std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogRequest& request)
{
    return Ask(owner, request, false);
}

std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogRequest& request)
{
    return Ask(owner, request, true);
}

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    if (suffix.isEmpty() || path.isEmpty()) return path;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) return path; // a folder, not a file name
    if (name.endsWith(QLatin1Char('.'))) return path + suffix;
    // The dots that start a hidden file's name are no extension.
    qsizetype start = 0;
    while (start < name.size() && name[start] == QLatin1Char('.')) ++start;
    if (name.indexOf(QLatin1Char('.'), start) >= 0) return path;
    return path + QLatin1Char('.') + suffix;
}

void SetFileDialogHandler(FileDialogHandler handler) { g_handler = std::move(handler); }

} // namespace platform
