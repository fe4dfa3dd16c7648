#include "platform/filedialog.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

namespace platform {

namespace {

FileDialogHandler g_handler;

std::optional<QString> Ask(QWidget* owner, const FileDialogRequest& request, bool save)
{
    if (g_handler) return g_handler(request, save);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    const QString chosen =
        save ? QFileDialog::getSaveFileName(owner, request.title, request.directory, request.filter)
             : QFileDialog::getOpenFileName(owner, request.title, request.directory, request.filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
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

void SetFileDialogHandler(FileDialogHandler handler) { g_handler = std::move(handler); }

} // namespace platform
